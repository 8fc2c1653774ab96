#pragma once

#include "vireohost/pages/kvireopage.h"

/// Holds a window's pages and shows the current one.
class KVireoCentralArea : public QWidget
{
    Q_OBJECT

public:
    explicit KVireoCentralArea(QWidget *parent);

    /// Builds a page and hands it `parseOpenParam` and `applyPageParams`, whose source is the
    /// entry "source". It has no tab until a document is opened in it. A window has at most one
    /// cloud-documents page, which is returned again. Null for an unknown type.
    KVireoPage *addPage(KVireoPluginWidget::WidgetType type, const QString &openParam,
                        const QVariantMap &params);
    /// Noted in "logs/shell.jsonl" under its name, with the "url".
    KVireoPage *addBrowserPage(const QString &url, bool activate,
                               KVireoPluginWidget::WidgetType type, KVireoSubPage *subPage,
                               const QVariantMap &params, const QString &title);
    /// Takes over a page that has no window or is in another one, and activates its tab.
    void adoptPage(KVireoPage *page);

    /// Without those that have closed.
    QList<KVireoPage *> pages() const;
    KVireoPage *pageByType(KVireoPluginWidget::WidgetType type) const;
    KVireoPage *currentPage() const;
    void setCurrentPage(KVireoPage *page);
    void activeCurrentPage();

signals:
    void pageRemoved();

private:
    friend class KVireoPage;
    friend class KVireoSubPage;

    KVireoPage *createPage(KVireoPluginWidget::WidgetType type);
    void insertPage(KVireoPage *page);
    void removePage(KVireoPage *page);
    void showPage(KVireoPage *page);

    QList<KVireoPage *> m_pages;
    KVireoPage *m_current = nullptr;
};
