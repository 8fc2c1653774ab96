#include "kaidenentrylite/kaidenentry.h"

#include <tsulite/app/kaccountsdkproxy.h>
#include <tsulite/app/kpluginmanager.h>
#include <zeb/profile.h>
#include <zeb/settings.h>

#include <QMessageBox>

bool KAidenEntry::getEntryVisible(const QString &key) const
{
    return zeb::zcap::support(key);
}

QString KAidenEntry::queryUserCertification(QObject *receiver, const QString &slot)
{
    QString key = nextKey();
    QMetaObject::invokeMethod(receiver, qUtf8Printable(slot), Qt::QueuedConnection,
                              Q_ARG(QString, key), Q_ARG(bool, true),
                              Q_ARG(bool, kacctoutsdk::KAccount().isLoggedIn()));
    return key;
}

QString KAidenEntry::showProtocolWidget(QWidget *parent, const QString &scene, QObject *receiver,
                                        const QString &slot, bool modal)
{
    zeb::profile::recordShellCall("showProtocolWidget", {{"scene", scene}});
    auto *box = new QMessageBox(QMessageBox::Question, tr("AI features"),
                                tr("Do you accept the terms of use of the AI features?"),
                                QMessageBox::Yes | QMessageBox::No, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(modal);
    connect(box, &QDialog::finished, receiver, [receiver, slot](int button) {
        QMetaObject::invokeMethod(receiver, qUtf8Printable(slot),
                                  Q_ARG(bool, button == QMessageBox::Yes));
    });
    box->show();
    return nextKey();
}

extern "C" void PluginLoaded()
{
    if (KPluginManager *manager = KPluginManager::getInstance())
        manager->registerPluginInstanceObject("kaidenentrylite", new KAidenEntry);
}
