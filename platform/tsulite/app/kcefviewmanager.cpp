#include "tsulite/app/kcefviewmanager.h"

void KCefViewManager::setParentWidget(const QString &viewId, QWidget *parent)
{
    if (parent && m_parents.value(viewId) != parent) {
        connect(parent, &QObject::destroyed, this, [this, viewId, parent] {
            const QWidget *current = m_parents.value(viewId);
            if (!current || current == parent) // The view may have moved on.
                m_parents.remove(viewId);
        });
    }
    m_parents.insert(viewId, parent);
}

QWidget *KCefViewManager::parentWidget(const QString &viewId) const
{
    return m_parents.value(viewId);
}
