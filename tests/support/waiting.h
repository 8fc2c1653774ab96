#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

/// Runs the event loop, deferred deletions included, until the condition holds. False when it has
/// not within a generous limit.
[[nodiscard]] bool waitFor(const std::function<bool()> &condition);
/// With a limit of its own, for what takes longer by design.
[[nodiscard]] bool waitFor(const std::function<bool()> &condition, std::chrono::milliseconds limit);

/// Runs what is already queued.
void drainEvents();

/// Once the condition holds, in whichever event loop is running then, runs the action once.
void when(std::function<bool()> condition, std::function<void()> action);

/// The first visible widget of that class, and with that window title if one is given.
template<class Widget>
Widget *shown(const QString &title = {})
{
    for (QWidget *candidate : QApplication::allWidgets()) {
        auto *widget = dynamic_cast<Widget *>(candidate);
        if (widget && widget->isVisible() && (title.isEmpty() || widget->windowTitle() == title))
            return widget;
    }
    return nullptr;
}

/// Plays the user of a dialog that a later call will run modally.
template<class Widget>
void whenShown(std::function<void(Widget &)> action, const QString &title = {})
{
    when([title] { return shown<Widget>(title) != nullptr; },
         [title, action] { action(*shown<Widget>(title)); });
}

/// Picks that path in the next file dialog, and agrees to replace it. An empty path cancels.
void chooseInFileDialog(const QString &path);

/// Plays a user who cancels every dialog as soon as it shows, or who first keeps one open until
/// `release`, and counts how many windows of dialogs are open at once, while it exists. A dialog
/// that shows while another is open is cancelled at once in either case.
class DialogCanceller : public QObject
{
public:
    enum Patience { CancelsAtOnce, HoldsTheFirst };

    explicit DialogCanceller(Patience patience = CancelsAtOnce);
    ~DialogCanceller() override;

    /// Cancels the dialog that it holds, and from now on every dialog at once.
    void release();

    int shown() const { return m_shown; }
    int mostOpenAtOnce() const { return m_mostOpen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_isHolding;
    QPointer<QDialog> m_held;
    QList<QPointer<QDialog>> m_open;
    int m_shown = 0;
    int m_mostOpen = 0;
};
