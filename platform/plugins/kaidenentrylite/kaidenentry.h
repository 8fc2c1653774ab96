#pragma once

#include <QWidget>

/// The gate before the suite's AI features. Its users call it by name; an answer comes later, to
/// the slot that they name, and carries the key that the question returned.
class KAidenEntry : public QObject
{
    Q_OBJECT

public:
    /// The feature switch of that name.
    Q_INVOKABLE bool getEntryVisible(const QString &key) const;
    /// The slot takes (QString key, bool ok, bool certified). A signed-in user is certified.
    Q_INVOKABLE QString queryUserCertification(QObject *receiver, const QString &slot);
    /// The slot takes (bool accepted).
    Q_INVOKABLE QString showProtocolWidget(QWidget *parent, const QString &scene, QObject *receiver,
                                           const QString &slot, bool modal);

private:
    QString nextKey() { return QString::number(++m_lastKey); }

    int m_lastKey = 0;
};
