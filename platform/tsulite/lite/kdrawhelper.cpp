/*
 * Answers lookups from KSkin's instance, which is asked for on each call because there may be
 * none.
 */
#include "tsulite/lite/kdrawhelper.h"

#include "tsulite/lite/kskin.h"

namespace {

QVariant themeValue(const QString &themeClass, const QString &name)
{
    const KSkin *skin = KSkin::instance();
    return skin ? skin->themeValue(themeClass, name) : QVariant();
}

} // namespace

QIcon KDrawHelper::loadIcon(const QString &name)
{
    const KSkin *skin = KSkin::instance();
    return skin ? skin->icon(name) : QIcon();
}

QColor KDrawHelper::getColorFromTheme(const QString &themeClass, const QString &name,
                                      const QColor &fallback, bool /*useCache*/)
{
    // A missing entry and one that is no colour both convert to an invalid QColor, so both end in
    // the fallback.
    const auto color = themeValue(themeClass, name).value<QColor>();
    return color.isValid() ? color : fallback;
}

int KDrawHelper::getHintFromTheme(const QString &themeClass, const QString &name, int fallback)
{
    bool isNumber = false;
    // The flag tells a stored 0, which is a real hint, from a missing value, which also converts
    // to 0.
    const int hint = themeValue(themeClass, name).toInt(&isNumber);
    return isNumber ? hint : fallback;
}

QString KDrawHelper::getCurrentSkinNameFromTheme()
{
    const KSkin *skin = KSkin::instance();
    return skin ? skin->name() : "light";
}
