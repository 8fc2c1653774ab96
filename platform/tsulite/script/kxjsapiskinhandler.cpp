/*
 * Reports the skin's name and six palette colours to a page, reading them from the theme at each
 * call.
 */
#include "tsulite/script/kxjsapiskinhandler.h"

#include "tsulite/lite/kdrawhelper.h"

void KxJSApiSkinHandler::getSkinColorConfig(KxWebViewJSContext &context)
{
    Json::Value colors(Json::objectValue);
    for (const char *name :
         {"kd-color-background-top", "kd-color-background-base", "kd-color-text-primary",
          "kd-color-text-secondary", "kd-color-line", "kd-color-accent"}) {
        const QColor color = KDrawHelper::getColorFromTheme("CommonThemePalette", name);
        // A colour that the theme lacks is left out of the answer, so a page has to allow for
        // missing names.
        if (color.isValid())
            colors[name] = color.name().toStdString();
    }
    context.result()[g_str_callstatus] = g_str_ok;
    context.result()["skin"] = KDrawHelper::getCurrentSkinNameFromTheme().toStdString();
    context.result()["colors"] = colors;
}
