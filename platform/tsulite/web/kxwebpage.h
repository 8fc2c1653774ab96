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

protected:
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int line, const QString &source) override;

private:
    WindowFactory m_windowFactory;
};
