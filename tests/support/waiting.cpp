/*
 * Drives Qt's event loop for tests that have to wait, or to act while a modal dialog blocks them.
 * `waitFor` checks its condition between rounds of events, and `when` checks from a timer, so that
 * its action can also run in a dialog's nested loop. The file dialog helper builds on `when`,
 * while the canceller watches show events of the whole application.
 */
#include "tests/support/waiting.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

bool waitFor(const std::function<bool()> &condition)
{
    return waitFor(condition, 60s);
}

bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    QTimer wakeUp;
    // Nothing is connected to this timer: it only ends the wait for events, so that the condition
    // and the deadline are looked at even when nothing else happens.
    wakeUp.start(5ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // `processEvents` leaves deferred deletions alone, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void drainEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void when(std::function<bool()> condition, std::function<void()> action)
{
    auto *timer = new QTimer(qApp);
    timer->callOnTimeout([timer, condition = std::move(condition), action = std::move(action)] {
        if (!condition())
            return;
        // Stopped first, because the action may run an event loop in which the timer would fire
        // again.
        timer->stop();
        action();
        timer->deleteLater();
    });
    timer->start(5ms);
}

void chooseInFileDialog(const QString &path)
{
    whenShown<QFileDialog>([path](QFileDialog &dialog) {
        if (path.isEmpty()) {
            dialog.reject();
            return;
        }
        const QPointer<QFileDialog> guard(&dialog);
        const auto question = [guard] {
            return guard ? guard->findChild<QMessageBox *>() : nullptr;
        };
        // Set up before `accept`, which may ask about an existing file in a nested loop. If the
        // dialog goes away without a question, the guard is null and the wait ends without a
        // click.
        when([=] { return !guard || (question() && question()->isVisible()); },
             [=] {
                 if (question())
                     question()->button(QMessageBox::Yes)->click();
             });
        dialog.findChild<QLineEdit *>("fileNameEdit")->setText(path);
        // `accept` is protected in QFileDialog but public in QDialog; being virtual, it still runs
        // the file dialog's version.
        static_cast<QDialog &>(dialog).accept();
    });
}

DialogCanceller::DialogCanceller(Patience patience)
    : m_isHolding(patience == HoldsTheFirst)
{
    qApp->installEventFilter(this);
}

DialogCanceller::~DialogCanceller()
{
    qApp->removeEventFilter(this);
}

void DialogCanceller::release()
{
    m_isHolding = false;
    if (m_held)
        QMetaObject::invokeMethod(m_held, &QDialog::reject, Qt::QueuedConnection);
}

bool DialogCanceller::eventFilter(QObject *watched, QEvent *event)
{
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (event->type() != QEvent::Show || !dialog || !dialog->isWindow())
        return false;
    ++m_shown;
    // Drops dialogs that are deleted or hidden, and this one if it is shown again, so that none
    // counts twice.
    m_open.erase(std::remove_if(m_open.begin(), m_open.end(),
                                [dialog](const QPointer<QDialog> &open) {
                                    return !open || open == dialog || !open->isVisible();
                                }),
                 m_open.end());
    m_open << dialog;
    m_mostOpen = std::max(m_mostOpen, int(m_open.size()));
    if (m_isHolding && !m_held && m_open.size() == 1) {
        m_held = dialog;
        return false;
    }
    // After the dialog has begun to wait, as a user would be.
    QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    return false;
}
