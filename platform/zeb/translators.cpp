/*
 * Loads translation files into child QTranslator objects and installs them in the application, so
 * that text missing in the preferred language can fall back to en_US. Each installed translator
 * carries its directory and language as dynamic properties. The children are the only record kept:
 * removal and lookup search them by those properties.
 */
#include "zeb/translators.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

namespace zeb {
namespace {

constexpr char kDirectory[] = "directory";
constexpr char kLanguage[] = "suiteLanguage";

} // namespace

QStringList i18n::languages(LanguageFormat /*format*/, bool withFallbacks)
{
    QStringList names{QLocale().name()};
    if (withFallbacks && !names.contains("en_US"))
        names << "en_US";
    return names;
}

void KAppTranslators::installTranslation(const QString &directory, const QStringList &fileNames)
{
    // The translator that is installed last is asked first.
    const QStringList languages = i18n::languages(i18n::LocaleName, true);
    // Walked backwards so that the preferred language goes in last: with de_DE and en_US, en_US is
    // installed first and de_DE is asked first.
    for (auto language = languages.rbegin(); language != languages.rend(); ++language) {
        for (const QString &fileName : fileNames) {
            auto *translator = new QTranslator(this);
            if (!translator->load(QDir(directory).filePath(*language + '/' + fileName))) {
                delete translator;
                continue;
            }
            translator->setProperty(kDirectory, directory);
            translator->setProperty(kLanguage, *language);
            QCoreApplication::installTranslator(translator);
        }
    }
}

void KAppTranslators::uninstallTranslation(const QString &directory)
{
    for (QTranslator *translator : findChildren<QTranslator *>()) {
        // The destructor of QTranslator also takes it out of the application.
        if (translator->property(kDirectory) == directory)
            delete translator;
    }
}

QTranslator *KAppTranslators::tranlator(const QString &language) const
{
    for (QTranslator *translator : findChildren<QTranslator *>()) {
        if (translator->property(kLanguage) == language)
            return translator;
    }
    return nullptr;
}

} // namespace zeb
