#include "storelib/local/deviceinfo.h"

#include <tsulite/app/kdcinfoc.h>

#include <QCryptographicHash>
#include <QDate>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QVariantMap getScreenInfo(const QWidget *widget)
{
    constexpr double kUnscaledDpi = 96;
    while (widget && !widget->windowHandle())
        widget = widget->parentWidget();
    const QScreen *screen = widget ? widget->windowHandle()->screen() : nullptr;
    if (!screen)
        return {};
    return {{"dpi", screen->logicalDotsPerInch() / kUnscaledDpi},
            {"width", screen->availableGeometry().width()},
            {"height", screen->availableGeometry().height()}};
}

bool isInAbTestSample(bool withDate)
{
    constexpr uchar kHalfOfAllBytes = 0x80;
    QString text = KDcInfoCDetail::getHdid();
    if (withDate)
        text += QDate::currentDate().toString(Qt::ISODate);
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    return uchar(digest.back()) < kHalfOfAllBytes;
}
