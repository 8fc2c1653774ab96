#pragma once

#include "core/services/account.h"
#include "storelib/script/applyresultinfo.h"

#include <tsulite/app/kfabelresnetworksdk.h>
#include <tsulite/script/kxcommonjsapi.h>

#include <QNetworkAccessManager>
#include <QPointer>
#include <QWidget>

#include <vector>

class KFabelCommonHttpAccess;
struct IUserInfoQueryResult;

/// The script object of the template store's pages. A page derives from it, names its module, and
/// supplies those of the virtual methods that it needs; the others leave their calls unanswered.
///
/// The order of the signals and slots is part of the interface, so the families of methods are
/// mixed here. Each has a source file of its own in this folder.
class KFabelCommonJsApi : public tsulite::KxCommonJsApi
{
    Q_OBJECT

public:
    using DownloadFailInfo = kfabelresnetwork::DownloadFailInfo;

    /// `host` is the widget that shows the page.
    KFabelCommonJsApi(KxWebViewJsApiRunner *runner, QWidget *host);
    ~KFabelCommonJsApi() override;

    virtual void notifyJsHidePreview() {}
    /// Names the page's settings, its reports and its payments.
    virtual QString moduleName() const = 0;

    Q_INVOKABLE QString GetModuleName();
    Q_INVOKABLE QWidget *GetHostWidget();
    Q_INVOKABLE void NotifyJsHidePreview();
    Q_INVOKABLE void CallbackToJS(const QString &name, const QString &json, bool isBase64);

signals:
    void showView();
    void webPageInitialed();
    void webScriptReady();
    void sig_notifyWebPerfCollect();
    void sig_queryUserAccountInfoState();
    void hideCloseButton();

public slots:
    void getUserProfessionNew(KxWebViewJSContext &context);
    void rsaAesEncrypt(KxWebViewJSContext &context);
    void getUserAccountInfoState(KxWebViewJSContext &context);
    virtual void isLimitFree(KxWebViewJSContext &) {}
    void getSkinColorConfig(KxWebViewJSContext &context);
    void getSkinHintConfig(KxWebViewJSContext &context);
    void getCurrentSkinName(KxWebViewJSContext &context);
    void openFabelUnifyPayDlg(KxWebViewJSContext &context);
    void notifyWebPageInitialed(KxWebViewJSContext &context);
    void webLoadFinish(KxWebViewJSContext &context);
    void onScriptReady(KxWebViewJSContext &context);
    void fileExistWithMD5(KxWebViewJSContext &context);
    void checkNetworkOnline(KxWebViewJSContext &context);
    void httpGet(KxWebViewJSContext &context);
    void httpPost(KxWebViewJSContext &context);
    void httpDelete(KxWebViewJSContext &context);
    void ssePost(KxWebViewJSContext &context);
    void sseRead(KxWebViewJSContext &context);
    void sseClose(KxWebViewJSContext &context);
    void onHttpAccessDone(KFabelCommonHttpAccess *access);
    void writeLogInfo(KxWebViewJSContext &context);
    void showUserInfoTips(KxWebViewJSContext &) {}
    void openFabelPageShowDetail(KxWebViewJSContext &) {}
    void getFabelResourceShopInfo(KxWebViewJSContext &context);
    void openFabelResourceShop(KxWebViewJSContext &context);
    void openFontLicenseDlg(KxWebViewJSContext &context);
    virtual void beforeOpenFabelResourceShop() {}
    void onUserInfoChange(int loggedIn);
    void onVipInfoChange(const QVariantMap &info) override;
    virtual void getPopupWidgetStatus(KxWebViewJSContext &) {}
    virtual void insertOnlineResource(KxWebViewJSContext &) {}
    virtual void downloadAndApplyOnlineRes(KxWebViewJSContext &) {}
    virtual void cancelDownload(const QString & /*id*/) {}
    virtual void onResDownloadSuccess(const QString & /*id*/) {}
    virtual void onResDownloadError(const QString & /*id*/, const DownloadFailInfo &) {}
    virtual void onUpdateResDownloadProgress(const QString & /*id*/, int /*percent*/) {}
    virtual void showHoverPreview(KxWebViewJSContext &) {}
    virtual void hideHoverPreview(KxWebViewJSContext &) {}
    virtual void getHoverPreviewStatus(KxWebViewJSContext &) {}
    virtual void getMatchParams(KxWebViewJSContext &) {}
    void getScreenResolution(KxWebViewJSContext &context);
    void getConfig(KxWebViewJSContext &context);
    void notifyComponentMsg(KxWebViewJSContext &context);
    void login(KxWebViewJSContext &context);
    void logout(KxWebViewJSContext &context);
    void dispatchMethod(KxWebViewJSContext &) {}
    void getDocCustomPropertyValue(KxWebViewJSContext &) {}
    void getPluginRegeditValue(KxWebViewJSContext &context);
    void setPluginRegeditValue(KxWebViewJSContext &context);
    void openVireoPluginPage(KxWebViewJSContext &context);
    void localStorageBatchDelete(KxWebViewJSContext &context);
    void localStorageBatchGet(KxWebViewJSContext &context);
    void isActiveDocInCoopMode(KxWebViewJSContext &) {}
    void notifyWebPerfCollect(KxWebViewJSContext &context);
    void registPushUIEventHandler(KxWebViewJSContext &context);
    void setPreviewIdVisible(KxWebViewJSContext &context);
    void getPreviewIdVisible(KxWebViewJSContext &context);
    void showWindow(KxWebViewJSContext &context);
    void isSupportPreviewIdChange(KxWebViewJSContext &context);
    void isHitABTest(KxWebViewJSContext &context);
    void getDesktopPath(KxWebViewJSContext &context);
    void openLocalPath(KxWebViewJSContext &context);
    void setCommonProperty(KxWebViewJSContext &context);
    void getCommonProperty(KxWebViewJSContext &context);
    void openFabelPage(KxWebViewJSContext &context);
    void getFabelPageEnabled(KxWebViewJSContext &context);
    void checkFontsExist(KxWebViewJSContext &context);
    virtual void getFpcCombConfig(KxWebViewJSContext &) {}
    virtual void onFpcCombConfigNotify(qlonglong /*configId*/, qlonglong /*revision*/) {}
    void getInsufficientOstrelConfig(KxWebViewJSContext &context);
    void setDropMenuHeight(KxWebViewJSContext &context);
    void getDropMenuInfo(KxWebViewJSContext &context);

protected:
    virtual void onPushUIEventHandlerRegistered() {}

