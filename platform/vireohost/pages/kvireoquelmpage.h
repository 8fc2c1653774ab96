#pragma once

#include "vireohost/pages/kvireopage.h"

/// The page of a document application: Scrivo, Tabra or Slidra. The applications are products of
/// their own, so the page only shows what it was given.
class KVireoQuelmPage : public KVireoAppPage
{
    Q_OBJECT

public:
    KVireoQuelmPage(WidgetType type, QWidget *parent);

    WidgetType widgetType() const override;
    QString pageTitle() const override;

    void notifyAppcenterMsg(const QMap<QString, QString> &message);
};
