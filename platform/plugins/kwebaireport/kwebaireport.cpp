#include <tsulite/app/jsonhelper.h>
#include <tsulite/lite/klitestandindlg.h>

#include <QCoreApplication>

extern "C" void RunPlugin(const QVariantMap &params)
{
    QVariantMap report = params["RunningParams"].toMap();
    QVariant &content = report["report_content"];
    content = JsonHelper::convertStringToQJson(content.toString()).toVariantMap();
    KLiteStandInDlg::present(QCoreApplication::translate("kwebaireport", "Report AI Content"),
                             report);
}
