#pragma once

#include <tsulite/script/kxwebviewasynjsobject.h>

#include <QJsonObject>

class KxWebViewContainer;

/// The script object that the shell gives its browsers.
///
/// Besides its slots it serves "common.account.login" and "common.util.innerOpenUrl", which opens
/// {"url"}, a "plugin://" address or a web address, in a tab. It pushes the event
/// "onAccountChanged", once the account's other listeners have heard of the change.
class KVireoCommonJSAPI : public KxWebViewAsynJSObject
{
    Q_OBJECT

public:
    explicit KVireoCommonJSAPI(KxWebViewContainer *container);

    void initHandlers() override;

signals:
    void sig_webFileReady(const QMap<QString, QString> &info);
    void sig_menuItemDataReady(const QJsonObject &data);
    /// The page should be loaded again, because its render process has ended.
    void sig_reload();

protected:
    /// Null once the view is gone.
    KxWebViewContainer *webViewContainer() const;

private slots:
    void webFileReady(KxWebViewJSContext &context);
    void onMenuItemDataReady(KxWebViewJSContext &context);
    void closeDialog(KxWebViewJSContext &context);
};
