#include "tsulite/web/kxwebpage.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(console, "tsulite.console", QtInfoMsg)

} // namespace

KxWebPage::KxWebPage(WindowFactory windowFactory, QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_windowFactory(std::move(windowFactory))
{
}

QWebEnginePage *KxWebPage::createWindow(WebWindowType)
{
    return m_windowFactory();
}

void KxWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message,
                                         int line, const QString &source)
{
    qCDebug(console).noquote() << QString("%1:%2:").arg(source, QString::number(line)) << message;
}
