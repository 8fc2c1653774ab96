#include "tests/support/suitetest.h"

#include "saferun/guardedlaunch.h"
#include "saferun/installinfo.h"
#include "saferun/launchscenario.h"
#include "saferun/registry.h"
#include "tests/saferun/launchtable.h"

#include <zeb/dirs.h>
#include <zeb/guardlet.h>
#include <zeb/profile.h>

#include <QDir>
#include <QStandardPaths>

#include <clocale>

using namespace saferun;
using testing::HasSubstr;

namespace {

enum Kind { Signed, Tampered, ForeignSigned, SelfSigned, Listed, Unlisted };

/// A suite installed at "suite/6.0", whose maker's certificate is trusted, as is one stranger's.
class SafeLaunch : public SuiteTest
{
protected:
    SafeLaunch()
    {
        setRegistry(HKEY_LOCAL_MACHINE, kCommonKey, L"InstallRoot", scratchPath("suite/6.0"));
        setRegistry(HKEY_LOCAL_MACHINE, kCommonKey, L"SignerNameAlt", "Velmora Ltd");

        const QByteArray plain = readFile(SAMPLE_PROGRAM);
        programs[Signed] = signedBy("maker", "/O=maker/CN=Velmora Ltd");
        programs[ForeignSigned] = signedBy("stranger", "/O=stranger/CN=Velmora Ltd.");
        programs[SelfSigned] = signedBy("impostor", "/O=impostor/CN=Velmora Ltd");
        unnamed = signedBy("unnamed", "/O=Velmora Ltd");
        mailed = signedBy("mailed", "/C=GB", "email:Velmora Ltd");
        programs[Tampered] = QByteArray(programs[Signed]).replace("DOS mode", "DOS MODE");
        programs[Listed] = plain + "listed";
        programs[Unlisted] = plain;
        QFile::copy(writeFile("roots", readFile(scratchPath("maker.pem"))
                                           + readFile(scratchPath("stranger.pem"))
                                           + readFile(scratchPath("unnamed.pem"))
                                           + readFile(scratchPath("mailed.pem"))),
                    zeb::profile::path("trusted-roots.pem"));

        const auto digest = [this](Kind kind) {
            return toolOutput("sha256sum", {}, programs[kind]).left(64);
        };
        writeFile("suite/6.0/suite6/data/verify_oem_hash.dat",
                  "tool.exe;" + digest(Listed) + "\r\n;" + digest(Unlisted) + "\r\n");
        QDir().mkpath(zeb::profile::path("appdata"));
        QFile::link(zeb::profile::path("appdata"), scratchPath("appdata"));
    }

    /// Written in the scratch folder, where "appdata" leads to the user's application data. Such a
    /// file is named by its path there, since a link keeps its own path.
    QString place(const QString &path, const QByteArray &content)
    {
        const QString written = writeFile(path, content);
        return path.startsWith("appdata/") ? zeb::profile::path(path) : written;
    }

    static void setRegistry(HKEY hive, const wchar_t *key, const wchar_t *name, const QString &text)
    {
        ASSERT_TRUE(storeRegString(hive, key, name, text.toStdWString()));
    }

    QByteArray signedBy(const QString &id, const QString &subject, const QString &altName = {})
    {
        const QString certificate = scratchPath(id + ".pem");
        const QString key = scratchPath(id + ".key");
        QStringList request{"req",      "-x509",   "-newkey",
                            "rsa:2048", "-nodes",  "-subj",
                            subject,    "-addext", "extendedKeyUsage=codeSigning",
                            "-keyout",  key,       "-out",
                            certificate};
        if (!altName.isEmpty())
            request << "-addext"
                    << "subjectAltName=" + altName;
        toolOutput("openssl", request);
        toolOutput("osslsigncode", {"sign", "-certs", certificate, "-key", key, "-in",
                                    SAMPLE_PROGRAM, "-out", scratchPath(id + ".signed")});
        return readFile(scratchPath(id + ".signed"));
    }

    /// The file that has reached the launcher, if any.
    QString launch(const QString &target)
    {
        const int before = shellCalls("ShellExecuteExW").size();
        const bool launched = safeShellExecute(target.toStdWString());
        const QList<QJsonObject> calls = shellCalls("ShellExecuteExW").mid(before);
        EXPECT_EQ(calls.size(), launched ? 1 : 0) << qPrintable(target);
        return calls.value(0)["file"].toString();
    }

