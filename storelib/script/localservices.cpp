// The script methods that answer from this machine and the suite's local state.

#include "storelib/script/kfabelcommonjsapi.h"

#include "core/services/filereplacement.h"
#include "core/services/storemodules.h"
#include "storelib/local/commonsettings.h"
#include "storelib/local/deviceinfo.h"
#include "storelib/local/filedigest.h"

#include <tsulite/app/jsonhelper.h>
#include <tsulite/lite/kdrawhelper.h>
#include <tsulite/script/kxjsapiskinhandler.h>
#include <tsulite/script/kxlocalstorage.h>
#include <zeb/dirs.h>
#include <zeb/guardlet.h>

#include <QDesktopServices>
#include <QDir>
#include <QFontDatabase>
#include <QStandardPaths>

#include <filesystem>

namespace {

constexpr char kPreviewIdKey[] = "previewIdVisible";
constexpr bool kInIniFile = true;
constexpr bool kInPluginSettings = false;

bool isStoreFontInstalled(const QString &family)
{
    const QString fileName = family + ".ttf";
    return isPlainFileName(fileName)
           && QFileInfo::exists(zeb::dirs::officeHome() + "/fabelFonts/" + fileName);
}

QObject *themeStyle()
{
    IKFabelCoreLite *core = getFabelCoreLite();
    return core ? core->themeStyleHelper() : nullptr;
}

} // namespace

void KFabelCommonJsApi::fileExistWithMD5(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    const QString path = args["filePath"].toString();
    const QString expected = args["md5"].toString();
    if (path.isEmpty() || expected.isEmpty()) {
        setError(context, "input json invalid. no filePath or md5");
        return;
    }
    // A file that is too large to hash passes unchecked, and pages rely on that.
    bool exists = QFileInfo::exists(path);
    if (QString digest; exists && fileMd5Hex(path, digest))
        exists = digest.compare(expected, Qt::CaseInsensitive) == 0;
    setResult(context, QVariantMap{{"exist", exists}});
}

void KFabelCommonJsApi::checkFontsExist(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    if (!args.contains("fontNames")) {
        setError(context, "input json invalid. no fontNames.");
        return;
    }
    const QStringList families = QFontDatabase().families(QFontDatabase::Any);
    QVariantMap found;
    for (const QString &name : args["fontNames"].toStringList())
        found.insert(name, families.contains(name) || isStoreFontInstalled(name));
    setResult(context, found);
}

void KFabelCommonJsApi::checkNetworkOnline(KxWebViewJSContext &context)
{
    // Pages learn of a missing network from their requests.
    context.result()["online"] = 1;
}

void KFabelCommonJsApi::getConfig(KxWebViewJSContext &context)
{
    // The shell configures nothing for the store, so each key has its default.
    const QVariantMap args = parseContextArgs(context);
    const QString value = args["defaultValue"].toString().toLower();
    if (args["key"].toString().isEmpty() || value.isEmpty())
        setResult(context, QVariantMap{{"message", "error"}});
    else
        setResult(context, QVariantMap{{"message", "success"}, {"value", value}});
}

void KFabelCommonJsApi::getSkinColorConfig(KxWebViewJSContext &context)
{
    if (auto *skin = qobject_cast<KxJSApiSkinHandler *>(findHandler("common.skin.")))
        skin->getSkinColorConfig(context);
}

void KFabelCommonJsApi::getSkinHintConfig(KxWebViewJSContext &context)
{
    // Pages expect the colours here too.
    getSkinColorConfig(context);
}

void KFabelCommonJsApi::getCurrentSkinName(KxWebViewJSContext &context)
{
    context.result()["result"] = KDrawHelper::getCurrentSkinNameFromTheme().toStdString();
}

void KFabelCommonJsApi::getScreenResolution(KxWebViewJSContext &context)
{
    setResult(context, getScreenInfo(hostWidget()));
}

void KFabelCommonJsApi::getDesktopPath(KxWebViewJSContext &context)
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // QStorageInfo knows only the volumes whose mount point it can see.
    std::error_code error;
    const auto space = std::filesystem::space(path.toStdU16String(), error);
    setResult(context, QVariantMap{{"path", path}, {"free", error ? -1 : qint64(space.available)}});
}

