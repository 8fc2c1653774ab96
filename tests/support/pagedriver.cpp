#include "tests/support/pagedriver.h"

#include "tests/support/waiting.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/web/kxwebviewcontainer.h>

#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <optional>

namespace {

QString quoted(const QString &text)
{
    return JsonHelper::convertVariantToString(text);
}

QString answerOf(int ticket)
{
    return QString("window.testAnswer%1").arg(ticket);
}

} // namespace

const QJsonValue PageDriver::kRejected = "rejected";

PageDriver::PageDriver(QWidget *host)
    : m_host(host)
{
}

KxWebViewContainer *PageDriver::view() const
{
    if (auto *container = qobject_cast<KxWebViewContainer *>(m_host))
        return container;
    return m_host ? m_host->findChild<KxWebViewContainer *>() : nullptr;
}

bool PageDriver::waitForPage(const QString &urlPart)
{
    return waitUntil(QString("location.href.includes(%1) && document.readyState === 'complete'")
                         .arg(quoted(urlPart)));
}

void PageDriver::markPage()
{
    evaluate("window.markedPage = true");
}

bool PageDriver::waitForAnotherPage(const QString &urlPart)
{
    return waitUntil(QString("!window.markedPage && location.href.includes(%1) && "
                             "document.readyState === 'complete'")
                         .arg(quoted(urlPart)));
}

QJsonValue PageDriver::evaluate(const QString &script)
{
    const QPointer<QWebEngineView> webView =
        view() ? qobject_cast<QWebEngineView *>(view()->getWebView()) : nullptr;
    if (!webView)
        return QJsonValue::Undefined;

    // Chromium may drop the callback of a script that a navigation overtakes.
    const auto result = std::make_shared<std::optional<QJsonValue>>();
    const QUrl urlBefore = webView->url();
    webView->page()->runJavaScript(
        script, [result](const QVariant &value) { *result = QJsonValue::fromVariant(value); });
    EXPECT_TRUE(waitFor([&] { return *result || !webView || webView->url() != urlBefore; }))
        << qPrintable(script);
    return result->value_or(QJsonValue::Undefined);
}

bool PageDriver::waitUntil(const QString &expression)
{
    return waitFor([&] { return evaluate("Boolean(" + expression + ")").toBool(); });
}

QWidget *PageDriver::inputWidget() const
{
    return view()->getWebView()->focusProxy();
}

void PageDriver::click(const QString &selector)
{
    const QString element = QString("document.querySelector(%1)").arg(quoted(selector));
    ASSERT_TRUE(waitUntil(QString("%1?.offsetWidth && !%1.disabled").arg(element)))
        << qPrintable(selector);
    ASSERT_TRUE(waitFor([this] { return view()->isVisible(); }));
    waitUntilDrawn();
    const QJsonValue box = evaluate(element + ".getBoundingClientRect().toJSON()");
    const QRectF area(box["x"].toDouble(), box["y"].toDouble(), box["width"].toDouble(),
                      box["height"].toDouble());
    QTest::mouseClick(inputWidget(), Qt::LeftButton, {}, area.center().toPoint());
}

void PageDriver::type(const QString &text)
{
    for (const QChar character : text) {
        if (character == '\n')
            press(Qt::Key_Return);
        else
            QTest::keyClick(inputWidget(), character.toLatin1());
    }
}

void PageDriver::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(inputWidget(), key, modifiers);
}

void PageDriver::waitUntilDrawn()
{
    evaluate("window.testFrames = 0;"
             "(function count() { if (++window.testFrames < 4) requestAnimationFrame(count); })()");
    EXPECT_TRUE(waitUntil("!(window.testFrames < 4)"));
}

int PageDriver::start(const QString &method, const QJsonObject &args)
{
    static int lastTicket = 0;
    const int ticket = ++lastTicket;
    evaluate(QString("void vireo.call(%1, %2).catch(() => %3)"
                     ".then(answer => { %4 = JSON.stringify({answer}); })")
                 .arg(quoted(method), JsonHelper::convertQJsonToString(args),
                      quoted(kRejected.toString()), answerOf(ticket)));
    return ticket;
}

bool PageDriver::isSettled(int ticket)
{
    return evaluate(answerOf(ticket)).isString();
}

QJsonValue PageDriver::answer(int ticket)
{
    QJsonValue text;
    EXPECT_TRUE(waitFor([&] { return (text = evaluate(answerOf(ticket))).isString() || !view(); }))
        << "the call was not answered";
    return JsonHelper::convertStringToQJson(text.toString()).value("answer");
}

QJsonValue PageDriver::call(const QString &method, const QJsonObject &args)
{
    SCOPED_TRACE(method.toStdString());
    return answer(start(method, args));
}

void PageDriver::listen(const QString &function)
{
    evaluate(QString("window[%1] = value => window[%1].calls.push(value); window[%1].calls = [];")
                 .arg(quoted(function)));
}

QJsonArray PageDriver::received(const QString &function)
{
    const QString script =
        QString("JSON.stringify({calls: window[%1].calls})").arg(quoted(function));
    return JsonHelper::convertStringToQJson(evaluate(script).toString()).value("calls").toArray();
}

QJsonValue PageDriver::waitForCallback(const QString &function, int index)
{
    QJsonArray calls;
    EXPECT_TRUE(waitFor([&] { return (calls = received(function)).size() > index; }))
        << qPrintable(function) << " was not called";
    return calls.at(index);
}

bool PageDriver::flood(const QString &method, const QJsonObject &args, int count,
                       const std::function<void()> &onAllButOne)
{
    const QObject listening;
    if (onAllButOne && view()) {
        QObject::connect(view(), &KxWebViewContainer::titleChanged, &listening,
                         [onAllButOne](const QString &title) {
                             if (title == "all but one")
                                 onAllButOne();
                         });
    }
    evaluate(QString(R"(
        document.title = "";
        window.settled = 0;
        window.refused = 0;
        window.done = 0;
        window.order = [];
        for (let i = 0; i < %1; i++) {
            vireo.call("%2", %3).then(answer => {
                if (JSON.stringify(answer).includes("a dialog is open already"))
                    refused++;
                if (answer?.result === "ok")
                    done++;
            }).finally(() => {
                order.push(i);
                if (++settled === %1 - 1)
                    document.title = "all but one";
            });
        }
    )")
                 .arg(QString::number(count), method, JsonHelper::convertQJsonToString(args)));
    return waitUntil(QString("settled === %1").arg(count));
}