    /// The kinds of program that are launched from that place.
    QList<Kind> launchedAt(const QString &path)
    {
        QList<Kind> launched;
        for (const Kind kind : programs.keys()) {
            if (!launch(place(path, programs[kind])).isEmpty())
                launched << kind;
        }
        return launched;
    }

    void installConfigurationCentre()
    {
        QFile::copy(zeb::dirs::frameworks("kbaseconfigcenter64.dll"),
                    scratchPath("suite/6.0/suite6/kbaseconfigcenter64.dll"));
    }

    QMap<Kind, QByteArray> programs;
    QByteArray unnamed; ///< by the maker, whose certificate has no common name
    QByteArray mailed;  ///< by the maker, whose certificate is named by its alternative e-mail
};

TEST_F(SafeLaunch, EachCaseOfTheTableGetsWindowsVerdict)
{
    using namespace launchtable;
    Programs table{{Unnamed, unnamed.toStdString()}, {Mailed, mailed.toStdString()}};
    for (const auto &[kind, program] : std::initializer_list<std::pair<Kind, Program>>{
             {Kind::Signed, Program::Signed},
             {Kind::Tampered, Program::Tampered},
             {Kind::ForeignSigned, Program::ForeignSigned},
             {Kind::SelfSigned, Program::SelfSigned},
             {Kind::Listed, Program::Listed},
             {Kind::Unlisted, Program::Unlisted}})
        table[program] = programs[kind].toStdString();
    ASSERT_TRUE(QDir().mkpath(scratchPath("table")));
    const std::wstring root = scratchPath("table").toStdWString();
    // Here the desktop opens documents and programs alike, and notes what it was given.
    const QString opener = writeFile(
        "table-bin/xdg-open", "#!/bin/sh\n"
                              "record=$(printf %s \"$TABLE_RECORD\" | tr '\\\\' /)\n"
                              "printf '%s\\t%s\\t%s\\n' \"$0\" \"$1\" \"$(pwd)\" >>\"$record\"\n");
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFileInfo(opener).path().toUtf8() + ':' + path);
    // Windows ignores the case of every letter, in whatever locale the process runs.
    const std::string locale = setlocale(LC_CTYPE, nullptr);
    setlocale(LC_CTYPE, "C");
    std::vector<std::string> failed =
        failedCases(root, table, opener.toStdWString(), Platform::OurLayer);
    std::ranges::copy(
        failedCases(root, table, opener.toStdWString(), Platform::OurLayer, Windows::Seven),
        std::back_inserter(failed));
    setlocale(LC_CTYPE, locale.c_str());
    qputenv("PATH", path);
    EXPECT_THAT(failed, testing::IsEmpty());
}

TEST_F(SafeLaunch, AProgramNeedsBothProofAndATrustedPlace)
{
    const std::pair<const char *, QList<Kind>> verdicts[] = {
        {"suite/6.0/suite6/addons/kit/tool.exe", {Signed, ForeignSigned, Listed}},
        {"suite/6.0/suite6/tool.exe", {Signed}},
        {"suite/6.0/utility/TOOL.EXE", {Signed}},
        {"suite/6.0/utilbay/tool.exe", {Signed}},
        {"appdata/velmora/tool.exe", {Signed, ForeignSigned, Listed}},
        // The suite's own programs and updaters are taken at their signer's name.
        {"suite/6.0/suite6/quelm.exe", {Signed, Tampered, SelfSigned}},
        {"suite/6.0/utilbay/selfpatch.exe", {Signed, Tampered, SelfSigned}},
        {"suite/tsulaunch.exe", {Signed, Tampered, SelfSigned}},
        {"downloads/tool.exe", {}},
        {"downloads/tsulaunch.exe", {}},
        {"appdata/velmora2/tool.exe", {}},
        {"suite/6.0/suite6-evil/tool.exe", {}},
        {"suite/6.0/suite6/addons2/tool.exe", {Signed}},
    };
    writeFile("suite/tsulaunch.exe", ""); // The launcher is looked up once.
    for (const auto &[path, launched] : verdicts)
        EXPECT_EQ(launchedAt(path), launched) << path;
    EXPECT_THAT(logText().toStdString(), HasSubstr("tool.exe Hash is invalid"));
}

