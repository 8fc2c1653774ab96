/*
 * Turns the command line into options, or into a reason for refusing it. Arguments are taken from
 * the front of the list one by one, so an option can also consume the value after it, and the
 * first bad one ends the parse. `error` is written only on refusal.
 */
#include "vireo/kvireooptions.h"

#include <vireohost/window/kvireoaddress.h>
#include <zeb/profile.h>

std::optional<KVireoOptions> KVireoOptions::parse(QStringList arguments, QString *error)
{
    const auto refuse = [error](const QString &reason) {
        *error = reason + " (see --help)";
        return std::nullopt;
    };

    // The default stands until a --profile replaces it; of several, the last counts.
    KVireoOptions options{.profile = zeb::profile::defaultPath(), .addresses = {}};
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        if (argument == "--help" || argument == "-h") {
            options.showsHelp = true;
            // Later arguments are not looked at: `--help --bogus` shows the help, while `--bogus
            // --help` is refused.
            break;
        }
        // The next argument is the value even if it starts with a dash. When there is none, the
        // path becomes empty, which the check after the loop refuses. The other spelling keeps
        // everything after the first equals sign, so `--profile=a=b` gives `a=b`.
        if (argument == "--profile")
            options.profile = arguments.isEmpty() ? QString() : arguments.takeFirst();
        else if (argument.startsWith("--profile="))
            options.profile = argument.section('=', 1);
        else if (argument.startsWith('-'))
            return refuse(QString("unknown option \"%1\"").arg(argument));
        else if (!KVireoAddress::parse(argument))
            return refuse(QString("malformed address \"%1\"").arg(argument));
        else
            options.addresses << argument;
    }
    if (options.profile.isEmpty())
        return refuse("--profile needs a directory");
    return options;
}

QString KVireoOptions::usage()
{
    return QString(R"(Usage: vireo [--profile DIR] [ADDRESS...]

Starts the Vireo shell with the Sketchery add-on, and opens each ADDRESS in a tab.

  --profile DIR   the directory for all state (default: %1)
  -h, --help      print this text

An ADDRESS is what a desktop shortcut carries. Quote it, because of its "&":
  'plugin://pageSketchery_Flow?FILEID&GROUPID'   a flowchart
  'plugin://pageSketchery_Mind?FILEID&GROUPID'   a mind map
GROUPID may be empty ('plugin://pageSketchery_Mind?7&'): the page then looks the
group up. FILEID may not.

The local online services are started unless the profile has a "domains.ini".
With QT_QPA_PLATFORM=offscreen the shell needs no display. On SIGTERM or SIGINT
it closes its pages without asking.
)")
        .arg(zeb::profile::defaultPath());
}
