#pragma once

#include <QWebEngineScript>

class QVariant;
class QWebEnginePage;

namespace tsulite {

/// The world of the kit's own scripts, which a page cannot look into.
inline constexpr auto kKitWorld = QWebEngineScript::ApplicationWorld;

/// The text of one of the kit's scripts.
QString kitScript(const QString &fileName);
/// The text that calls the function in one of those scripts with `argument`.
QString kitScriptCall(const QString &fileName, const QVariant &argument);

/// Has `source` run in each new main frame before the page's own scripts, in place of an earlier
/// script of that name.
void setStartScript(QWebEnginePage &page, const QString &name, const QString &source,
                    QWebEngineScript::ScriptWorldId world);

} // namespace tsulite