TEST_F(SafeLaunch, NoDisguiseGetsATargetPastTheChecks)
{
    const QString program = writeFile("downloads/evil.exe", programs[Signed]);
    const QString script = writeFile("downloads/evil.bat", "x");
    const QString addons =
        QFileInfo(writeFile("suite/6.0/suite6/addons/readme", "x")).absolutePath();
    QFile::link(writeFile("suite/6.0/suite6/addons/kit/tool.exe", programs[Listed]),
                scratchPath("downloads/link.exe"));
    qputenv("COMSPEC", program.toUtf8());
    qputenv("INNER", "evil");
    qputenv("OUTER", writeFile("downloads/%INNER%.bat", "x").toUtf8());
    QDir::setCurrent(addons);

    for (const QString &target : QStringList{"%COMSPEC%",
                                             "%OUTER%",
                                             '"' + program + '"',
                                             '"' + script + '"',
                                             scratchPath("downloads/evil.b\"at"),
                                             addons + "/../../../../downloads/evil.exe",
                                             addons + "\\\"..\"\\..\\..\\..\\downloads\\evil.exe",
                                             scratchPath("downloads/link.exe"),
                                             writeFile("evil.bat.", "x"),
                                             writeFile("evil.exe ", "x"),
                                             writeFile("plan.JS", "x"),
                                             writeFile("plän.Ps1", "x"),
                                             writeFile("plan.lnk", "x"),
                                             writeFile("plan.html", "x"),
                                             writeFile("plan.msc", "x"),
                                             script + QChar::Null + ".txt",
                                             "readme",
                                             addons,
                                             scratchPath("missing.txt"),
                                             ""})
        EXPECT_EQ(launch(target), "") << qPrintable(target);
    EXPECT_TRUE(desktopOpened().isEmpty());
}

TEST_F(SafeLaunch, ADocumentIsLaunchedByThePathThatWasChecked)
{
    const QString document = writeFile("my docs/plan ü.txt", "x");
    qputenv("DOCS", scratchPath("my docs").toUtf8());
    const QString link = scratchPath("link.txt");
    QFile::link(document, link);

    // Names are found in any case, and a link is launched by its own path, as on Windows.
    const std::pair<QString, QString> launches[] = {
        {document, document},
        {"\"%DOCS%\\..\\my docs\\plan ü.txt\"", document},
        {scratchPath("MY DOCS/plan ü.txt"), document},
        {link, link}};
    for (const auto &[target, launched] : launches)
        EXPECT_EQ(launch(target), launched) << qPrintable(target);
    // The launches run side by side, and so reach the desktop in any order.
    const auto sorted = [](QStringList files) {
        files.sort();
        return files;
    };
    EXPECT_TRUE(waitFor([&] {
        return sorted(desktopOpened()) == sorted({document, document, document, link});
    })) << qPrintable(desktopOpened().join('\n'));
    EXPECT_NE(launch(writeFile("no extension", "x")), "");
}

TEST_F(SafeLaunch, WhatTheDesktopWouldRunIsNotASafeFile)
{
    using zeb::guardlet::KProcess;
    const QString script = writeFile("script.svg", "#!/bin/sh");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner);
    QFile::link(writeFile("app.DESKTOP", "x"), scratchPath("link.svg"));

    for (const QString &path : {script, scratchPath("app.DESKTOP"), scratchPath("link.svg"),
                                writeFile("scr\"ipt.svg", "x"), scratchPath()})
        EXPECT_FALSE(KProcess::checkLocalFileSafe(path)) << qPrintable(path);
    EXPECT_TRUE(KProcess::checkLocalFileSafe(writeFile("plan.svg", "x")));
}

TEST_F(SafeLaunch, WithoutTheTrustLibraryOnlyListedProgramsRun)
{
    setRegistry(HKEY_LOCAL_MACHINE, L"System\\Libraries", L"wintrust.dll", "false");
    EXPECT_EQ(launchedAt("appdata/velmora/tool.exe"), QList{Listed});

    // Older versions verify signatures with the same library, and so nothing passes without it.
    setRegistry(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion",
                L"CurrentVersion", "6.1");
    EXPECT_EQ(launchedAt("appdata/velmora/tool.exe"), QList{Listed});
}

TEST_F(SafeLaunch, TheRegistryCanCloseTheSignatureRoute)
{
    setRegistry(HKEY_LOCAL_MACHINE, kCommonKey, L"DVFES", "TRUE");
    EXPECT_EQ(launchedAt("appdata/velmora/tool.exe"), QList{Listed});
}

