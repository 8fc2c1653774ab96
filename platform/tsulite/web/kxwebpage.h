#pragma once

#include <QWebEnginePage>

#include <functional>

/// A page in an account's profile, whose console stays silent unless the logging category
/// "tsulite.console" is turned on.
class KxWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    /// Gives the page for a window that the content opens, or null to refuse it.
    using WindowFactory = std::function<QWebEnginePage *()>;

    KxWebPage(WindowFactory windowFactory, QWebEngineProfile *profile, QObject *parent);

    /// From now on the page leaves its document without asking the user, which it does only for
    /// a page that asks before it goes.
    void leaveWithoutAsking() { m_leavesWithoutAsking = true; }

protected:
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int line, const QString &source) override;

private:
    WindowFactory m_windowFactory;
    bool m_leavesWithoutAsking = false;
};
