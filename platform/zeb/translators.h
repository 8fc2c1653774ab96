#pragma once

#include <QObject>
#include <QStringList>

class QTranslator;

namespace zeb {

namespace i18n {
enum LanguageFormat { LocaleName = 1 };
/// The suite's languages ("en_US"), the preferred one first. Fallbacks are listed when asked for.
QStringList languages(LanguageFormat format, bool withFallbacks);
} // namespace i18n

/// Installs translation files, which lie at "<directory>/<language>/<file name>".
class KAppTranslators : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void installTranslation(const QString &directory, const QStringList &fileNames);
    void uninstallTranslation(const QString &directory);
    /// An installed translator of that language, or null.
    QTranslator *tranlator(const QString &language) const;
};

} // namespace zeb
