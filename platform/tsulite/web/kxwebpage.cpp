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

// Chromium asks here whether the page may go, too. Once it is to go, the answer is yes; no dialog
// holds up an account change, nor runs while its page is taken away.
bool KxWebPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &message)
{
    return m_leavesWithoutAsking || QWebEnginePage::javaScriptConfirm(securityOrigin, message);
}

void KxWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message,
                                         int line, const QString &source)
{
    qCDebug(console).noquote() << QString("%1:%2:").arg(source, QString::number(line)) << message;
}
