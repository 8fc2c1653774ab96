#pragma once

#include "tsulite/script/kxlocalstorage.h"
#include "tsulite/script/kxwebviewasynjsobject.h"

#include <QHash>
#include <QNetworkCookie>

class KDownloadParams;
class KDownloadTask;
class QNetworkAccessManager;
class QWidget;

namespace tsulite {

class KxCommonWebDialog;

/// The script object of the suite's own pages: answers, HTTP, cookies, login and local storage.
class KxCommonJsApi : public KxWebViewAsynJSObject
{
    Q_OBJECT

public:
    enum ErrorCode { NoError = 0, JsonError = 1, NetworkError = 7, TimeoutError = 8 };

    explicit KxCommonJsApi(KxWebViewJsApiRunner *runner);

    /// Adds the skin handler as "common.skin".
    void initHandlers() override;

    /// The widget that shows the page; by default the runner's.
    virtual QWidget *hostWidget() const;
    virtual KxCommonWebDialog *createWebDialog(QWidget *parent, int width, int height, bool modal,
                                               bool resizable);
    /// Passes the news on to the page function of this name.
    virtual void onVipInfoChange(const QVariantMap &info);

    /// Writes the map's entries into the answer.
    static void setResult(KxWebViewJSContext &context, const QVariantMap &map);
    /// Writes the value into the answer as "result".
    static void setResult(KxWebViewJSContext &context, const QVariant &value);
    /// The JSON text of {name: value}.
    static QString formatResult(const QVariant &value, const QString &name = "result");
    static QString errorCodeString(ErrorCode code);

    /// The map as a form body.
    static QByteArray organizePostData(const QVariantMap &data);
    /// Adds the map's cookies to the list, in place of those with the same names.
    static void organizeCookieData(const QVariantMap &cookies, QList<QNetworkCookie> &list);

    /// A page whose level is not zero is to be kept away from the account.
    int restrictionLevel() const;
    void setRestrictionLevel(int level);

protected:
    QNetworkAccessManager *networkManager();
    KxLocalStorage *localStorage();
    QString loginConfirmId() const;

    // Script methods for a subclass to offer through slots of its own.
    void checkUserLogin(KxWebViewJSContext &context);
    /// The "cookie" is empty unless the calling page belongs to a named service.
    void getUserInfoCookie(KxWebViewJSContext &context);
    void getUserLoginInfo(KxWebViewJSContext &context);
    /// Takes {"url", "header", "cookie", "timeout", "callback"}. The callback, or else the call,
    /// gets
    /// {"result": {"error_code", "network_error_code", "data"}}. A page has no more requests in
    /// flight, and their replies hold no more together, than `kxpagelimits.h` allows.
    void httpGet(KxWebViewJSContext &context);
    /// Also takes "data": a map, or with "bRawData" a text.
    void httpPost(KxWebViewJSContext &context);
    void navigateOnNewWidget(KxWebViewJSContext &context);
    void openFabelUnifyPayDlg(KxWebViewJSContext &context);
    /// Renews the login confirmation id. Signing in is the store core's work.
    void login(KxWebViewJSContext &context);
    void logout(KxWebViewJSContext &context);

private:
    void sendRequest(KxWebViewJSContext &context, const KDownloadParams &params);
    /// Answers a request to show {"url"}, and notes it unless it is refused.
    static bool acceptUrlRequest(const QString &request, KxWebViewJSContext &context);
    void showWebDialog(const QUrl &url, bool modal);

    QNetworkAccessManager *m_network = nullptr;
    QHash<KDownloadTask *, qint64> m_requests; ///< In flight, with what each has received.
    KxLocalStorage m_localStorage;
    QString m_loginConfirmId;
    int m_restrictionLevel = 0;
};

} // namespace tsulite
