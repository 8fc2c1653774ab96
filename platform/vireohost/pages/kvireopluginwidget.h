#pragma once

#include <QWidget>

/// Anything that the shell builds through its factory: a page, or a view inside one.
class KVireoPluginWidget : public QWidget
{
    Q_OBJECT

public:
    enum WidgetType {
        Invalid = -1,
        NewDocs = 0,
        CloudDocs = 1,
        CloudDocument = 2,
        Scrivo = 3,
        Tabra = 4,
        Slidra = 5,
        Browser = 11,
        Fabel = 15,
        SketcheryFlow = 21,
        SketcheryMind = 27,
        SketcheryFlowWidget = 28,
        SketcheryMindWidget = 29,
        Sketchery = 30,
    };
    Q_ENUM(WidgetType)

    using QWidget::QWidget;

    /// The type that a page name stands for: "page" and the enumerator's name, such as "pageFabel",
    /// but "pageSketchery_Flow" and "pageSketchery_Mind". Invalid for any other name.
    static WidgetType convertWidgetType(const QString &pageName);
    static QString pageNameOf(WidgetType type);

    virtual WidgetType widgetType() const = 0;
};