TEST_F(SafeLaunch, WithBothSwitchesOffOnlyThePlaceCounts)
{
    installConfigurationCentre();
    setProfileValue("config.ini", "features/VerifyEmbeddedSignature", false);
    setProfileValue("config.ini", "features/VerifyFileHash", false);
    EXPECT_EQ(launchedAt("appdata/velmora/tool.exe"), programs.keys());
    EXPECT_EQ(launchedAt("downloads/tool.exe"), QList<Kind>());
}

TEST_F(SafeLaunch, FindsTheInstallationOrTrustsNoPartOfOne)
{
    const auto posix = [](const std::wstring &path) {
        return QString::fromStdWString(path).replace('\\', '/');
    };
    EXPECT_EQ(posix(launcherPath()), scratchPath("suite/tsulaunch.exe"));

    setRegistry(HKEY_CURRENT_USER, kCommonKey, L"InstallRoot", scratchPath("gone"));
    EXPECT_EQ(posix(findInstallRoot(true)) + posix(launcherPath()), "");
    EXPECT_EQ(launchedAt("suite/6.0/suite6/addons/tool.exe"), QList<Kind>());

    setRegistry(HKEY_LOCAL_MACHINE,
                L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora Office",
                L"LocationRoot", scratchPath("suite/6.0"));
    EXPECT_EQ(posix(findInstallRoot(true)), scratchPath("suite/6.0/suite6"));
}

TEST_F(SafeLaunch, ReadsVersionsAndSurvivesDamagedPrograms)
{
    EXPECT_EQ(getFileVersionString(QString(SAMPLE_PROGRAM).toStdWString()), L"12.1.0.40000");

    const QByteArray whole = programs[Signed];
    for (int size = 0; size < whole.size(); size += 97) {
        const QString cut = place("appdata/velmora/cut.exe", whole.left(size));
        getFileVersionString(cut.toStdWString());
        EXPECT_EQ(launch(cut), "") << size;
    }
}

QStringList scenarioVariables(const QStringList &environment = QProcess::systemEnvironment())
{
    QStringList found = environment.filter("_k_Scenario_t_");
    found.sort();
    return found;
}

TEST_F(SafeLaunch, TheStartedProcessSeesItsScenarioAndWeDoNotAfterwards)
{
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    QFile::remove(opener);
    QFile::copy(
        writeFile("opener",
                  "#!/bin/sh\ncp /proc/$$/environ \"$1.new\" && mv \"$1.new\" \"$1.env\"\n"),
        opener);
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner);

    const QString program = writeFile("suite/6.0/suite6/tsumisc.exe", programs[Signed]);
    const std::wstring file = program.toStdWString();
    SHELLEXECUTEINFOW request{};
    request.cbSize = 104;
    request.lpVerb = L"RunAs";
    request.lpFile = file.c_str();
    request.lpParameters = L"-quiet";
    EXPECT_FALSE(guardletRunProcess(&request));

    request.cbSize = sizeof request;
    ASSERT_TRUE(guardletRunProcess(&request));
    EXPECT_EQ(scenarioVariables(), QStringList());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(program + ".env"); }));
    const QString seen =
        scenarioVariables(QString(readFile(program + ".env").replace('\0', '\n')).split('\n'))
            .join(' ');
    EXPECT_THAT(seen.toStdString(),
                testing::MatchesRegex(
                    "_k_Scenario_t_[0-9]+&&guardletRunProcess_[0-9]+=-quiet "
                    "_k_Scenario_t_[0-9]+=&&guardletRunProcess_[0-9]+ _k_Scenario_t_=[0-9]+"));
}

TEST(LaunchScenario, ANestedLaunchJoinsTheOuterOneAndLeavesItAsItWas)
{
    {
        const LaunchScenario outer(L"setup.exe", L"-User=1");
        const QStringList before = scenarioVariables();
        EXPECT_EQ(before.size(), 3);
        {
            const LaunchScenario inner(L"bin\\TSUMISC.EXE", L"-inner");
            const LaunchScenario unrecorded(L"setup.exe", L"-user=1");
            EXPECT_EQ(scenarioVariables().size(), 4);
        }
        EXPECT_EQ(scenarioVariables(), before);
    }
    EXPECT_EQ(scenarioVariables(), QStringList());
}

} // namespace
