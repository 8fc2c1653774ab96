#include "kfabelcorelite/kfabelaccountservices.h"

#include <zeb/profile.h>
#include <zeb/settings.h>

#include <QMessageBox>
#include <QPointer>

namespace {

/// Payment and licensing are products of their own: their dialogs only show what they were given.
QMessageBox *newNotice(QWidget *parent, const QString &title, const QString &text,
                       QMessageBox::StandardButtons buttons)
{
    auto *box = new QMessageBox(QMessageBox::Information, title, text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    return box;
}

class KFontLicenseDialog final : public IKFabelFontLicenseDialog
{
public:
    KFontLicenseDialog(QWidget *parent, const QString &resourceType)
        : m_box(newNotice(parent, QObject::tr("Font licence"),
                          QObject::tr("Do you accept the licence for \"%1\"?").arg(resourceType),
                          QMessageBox::Yes | QMessageBox::No))
    {
    }
    ~KFontLicenseDialog() override { delete m_box; }

    int result() override { return m_box && m_box->exec() == QMessageBox::Yes ? 1 : 0; }

private:
    QPointer<QMessageBox> m_box;
};

class KFabelCoreLite final : public IKFabelCoreLite
{
public:
    QVariant configValue(int id, const QString &key, const QVariant &defaultValue) override
    {
        return zeb::vcfg::value("fabel/" + QString::number(id) + '/' + key, defaultValue);
    }

    void openUnifyPayDialog(const QString &url, const QString &payModule, QWidget *host,
                            QObject * /*jsObject*/, const QVariantMap & /*arguments*/) override
    {
        zeb::profile::recordShellCall("openUnifyPayDialog", {{"url", url}, {"module", payModule}});
        const QString text = QObject::tr("\"%1\" asks for a payment at\n%2").arg(payModule, url);
        QMessageBox *box = newNotice(host, QObject::tr("Payment"), text, QMessageBox::Close);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }

    IKFabelAccountServices *accountServices() override { return &m_accountServices; }

    std::unique_ptr<IKFabelFontLicenseDialog>
    createFontLicenseDialog(QWidget *parent, const QString &resourceType) override
    {
        zeb::profile::recordShellCall("openFontLicenseDialog", {{"resType", resourceType}});
        return std::make_unique<KFontLicenseDialog>(parent, resourceType);
    }

    IKFabelShellThemeStyleHelper *themeStyleHelper() override { return &m_themeStyle; }

private:
    KFabelAccountServices m_accountServices;
    IKFabelShellThemeStyleHelper m_themeStyle;
};

} // namespace

extern "C" IKFabelCoreLite *GetIKFabelCoreLite()
{
    static KFabelCoreLite core;
    return &core;
}
