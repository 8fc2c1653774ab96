#pragma once

#include "tsulite/lite/klitecontentdlg.h"

#include <QVariantMap>

/// Stands for a panel of another product, and shows what that panel was given. It is not modal,
/// and an owner has at most one of each title. Without an owner it belongs to the main widget.
class KLiteStandInDlg : public KLiteContentDlg
{
    Q_OBJECT

public:
    static void present(const QString &title, const QVariantMap &values, QWidget *owner = nullptr);
    static void dismiss(const QString &title, QWidget *owner = nullptr);

private:
    KLiteStandInDlg(const QString &title, const QVariantMap &values, QWidget *owner);

    const QWidget *m_owner;
};
