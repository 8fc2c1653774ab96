#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <functional>

class KxWebViewContainer;
class QWidget;

/// Speaks for the page in a real view: everything here passes through Chromium.
class PageDriver
{
public:
    /// What `answer` gives for a call that was rejected.
    static const QJsonValue kRejected;

    PageDriver() = default;
    /// Drives the view that is, or will be, inside `host`, or `host` itself.
    explicit PageDriver(QWidget *host);

    KxWebViewContainer *view() const;
    /// Waits until a page whose address holds `urlPart` has loaded.
    [[nodiscard]] bool waitForPage(const QString &urlPart = "://");
    /// Marks the document that the view holds now, for `waitForAnotherPage`.
    void markPage();
    /// Waits for a document other than the one marked last, at an address that holds `urlPart`.
    [[nodiscard]] bool waitForAnotherPage(const QString &urlPart = "://");

    /// Undefined when the view is gone.
    QJsonValue evaluate(const QString &script);
    [[nodiscard]] bool waitUntil(const QString &expression);

    /// Waits until a visible page has had time to draw what it holds now.
    void waitUntilDrawn();
    /// Waits until the element can be used, and clicks on it with the mouse.
    void click(const QString &selector);
    /// Presses keys for the element that has the focus. A line feed is Return.
    void type(const QString &text);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {});

    /// Starts a script call, and returns the ticket for its answer.
    int start(const QString &method, const QJsonObject &args = {});
    bool isSettled(int ticket);
    /// Waits for the answer: an object, null or `kRejected`. Fails the test when none comes.
    QJsonValue answer(int ticket);
    QJsonValue call(const QString &method, const QJsonObject &args = {});
    /// Starts so many calls at once, without waiting for any, and waits until each has settled.
    /// The page then holds in "refused" how many were refused because a dialog was open, in "done"
    /// how many were answered "ok", and in "order" the numbers of the calls as they settled.
    /// `onAllButOne` runs when all but one have settled.
    [[nodiscard]] bool flood(const QString &method, const QJsonObject &args, int count,
                             const std::function<void()> &onAllButOne = {});

    /// Defines a page function that keeps what it is called with.
    void listen(const QString &function);
    QJsonArray received(const QString &function);
    /// Waits for the function's call number `index`, and returns its argument.
    QJsonValue waitForCallback(const QString &function, int index = 0);

private:
    QWidget *inputWidget() const;

    QPointer<QWidget> m_host;
};
