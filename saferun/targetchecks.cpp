#include "saferun/targetchecks.h"

#include "saferun/hashlists.h"
#include "saferun/installinfo.h"
#include "saferun/launchpaths.h"
#include "saferun/library.h"
#include "saferun/registry.h"
#include "saferun/signatures.h"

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

bool isBlockedExtension(const std::wstring &path)
{
    // clang-format off
    return isOneOf(extensionOf(path), {
        L".vbs", L".js", L".jse", L".ws", L".wsc", L".wsf", L".wsh", L".hta", L".htc", L".hlp",
        L".lnk", L".chm", L".html", L".htm", L".bat", L".cmd", L".cab", L".inf", L".msi", L".jar",
        L".reg", L".scr", L".sct", L".ps1", L".ps1xml", L".ps2", L".ps2xml", L".psc1", L".psc2",
        L".psd1", L".psdm1", L".py", L".pyc", L".pyo", L".pyw", L".pyz", L".pyzw", L".cpl",
        L".vbe", L".com", L".ocx", L".sys", L".drv", L".pif", L".msc"});
    // clang-format on
}

} // namespace

bool verifyExecutable(const std::wstring &path)
{
    const std::wstring file = normalizeLaunchPath(path);
    return isReadableLocalFile(file) && hasExeExtension(file) && isSignedOrListed(file)
           && isInTrustedPlace(file);
}

bool verifyDocumentTarget(const std::wstring &path)
{
    const std::wstring file = normalizeLaunchPath(path);
    return isReadableLocalFile(file) && !isBlockedExtension(file);
}

} // namespace saferun
