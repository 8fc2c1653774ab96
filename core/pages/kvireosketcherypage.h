/*
 * Keeps the identity and the opening state of a diagram that a browser shows in a tab. Two flags
 * tell whether the editor address has been asked for and whether it has come, and other code sees
 * the second through hasEditorUrl(). Derived pages pick the diagram kind with setFileType() and
 * supply their own default address. The tab object reads the accessors to fill its menu, to decide
 * how to close and to describe the diagram to the application that opened it.
 */
#pragma once

#include <vireohost/browser/kvireobrowserpagebase.h>

#include <QJsonObject>
#include <QPointer>

class KVireoSketcheryAPI;

/// The tab page that shows the diagram web application. It decides which address its browser loads,
/// and connects the script bridge with the tab.
class KVireoSketcheryPage : public KVireoBrowserPageBase, public IWebViewContainerFactory
{
    Q_OBJECT

public:
    // NoFileType is the state before setFileType() runs, and the tab gives it an empty icon. Flow
    // and Mind each have an icon of their own.
    enum FileType { NoFileType = 0, Flow = 1, Mind = 2 };
    Q_ENUM(FileType)

    static constexpr char kPageName[] = "kvireo_sketchery_page";
    // Shared by the page variants' window factories and by the widget in the new-documents page,
    // so a change here reaches all of them.
    static constexpr char kBrowserId[] = "45C02476-C031-493F-98CA-96451A0B4402";

    explicit KVireoSketcheryPage(QWidget *parent = nullptr);

    WidgetType widgetType() const override;
    QString pageTitle() const override;
    bool newDocument(const QString &fileName, const QVariantList &arguments, ProxyStrategy strategy,
                     KVireoSubPage *subPage, const QVariantMap &options) override;
    bool openDocuments(const QStringList &params, const QVariantList &arguments,
                       ProxyStrategy strategy, KVireoSubPage *subPage, const QVariantMap &options,
                       bool activate) override;
    bool openDocumentRecords(const QVector<KVireoOpenRecord> &records, ProxyStrategy strategy,
                             KVireoSubPage *subPage) override;
    void parseOpenParam(const QString &text) override;
    KVireoSubPage *createSubPage(KVireoSubPages *parent) override;
    void applyPageParams(const KVireoPageParams &params) override;
    KxWebViewContainer *createWebViewContainer() override;

    // These accessors return references to members, so a caller that may outlive the page, for
    // example across a modal dialog, has to copy the value first.
    const QString &fileId() const { return m_fileId; }
    const QString &groupId() const { return m_groupId; }
    const QString &parentId() const { return m_parentId; }
    qint64 companyId() const { return m_companyId; }
    const QString &encryptedSession() const { return m_encryptedSession; }
    /// The entry that opened the page, such as a document application.
    const QString &source() const { return m_source; }
    /// "flow" or "mind", by the widget type.
    QString kindName() const;
    // The tab sends its closing notice to the source application only when this is true.
    bool hasEditorUrl() const { return m_editorUrlArrived; }
    /// True for a diagram that has just been created and is open in the editor.
    bool canRename() const { return m_newPage && m_editorUrlArrived; }

    FileType fileType() const { return m_fileType; }
    // The derived pages call this from their constructors, before anything outside can be
    // connected to fileTypeChanged.
    void setFileType(FileType type);
    QString currentUrl() const;

    // Q_INVOKABLE lets these methods be called by name through Qt's meta-object system, so
    // renaming one can break a caller that the compiler does not check.
    Q_INVOKABLE QString getInfo(const QString &key) const;
    Q_INVOKABLE QString getPageProperty(const QString &key) const;
    Q_INVOKABLE void OnNotifyRenameFinish(const QString &name);

signals:
    // The enum is written with its class name because moc records the parameter type as spelled,
    // and string-based connections compare that spelling.
    void fileTypeChanged(KVireoSketcheryPage::FileType type);
    void updateSketcheryName(const QString &fileId, const QString &name);
    void sketcheryFileAddCompleted(bool ok);
    void sigBrowserCreateSucceeded(KVireoBrowserWidgetBase *browser);
    void webFileReady(const QMap<QString, QString> &info);
    void sig_menuItemDataReady(const QJsonObject &data);
    void sigNotifyNameChange(const QString &name);

protected:
    // An override calls this version first and then adds its own window factory to the same
    // browser.
    void setupBrowser(KVireoBrowserWidgetBase *browser) override;
    void createJsApi(KxWebViewContainer *container, QObject **api) override;
    QString defaultUrl() const override;

protected slots:
    void onWebviewCreated(KxWebViewContainer *container) override;

private slots:
    void onCurrentAccountChanged();
    void onTitleChanged(const QString &title) override;
    void onCreateSucceeded(KVireoBrowserWidgetBase *browser) override;
    void onGetSketcheryUrl(const QString &fileId, const QString &url);
    void onUpdateSketcheryUrlFailed(const QString &fileId);
    void onOpenSketcheryFile(const QString &fileId);
    void onSketcheryFileAddCompleted(bool ok);
    void onRenameFile(bool ok);
    void onUpdateEncryptedSession(const QString &session);
    void onCloseBrowserPage(const QString &url);
    void onLoadStarted();
    void onWebFileReady(const QMap<QString, QString> &info);
    void onMenuItemDataReady(const QJsonObject &data);

private:
    void requestEditorUrl();
    void loadOrKeep(const QString &url);
    void loadErrorPage();
    void failToOpen(const QString &outcome);
    void reportOpening(const QString &outcome) const;
    bool activateOpenedPage(const QString &fileId);
    bool handOverTo(KVireoPage *other, const QString &fileId);
    void openConvertPptDeferred();

    QString m_fileId;
    QString m_groupId;
    // The widget in the new-documents page starts with the same "0" and hands it to its script
    // bridge.
    QString m_parentId = "0";
    qint64 m_companyId = 0;
    QString m_pendingUrl; ///< To be loaded once there is a browser.
    FileType m_fileType = NoFileType;
    bool m_fileOpened = false;
    // Counts for renaming only together with m_editorUrlArrived. A new page whose address has not
    // come gives canRename() == false, and its tab closes without the save dialog.
    bool m_newPage = false;
    bool m_editorUrlRequested = false;
    bool m_editorUrlArrived = false;
    bool m_openConverter = false;
    QString m_encryptedSession;
    QString m_source;
    QString m_collectSource;
    QString m_rawOpenParam;
    QString m_openPosition;
    QString m_action; ///< Used up by the next editor address.
    QMap<QString, QString> m_webFileInfo;
    // Becomes null by itself when the bridge is destroyed, so test it before use.
    QPointer<KVireoSketcheryAPI> m_bridge;
};
