/*
 * Reads the kit's scripts from the application's resources, builds calls to them, and installs
 * scripts in a page to run at document creation.
 */
#include "tsulite/web/userscripts.h"

#include "tsulite/app/jsonhelper.h"

#include <QFile>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

namespace tsulite {

QString kitScript(const QString &fileName)
{
    QFile file(":/tsulite/" + fileName);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QString kitScriptCall(const QString &fileName, const QVariant &argument)
{
    // The file must hold one function expression without a closing semicolon, because the argument
    // list directly follows its text: `(f)` and an argument that converts to `5` become `(f)(5);`.
    return kitScript(fileName) + '(' + JsonHelper::convertVariantToString(argument) + ");";
}

// Not in the profile's collection, which Qt fails to send to a render process that it has
// restarted.
void setStartScript(QWebEnginePage &page, const QString &name, const QString &source,
                    QWebEngineScript::ScriptWorldId world)
{
    QWebEngineScriptCollection &scripts = page.scripts();
    // The collection accepts several scripts of one name, so without this step the earlier source
    // would run as well.
    for (const QWebEngineScript &earlier : scripts.findScripts(name))
        scripts.remove(earlier);

    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setWorldId(world);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    scripts.insert(script);
}

} // namespace tsulite
