#include "vireohost/pages/kvireoquelmpage.h"

#include "vireohost/tabs/kvireosubpage.h"
#include "vireohost/window/kvireomainwindow.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/app/kcoreapplication.h>

#include <QDir>
#include <QLabel>
#include <QMetaEnum>
#include <QPushButton>

KVireoQuelmPage::KVireoQuelmPage(WidgetType type, QWidget *parent)
    : KVireoPlainPage(type, parent)
{
}

KVireoPluginWidget::WidgetType KVireoQuelmPage::typeForFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.startsWith("xls") || suffix == "csv")
        return Tabra;
    return suffix.startsWith("ppt") ? Slidra : Scrivo;
}

QString KVireoQuelmPage::pageTitle() const
{
    return QMetaEnum::fromType<WidgetType>().valueToKey(widgetType());
}

bool KVireoQuelmPage::openDocuments(const QStringList &params, const QVariantList & /*arguments*/,
                                    ProxyStrategy /*strategy*/, KVireoSubPage * /*subPage*/,
                                    const QVariantMap & /*options*/, bool /*activate*/)
{
    if (!openTab())
        return false;
    if (m_file.isEmpty() && !params.isEmpty())
        showFile(params.first());
    return true;
}

void KVireoQuelmPage::showFile(const QString &path)
{
    m_file = path;
    initialSubPage()->setWindowTitle(QFileInfo(path).fileName());
    initialSubPage()->setLocation(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));

    auto *label = new QLabel(QDir::toNativeSeparators(path));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addControl(label);

    auto *button = new QPushButton(tr("Open with the desktop's application"));
    button->setObjectName("openOnDesktopButton");
    connect(button, &QPushButton::clicked, this, [this] {
        if (!tsulite::openFilePath(QFileInfo(m_file).absoluteFilePath(), false))
            mainWindow()->showNotice(tr("The file cannot be opened."));
    });
    addControl(button);
}

void KVireoQuelmPage::notifyAppcenterMsg(const QMap<QString, QString> &message)
{
    noteRequest("notifyAppcenterMsg", JsonHelper::toVariantMap(message));
}
