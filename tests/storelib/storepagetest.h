#pragma once

#include "storelib/plugins/kfabeljsutilhandler.h"
#include "storelib/script/kfabelcommonjsapi.h"
#include "storelib/script/kfabelsafecommonjsapi.h"
#include "storelib/shop/kxfabelresourcehandler.h"
#include "storelib/web/kfabelcommonwebwidget.h"
#include "tests/support/suitetest.h"

#include <vireohost/window/kvireocentralarea.h>
#include <vireohost/window/kvireomainwindow.h>

#include <QTcpServer>
#include <QTcpSocket>

/// Answers every request with a body that never ends, sent as fast as it is taken, and sees its
/// connections close.
class EndlessServer
{
public:
    explicit EndlessServer(const QByteArray &contentType = "text/plain",
                           const QByteArray &line = QByteArray(1023, 'x') + '\n')
        : m_chunk(line.repeated((1 << 20) / line.size()))
    {
        m_server.listen(QHostAddress::LocalHost);
        const QByteArray head =
            "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nConnection: close\r\n\r\n";
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, head] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_connections << socket;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head] {
                    socket->readAll();
                    if (!socket->property("answered").toBool()) {
                        socket->setProperty("answered", true);
                        socket->write(head);
                    }
                });
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
                    if (socket->bytesToWrite() < m_chunk.size())
                        socket->write(m_chunk);
                });
            }
        });
    }

    QString url(const QString &path) const
    {
        return "http://127.0.0.1:" + QString::number(m_server.serverPort()) + path;
    }
    int connections() const { return int(m_connections.size()); }
    int openConnections() const
    {
        return int(std::count_if(m_connections.begin(), m_connections.end(), [](QTcpSocket *s) {
            return s->state() == QAbstractSocket::ConnectedState;
        }));
    }

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_connections;
    const QByteArray m_chunk;
};

/// The script object of a store page, derived as the store's plug-ins derive theirs.
class PosterPageApi : public KFabelCommonJsApi
{
public:
    using KFabelCommonJsApi::KFabelCommonJsApi;
    using KFabelCommonJsApi::onPublishApplyResult;
    using KFabelCommonJsApi::setPayDialogNotBefore;
    using KFabelCommonJsApi::userInfoChangeTime;

    QString moduleName() const override { return module; }

    void initHandlers() override
    {
        KFabelCommonJsApi::initHandlers();
        setHandler("fabel.util", new KFabelJsUtilHandler(this, this));
        setHandler("fabel.resource", new KxFabelResourceHandler(this, this));
    }

    void downloadAndApplyOnlineRes(KxWebViewJSContext &context) override
    {
        if (context.getValue("resourceId").isValid())
            applyCall = context;
    }

    void beforeOpenFabelResourceShop() override { hooks << "beforeOpen"; }
    void onPushUIEventHandlerRegistered() override { hooks << "push:" + pushUIHandler(); }

    QString module = "fabel_poster_wall";
    QStringList hooks;
    std::optional<KxWebViewJSContext> applyCall;
};

/// A real page on the store's web widget, with a page function "reply" that keeps its calls.
class StorePageTest : public SuiteTest
{
protected:
    using ApiFactory = std::function<tsulite::KxCommonJsApi *(KxWebViewJsApiRunner *)>;

    void openPage(const ApiFactory &createApi)
    {
        server.on("GET /store", html());
        widget = std::make_unique<Widget>(createApi);
        widget->load(server.url("/store"), "poster", std::chrono::hours(1));
        widget->show();
        page = PageDriver(widget.get());
        ASSERT_TRUE(page.waitForPage("/store"));
        page.listen("reply");
        m_replies = 0;
    }

    /// Without a host, the widget is its own.
    void openStorePage(QWidget *host = nullptr)
    {
        openPage([this, host](KxWebViewJsApiRunner *runner) {
            return api = new PosterPageApi(runner, host ? host : runner->parentWidget());
        });
    }

    void openSafePage(KFabelCommonJsApi *fullApi = nullptr)
    {
        openPage([this, fullApi](KxWebViewJsApiRunner *runner) {
            return safeApi = new KFabelSafeCommonJSAPI(runner, fullApi);
        });
    }

    QJsonValue nextReply() { return page.waitForCallback("reply", m_replies++); }

    /// The page leaves at an account change, and comes again for the next account. Mark it first.
    [[nodiscard]] bool waitForThePageAgain()
    {
        if (!page.waitForAnotherPage())
            return false;
        page.listen("reply");
        m_replies = 0;
        return true;
    }

    /// Calls a method that answers through a page function, and waits for that.
    QJsonValue replyTo(const QString &method, QJsonObject args)
    {
        args["callback"] = "reply";
        page.start(method, args);
        return nextReply();
    }

    /// The calls are made in order. Each is a method, its arguments and its answer, in JSON.
    void expectAnswers(std::initializer_list<std::array<const char *, 3>> calls)
    {
        for (const auto &[method, args, answer] : calls)
            EXPECT_EQ(page.call(method, object(args)), parsed(answer)) << method << ' ' << args;
    }

    /// Opens a page of the shell's own in a new tab.
    static KVireoPage *openTab(KVireoMainWindow *window, KVireoPluginWidget::WidgetType type)
    {
        KVireoPage *tab = window->centralArea()->addPage(type, {}, {});
        tab->newDocument({}, {}, KVireoPage::DefaultProxy, nullptr, {});
        return tab;
    }

    std::unique_ptr<KFabelCommonWebWidget> widget;
    QPointer<PosterPageApi> api;
    QPointer<KFabelSafeCommonJSAPI> safeApi;
    PageDriver page;

private:
    class Widget : public KFabelCommonWebWidget
    {
    public:
        explicit Widget(ApiFactory createApi)
            : m_createApi(std::move(createApi))
        {
        }

    private:
        tsulite::KxCommonJsApi *createJsApiObject(KxWebViewJsApiRunner *runner) override
        {
            return m_createApi(runner);
        }

        ApiFactory m_createApi;
    };

    int m_replies = 0;
};
