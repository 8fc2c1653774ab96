/*
 * Two concrete diagram pages, whose widgetType() values tell the shell, and the tab's closing
 * notice, which kind of diagram is open.
 */
#pragma once

#include "core/pages/kvireosketcherypage.h"

class KVireoSketcheryPage_Flow : public KVireoSketcheryPage
{
    Q_OBJECT

public:
    explicit KVireoSketcheryPage_Flow(QWidget *parent = nullptr);

    /* The closing notice compares against this value to choose between the flowchart and mind map
       commands. */
    WidgetType widgetType() const override { return SketcheryFlow; }
    QString pageTitle() const override;

protected:
    void setupBrowser(KVireoBrowserWidgetBase *browser) override;
    QString defaultUrl() const override;
};

class KVireoSketcheryPage_Mind : public KVireoSketcheryPage
{
    Q_OBJECT

public:
    explicit KVireoSketcheryPage_Mind(QWidget *parent = nullptr);

    WidgetType widgetType() const override { return SketcheryMind; }
    QString pageTitle() const override;

protected:
    void setupBrowser(KVireoBrowserWidgetBase *browser) override;
    QString defaultUrl() const override;
};