void KFabelCommonJsApi::openLocalPath(KxWebViewJSContext &context)
{
    // The desktop would run a program rather than show it.
    const QString path = QDir::fromNativeSeparators(context.getValue("path").toString());
    const QFileInfo target(path);
    const bool canShow = target.isAbsolute()
                         && (target.isDir() || zeb::guardlet::KProcess::checkLocalFileSafe(path));
    const bool opened = canShow && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    setResult(context, QVariantMap{{"open", opened}});
}

void KFabelCommonJsApi::isHitABTest(KxWebViewJSContext &context)
{
    setResult(context, QVariantMap{{"devabtest", isInAbTestSample(false)}});
}

void KFabelCommonJsApi::isSupportPreviewIdChange(KxWebViewJSContext &context)
{
    setResult(context, QVariantMap{{"res", true}});
}

void KFabelCommonJsApi::getPreviewIdVisible(KxWebViewJSContext &context)
{
    const bool visible = readCommonSetting(moduleName(), kPreviewIdKey, kInIniFile) == "1";
    setResult(context, QVariantMap{{"visible", visible}});
}

void KFabelCommonJsApi::setPreviewIdVisible(KxWebViewJSContext &context)
{
    const bool visible = context.getValue("visible").toBool();
    writeCommonSetting(moduleName(), kPreviewIdKey, visible ? "1" : "0", kInIniFile);
    setResult(context, QVariantMap{{"status", "ok"}});
}

void KFabelCommonJsApi::getPluginRegeditValue(KxWebViewJSContext &context)
{
    const QString plugin = context.getValue("plugin").toString().toLower();
    const QString key = context.getValue("key").toString();
    if (plugin.isEmpty() || key.isEmpty()) {
        setResult(context, QVariantMap{{g_str_callstatus, g_str_error}});
        return;
    }
    setResult(context, QVariantMap{{g_str_callstatus, g_str_ok},
                                   {"value", readCommonSetting(plugin, key, kInPluginSettings)}});
}

void KFabelCommonJsApi::setPluginRegeditValue(KxWebViewJSContext &context)
{
    const QString plugin = context.getValue("plugin").toString().toLower();
    const QString key = context.getValue("key").toString();
    if (plugin.isEmpty() || key.isEmpty()) {
        setResult(context, QVariantMap{{g_str_callstatus, g_str_error}});
        return;
    }
    const QString value = context.getValue("value").toString().toLower();
    writeCommonSetting(plugin, key, value, kInPluginSettings);
    setResult(context, QVariantMap{{g_str_callstatus, g_str_ok}});
}

void KFabelCommonJsApi::getCommonProperty(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    if (const QObject *style = themeStyle(); style && !args.isEmpty())
        setResult(context, style->property(args["key"].toString().toUtf8()));
}

void KFabelCommonJsApi::setCommonProperty(KxWebViewJSContext &context)
{
    const QVariantMap args = parseContextArgs(context);
    if (QObject *style = themeStyle(); style && !args.isEmpty())
        style->setProperty(args["key"].toString().toUtf8(), args["value"]);
}

void KFabelCommonJsApi::localStorageBatchGet(KxWebViewJSContext &context)
{
    QStringList keys;
    QStringList values;
    QStringList stamps;
    if (const QString keyList = context.getValue("key").toString(); !keyList.isEmpty())
        localStorage()->webStorageBatchGet(keyList, keys, values, stamps);

    // The storage does not promise three lists of one length.
    QVariantList entries;
    for (int i = 0; i < keys.size(); ++i) {
        entries << QVariantMap{
            {"key", keys[i]}, {"value", values.value(i, "")}, {"stamp", stamps.value(i, "")}};
    }
    setResult(context, QVariant(JsonHelper::convertVariantToString(entries)));
}

void KFabelCommonJsApi::localStorageBatchDelete(KxWebViewJSContext &context)
{
    if (const QString keyList = context.getValue("key").toString(); !keyList.isEmpty())
        localStorage()->webStorageBatchDel(keyList);
}
