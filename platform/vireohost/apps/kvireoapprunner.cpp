/*
 * Notes the start of an app in the shell's log, then shows what it was given in a dialog over the
 * main window.
 */
#include "vireohost/apps/kvireoapprunner.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kcoreapplication.h>
#include <zeb/profile.h>

#include <QMessageBox>

void KVireoAppRunner::on_processHost_vireoRunApp(const QString &appId, const QString &entry,
                                                 const QString &context)
{
    // Noted first, so that a start is on record even when there is no window to show it in.
    zeb::profile::recordShellCall("runApp",
                                  {{"appId", appId},
                                   {"entry", entry},
                                   {"context", JsonHelper::convertStringToQJson(context)}});

    const KCoreApplication *app = KCoreApplication::instance();
    QWidget *window = app ? app->mainWidget() : nullptr;
    if (!window)
        return;
    // The box does not block, so it has to live on after this method: it deletes itself when
    // closed, or goes with its parent window.
    auto *box = new QMessageBox(QMessageBox::Information, appId,
                                tr("The app was started from \"%1\".").arg(entry),
                                QMessageBox::Close, window);
    // The entry's text comes from the caller and must not be read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setDetailedText(context);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
