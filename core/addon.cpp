/*
 * Puts the module's translation, icons and theme packages into the running application, taking
 * their files from the module's directory. Setup creates the helper singleton first and then calls
 * initModule; its destructor takes the translation and the icon file out again. Steps whose
 * application object or skin is absent are skipped, not treated as failures.
 */
#include "core/addon.h"

#include "core/services/moduleidentity.h"
#include "core/services/reporting.h"
#include "service/kvireosketcheryhelper.h"

#include <vireohost/kvireoapplication.h>
#include <zeb/translators.h>

#include <QDir>
#include <QResource>

namespace {

const QString &translationDir()
{
    // The trailing slash is needed: addThemePackages puts the language straight after this path.
    static const QString path = QDir(getModuleDirPath()).filePath("mui/");
    return path;
}

const QString &iconResourceFile()
{
    static const QString path = QDir(getModuleDirPath()).filePath("mui/default/icons_svg.data");
    return path;
}

zeb::KAppTranslators *translators()
{
    const KCoreApplication *app = KCoreApplication::instance();
    return app ? app->translator() : nullptr;
}

void addThemePackages(KSkin &skin, const zeb::KAppTranslators &installed)
{
    for (const QString &language : zeb::i18n::languages(zeb::i18n::LocaleName, true)) {
        const QFileInfo package(
            QString("%1%2/theme/%3.skpk").arg(translationDir(), language, kModuleTag));
        // The skin takes name and folder apart: "mui/en_US/theme/x.skpk" is passed as "x" and the
        // absolute path of "mui/en_US/theme".
        if (installed.tranlator(language) && package.exists())
            skin.addSubPackage(package.baseName(), package.absolutePath(), {});
    }
}

} // namespace

void initModule()
{
    // Statics are destroyed in reverse order, and the teardown needs this one in any case.
    const QString &directory = translationDir();
    if (translators())
        translators()->installTranslation(directory, {"kvireosketchery.qm"});
    QResource::registerResource(iconResourceFile());

    const KVireoApplication *app = KVireoApplication::instance();
    if (!app)
        return;
    if (KVireoSkin *skin = app->vireoSkin())
        skin->getResourceLoader()->addSearchPath(IKResourceLoader::Icon, ":/kvireosketchery/icon");
    if (auto *skin = app->findChild<KSkin *>(); skin && translators())
        addThemePackages(*skin, *translators());
}

void uninitModule()
{
    // Asked for again, since the application object may be gone when the module is unloaded.
    if (translators())
        translators()->uninstallTranslation(translationDir());
    QResource::unregisterResource(iconResourceFile());
}

AddOn::Setup::Setup()
{
    KVireoSketcheryHelper::instance();
    initModule();
}

AddOn::Setup::~Setup()
{
    uninitModule();
}