    bool isPushUIRegistered() const { return !m_pushUIHandler.isEmpty(); }
    /// The page function that takes pushed interface events.
    QString pushUIHandler() const { return m_pushUIHandler; }

    // Times are in milliseconds since 1970.
    qint64 userInfoChangeTime() const { return m_userInfoChangeTime; }
    void setPayDialogNotBefore(qint64 time) { m_payDialogNotBefore = time; }

protected slots:
    virtual void publishMsg(fabel::FunctionError, const QString & /*message*/) {}
    void onPublishApplyResult(const ApplyResultInfo &info);

private:
    void reportLegacyWebApiUse() const;
    static void registerUserInfoConsumer();
    void onUserAccountInfoResult(const QString &callback, const IUserInfoQueryResult &result);

    /// A request of the page in flight. Its answer reaches the page only while the account that
    /// made it is signed in.
    struct PageRequest
    {
        KFabelCommonHttpAccess *access;
        AccountStamp account;
    };

    /// An event stream of the page, which ends with this object, or with the account that opened
    /// it.
    struct PageStream
    {
        QString sessionId;
        AccountStamp account;
    };

    /// False, with the page told why, when the page has as many requests and streams open as it
    /// may have at once.
    bool admitsRequest(const QVariantMap &args);
    QNetworkRequest buildRequest(const QVariantMap &args,
                                 QNetworkAccessManager::Operation operation);
    void createHttpAccess(QNetworkReply *reply, const QVariantMap &args, const QString &method);
    void answerHttpAccess(const KFabelCommonHttpAccess &access);
    /// What the replies of the page's requests in flight hold together, in bytes.
    qint64 heldReplyData() const;
    void closeStream(const QString &sessionId);

    QString m_pushUIHandler;
    QPointer<QWidget> m_hostWidget;
    std::vector<PageRequest> m_httpAccesses;
    std::vector<PageStream> m_streams;
    qint64 m_userInfoChangeTime = 0;
    qint64 m_payDialogNotBefore = 0;
};
