#pragma once

#include "vireohost/pages/kvireopage.h"

class QLabel;
class QTreeWidget;
class QVBoxLayout;

/// Stands for a product that is not part of this shell: it lists the requests that it gets, and
/// notes each in "logs/shell.jsonl". Being opened is the request "openPage".
class KVireoPlainPage : public KVireoAppPage
{
    Q_OBJECT

public:
    KVireoPlainPage(WidgetType type, QWidget *parent);

    WidgetType widgetType() const override { return m_type; }
    void parseOpenParam(const QString &text) override;

protected:
    void showEvent(QShowEvent *event) override;

    void noteRequest(const QString &call, const QVariantMap &args);
    /// Puts a control between the explanation and the requests.
    void addControl(QWidget *control);

private:
    WidgetType m_type;
    QVBoxLayout *m_layout;
    QLabel *m_heading;
    QTreeWidget *m_requests;
};

class KVireoCloudDocsPage : public KVireoPlainPage
{
    Q_OBJECT

public:
    explicit KVireoCloudDocsPage(QWidget *parent);

    QString pageTitle() const override;

public slots:
    void refresh();
};

/// The template store.
class KVireoFabelPage : public KVireoPlainPage
{
    Q_OBJECT

public:
    explicit KVireoFabelPage(QWidget *parent);

    QString pageTitle() const override;

public slots:
    void commonFabelPageShowDetail(const QString &action, const QString &params);
};
