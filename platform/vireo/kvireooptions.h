#pragma once

#include <QStringList>

#include <optional>

/// The shell's command line. Reading it needs no application object, and so no display.
struct KVireoOptions
{
    /// The arguments come without the program's name.
    static std::optional<KVireoOptions> parse(QStringList arguments, QString *error);
    static QString usage();

    bool showsHelp = false;
    QString profile;
    QStringList addresses;
};
