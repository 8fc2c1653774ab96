#pragma once

#include <QWidget>

class KVireoSubPage;
class KVireoTab;

class KVireoTabBar : public QWidget
{
    Q_OBJECT

public:
    explicit KVireoTabBar(QWidget *parent);

    int count() const;
    KVireoTab *tabAt(int index) const;
    KVireoTab *currentTab() const;
    /// The tab that was current before this one, or null.
    KVireoTab *previousTab() const;
    KVireoTab *tabOf(const KVireoSubPage *subPage) const;
    int indexOf(const KVireoTab *tab) const;
    void moveTab(int from, int to);

    void sendToDevice(const QString &source, const QString &fileId, const QString &fileName,
                      const QString &filePath, const QString &deviceId);
};
