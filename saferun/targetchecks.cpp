#include "saferun/targetchecks.h"

#include "saferun/hashlists.h"
#include "saferun/installinfo.h"
#include "saferun/launchpaths.h"
#include "saferun/library.h"
#include "saferun/refusal.h"
#include "saferun/registry.h"
#include "saferun/signatures.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace saferun {
namespace {

constexpr bool kAsSessionUser = true;

bool isFeatureSupported(const char *name)
{
    static const Library centre =
        loadLibrary(findInstallRoot(kAsSessionUser), L"kbaseconfigcenter64.dll");
    static const auto support = exportOf<int(const char *)>(centre.get(), "support");
    return !support || support(name) != 0;
}

bool isHashOnlyVerification()
{
    using zeblite::product::ZEBRegInfo;
    static const bool hashOnly =
        !isFeatureSupported("VerifyEmbeddedSignature")
        || getProductRegBool(
            L"DVFES", false,
            {ZEBRegInfo::LocalMachine, L"Velmora", L"Office", {L"6.0", L"Common"}});
    return hashOnly;
}

bool isFileHashCheckOff()
{
    static const bool off = !isFeatureSupported("VerifyFileHash");
    return off;
}

// From here on, paths are normalised and name a readable file.

bool isUnderAddonsDir(const std::wstring &path)
{
    return isUnder(path, findInstallRoot(kAsSessionUser), L"\\addons");
}

bool isUnderInstallRoot(const std::wstring &path)
{
    return isUnder(path, findInstallRoot(kAsSessionUser));
}

bool isUnderUtilityDir(const std::wstring &path)
{
    return isUnder(path, registryInstallRoot(kAsSessionUser), L"\\utility");
}

bool isUnderToolsDir(const std::wstring &path)
{
    return isUnder(path, registryInstallRoot(kAsSessionUser), L"\\utilbay");
}

bool isUnderAppDataVendorDir(const std::wstring &path)
{
    return isUnder(path, appDataFolder(false), L"\\velmora");
}

bool isLauncher(const std::wstring &path)
{
    static const std::wstring launcher = normalizeLaunchPath(launcherPath());
    return equalsIgnoringCase(path, launcher);
}

bool isKnownSuiteExecutable(const std::wstring &path)
{
    return isOneOf(fileNameOf(path),
                   {L"quelm.exe", L"tabra.exe", L"slidra.exe", L"quelmpdf.exe", L"tsulaunch.exe"})
           && (isUnderInstallRoot(path) || isLauncher(path));
}

bool isTrustedUpdater(const std::wstring &path)
{
    return isOneOf(fileNameOf(path), {L"selfpatch.exe", L"quelmupdate.exe"})
           && isUnderToolsDir(path);
}

bool verifyTrustedSignature(const std::wstring &path)
{
    return isKnownSuiteExecutable(path) || winVerifyTrustFile(path);
}

bool verifyFileHash(const std::wstring &path)
{
    return !isFileHashCheckOff()
           && (isTrustedUpdater(path) || loadHashLists(path, registryInstallRoot(kAsSessionUser)));
}

bool isSignedOrListed(const std::wstring &path)
{
    if (isHashOnlyVerification())
        return isFileHashCheckOff() || verifyFileHash(path);
    return verifyTrustedSignature(path) || verifyFileHash(path);
}

bool isInTrustedPlace(const std::wstring &path)
{
    if (isUnderAddonsDir(path))
        return true;
    if (isUnderInstallRoot(path) || isUnderUtilityDir(path) || isUnderToolsDir(path)
        || isLauncher(path))
        return isSignedByMaker(path);
    return isUnderAppDataVendorDir(path);
}

/// The extension in the thread's code page, whose best fit turns look-alikes (fullwidth letters,
/// a dotless "i") into the letters that they resemble. Empty when the conversion fails, which
/// blocks nothing.
std::string narrowExtensionOf(const std::wstring &path)
{
    const std::wstring extension = extensionOf(path);
    if (extension.empty())
        return {};
    const int size = WideCharToMultiByte(CP_THREAD_ACP, 0, extension.data(), int(extension.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(std::max(size, 0)), '\0');
    if (size <= 0
        || WideCharToMultiByte(CP_THREAD_ACP, 0, extension.data(), int(extension.size()),
                               narrow.data(), size, nullptr, nullptr)
               != size)
        return {};
    return narrow;
}

/// Scripts, shortcuts, installers and everything else that runs code or reaches another host when
/// the shell opens it. Written in lower case.
constexpr std::string_view kBlockedExtensions[] = {
    // clang-format off
    ".vbs", ".js", ".jse", ".ws", ".wsc", ".wsf", ".wsh", ".hta", ".htc", ".hlp",
    ".lnk", ".chm", ".html", ".htm", ".bat", ".cmd", ".cab", ".inf", ".msi", ".jar",
    ".reg", ".scr", ".sct", ".ps1", ".ps1xml", ".ps2", ".ps2xml", ".psc1", ".psc2",
    ".psd1", ".psdm1", ".py", ".pyc", ".pyo", ".pyw", ".pyz", ".pyzw", ".cpl",
    ".vbe", ".com", ".ocx", ".sys", ".drv", ".pif", ".msc",
    // An internet shortcut hands its address to the shell, which runs a program that it names
    // or asks the host of a share for its file; a pinned site opens its address.
    ".url", ".website",
    // An Explorer command file runs its command, and asks whatever host its icon names.
    ".scf",
    // Installer patches and transforms, update packages, app packages and their installer's links.
    ".msp", ".mst", ".msu", ".appx", ".appxbundle", ".msix", ".msixbundle", ".appinstaller",
    // Programs deployed from a host, and started from there.
    ".appref-ms", ".application", ".xbap", ".jnlp",
    // Shell objects that run what they hold or name: scraps and their document shortcuts, settings
    // links, gadgets and troubleshooting packs.
    ".shb", ".shs", ".settingcontent-ms", ".gadget", ".diagcab",
    // Libraries, search connectors and saved searches, whose locations may lie on another host.
    ".library-ms", ".searchconnector-ms", ".search-ms",
    // Themes, whose visual style and pictures may lie on another host, and whose style is code.
    ".theme", ".themepack", ".deskthemepack",
    // Scripts of the shells and interpreters that take them.
    ".msh", ".msh1", ".msh2", ".mshxml", ".msh1xml", ".msh2xml", ".pl", ".ksh", ".csh", ".vb",
    // Pages whose scripts the browser runs, as it runs those of ".html", and help document sets.
    ".xhtml", ".xht", ".mht", ".mhtml", ".its",
    // Spreadsheet add-ins, printer exports with their drivers, dial-up sign-up settings and mail
    // folder shortcuts, which connect to their server.
    ".xll", ".printerexport", ".ins", ".isp", ".xnk",
    // Programs and macro projects of the database, BASIC and development tools that run them.
    ".app", ".fxp", ".prg", ".bas", ".vbp", ".vsmacros", ".vsw", ".ade", ".adp", ".mda", ".mdb",
    ".mde", ".mdt", ".mdw", ".mdz",
    // Database shortcuts, which open their database and run its start-up code.
    ".mad", ".maf", ".mag", ".mam", ".maq", ".mar", ".mas", ".mat", ".mau", ".mav", ".maw",
    // Settings that are applied on opening: office and mail profiles.
    ".ops", ".prf",
    // Program groups, help contents and help projects, server pages, compiled test scripts, media
    // containers, build logs that are pages, software descriptions and the printers of a host.
    ".grp", ".cnt", ".hpj", ".asp", ".pcd", ".mcf", ".plg", ".osd", ".webpnp",
    // Certificates, which their viewer offers to trust; mail stores; and files that say nothing
    // of what they hold.
    ".cer", ".crt", ".der", ".pst", ".tmp",
    // Disk images, which Windows mounts, and whose files then lose the mark of their download.
    ".vhd", ".vhdx", ".iso", ".img",
    // A remote desktop, which may be handed the user's drives, a remote assistance invitation, and
    // a sandbox whose logon command runs with folders of the host mapped: each connects to a
    // host that it names.
    ".rdp", ".msrcincident", ".wsb",
    // Spreadsheet queries, which fetch from the host that they name.
    ".iqy", ".oqy", ".rqy", ".dqy", ".slk",
    // Pages whose scripts the browser runs: server-side includes, and vector pictures.
    ".shtml", ".shtm", ".stm", ".svg", ".svgz",
    // clang-format on
};

bool isBlockedExtension(const std::wstring &path)
{
    const std::string extension = narrowExtensionOf(path);
    const auto ignoringCase = [&extension](std::string_view blocked) {
        return std::ranges::equal(extension, blocked, [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
    };
    return !extension.empty() && std::ranges::any_of(kBlockedExtensions, ignoringCase);
}

} // namespace

bool verifyExecutable(const std::wstring &path)
{
    const std::wstring file = normalizeLaunchPath(path);
    if (!isReadableLocalFile(file))
        return refuse("not a readable local file");
    if (!hasExeExtension(file))
        return refuse("not a program");
    if (!isSignedOrListed(file))
        return refuse("neither validly signed nor listed");
    return isInTrustedPlace(file) || refuse("not in a place where the suite trusts programs");
}

bool verifyDocumentTarget(const std::wstring &path)
{
    const std::wstring file = normalizeLaunchPath(path);
    if (!isReadableLocalFile(file))
        return refuse("not a readable local file");
    return !isBlockedExtension(file) || refuse("of a type that runs code or reaches another host");
}

} // namespace saferun
