#include <tsulite/app/kcefviewmanager.h>
#include <tsulite/app/kcoreapplication.h>
#include <tsulite/lite/klitestandindlg.h>

/// Each view has a panel of its own, which goes when the view does.
extern "C" void RunPlugin(const QVariantMap &params)
{
    const QVariantMap reference = params["RunningParams"].toMap();
    const KCoreApplication *app = KCoreApplication::instance();
    const KCefViewManager *views = app ? app->getWebviewManager() : nullptr;
    QWidget *view = views ? views->parentWidget(reference["viewId"].toString()) : nullptr;

    const QString title = QCoreApplication::translate("kwebaireference", "AI References");
    if (reference["isShow"].toBool())
        KLiteStandInDlg::present(title, reference, view);
    else
        KLiteStandInDlg::dismiss(title, view);
}
