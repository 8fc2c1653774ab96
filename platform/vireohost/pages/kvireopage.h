#pragma once

#include "vireohost/pages/kvireopluginwidget.h"

#include <QEvent>
#include <QVariantMap>
#include <QVector>

class KVireoMainWindow;
class KVireoSubPage;
class KVireoSubPages;

struct KVireoPageParams
{
    QString source;
    QVariantMap values;
};

/// What the shell keeps of a tab in order to open it again.
struct KVireoOpenRecord
{
    QString itemId;
    QString title;
    QVariantMap params;
};

/// The content of one or more tabs.
///
/// A page closes when its last tab does, or through `doClose` or `QWidget::close`. It gets one
/// close event, while its browser still exists, and is deleted later.
class KVireoPage : public KVireoPluginWidget
{
    Q_OBJECT

public:
    enum ProxyStrategy { DefaultProxy = 0, NoProxy = 2 };

    /// Posted to a page, it closes that.
    static constexpr auto kCloseRequest = QEvent::Type(33070);

    explicit KVireoPage(QWidget *parent);
    ~KVireoPage() override;

    virtual QString pageTitle() const = 0;
    /// Gives the page its tab, unless it has one, and activates that.
    virtual bool newDocument(const QString &fileName, const QVariantList &arguments,
                             ProxyStrategy strategy, KVireoSubPage *subPage,
                             const QVariantMap &options);
    virtual bool openDocuments(const QStringList &params, const QVariantList &arguments,
                               ProxyStrategy strategy, KVireoSubPage *subPage,
                               const QVariantMap &options, bool activate);
    virtual bool openDocumentRecords(const QVector<KVireoOpenRecord> &records,
                                     ProxyStrategy strategy, KVireoSubPage *subPage);
    virtual void parseOpenParam(const QString &text);
    virtual KVireoSubPage *createSubPage(KVireoSubPages *parent);
    virtual void applyPageParams(const KVireoPageParams &params);

    KVireoSubPages *subPages() const;
    /// The first tab, or null.
    KVireoSubPage *initialSubPage() const;
    KVireoMainWindow *mainWindow() const;

    /// Gives the page a tab without a document, and activates that.
    bool openTab();
    void doClose();
    bool isClosed() const { return m_isClosed; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

protected slots:
    /// Connected by a subclass to its tabs' `subPageActived`.
    void onSubPageActived();

private:
    void leaveWindow();

    KVireoSubPages *m_subPages;
    bool m_isClosed = false;
};

/// A page that an application draws, as opposed to one of the shell's own.
class KVireoAppPage : public KVireoPage
{
    Q_OBJECT

public:
    using KVireoPage::KVireoPage;
};
