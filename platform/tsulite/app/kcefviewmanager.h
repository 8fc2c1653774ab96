#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

/// Tells a plug-in's view which widget it belongs over.
class KCefViewManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void setParentWidget(const QString &viewId, QWidget *parent);
    QWidget *parentWidget(const QString &viewId) const;

private:
    QHash<QString, QPointer<QWidget>> m_parents;
};
