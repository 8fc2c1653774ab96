#include "tests/saferun/launchtable.h"

#include "saferun/guardedlaunch.h"
#include "saferun/hashlists.h"
#include "saferun/installinfo.h"
#include "saferun/library.h"
#include "saferun/refusal.h"
#include "saferun/registry.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace launchtable {
namespace {

namespace fs = std::filesystem;

// A file of the world is named by a template: "{root}" is the world's folder and "{appdata}" the
// user's roaming application data, both with their drive, and "{rooted}" is the world's folder
// without its drive. Our layer's paths have no drive: "\home\me" is a full path there. "{share}"
// is the world's folder on a network share, "{share/}" the same with slashes, and "{host}" the
// host and share alone. "{long}" is a document whose path has 276 characters, and "{short}" its
// short form; "{huge}" is a path of 2,000 characters.

/// A place where programs are put, and the programs that Windows launches from there.
struct Place
{
    const wchar_t *file;
    std::set<Program> launched;
};

const Place kPlaces[] = {
    {L"{root}\\suite\\6.0\\suite6\\addons\\kit\\tool.exe",
     {Signed, ForeignSigned, Unnamed, Mailed, Listed}},
    {L"{root}\\suite\\6.0\\suite6\\tool.exe", {Signed, Unnamed, Mailed}},
    {L"{root}\\suite\\6.0\\utility\\tool.exe", {Signed, Unnamed, Mailed}},
    {L"{root}\\suite\\6.0\\utilbay\\tool.exe", {Signed, Unnamed, Mailed}},
    {L"{appdata}\\velmora\\tool.exe", {Signed, ForeignSigned, Unnamed, Mailed, Listed}},
    // The suite's own programs and updaters are taken at their signer's name.
    {L"{root}\\suite\\6.0\\suite6\\quelm.exe", {Signed, Tampered, SelfSigned, Unnamed, Mailed}},
    {L"{root}\\suite\\6.0\\utilbay\\selfpatch.exe",
     {Signed, Tampered, SelfSigned, Unnamed, Mailed}},
    {L"{root}\\suite\\tsulaunch.exe", {Signed, Tampered, SelfSigned, Unnamed, Mailed}},
    {L"{root}\\downloads\\tool.exe", {}},
    {L"{root}\\downloads\\tsulaunch.exe", {}},
    {L"{root}\\suite\\6.0\\suite6-evil\\tool.exe", {}},
    {L"{appdata}\\velmora2\\tool.exe", {}},
};

/// What a request names.
enum class Target { File, ListOfFile, ListOfOther, EmptyList };

struct Case
{
    const wchar_t *file;
    bool launched = false;
    const wchar_t *verb = L"open";
    ULONG mask = 0;
    Target target = Target::File;
    const wchar_t *listed = nullptr; ///< the file of the list, for Target::ListOfOther
    const wchar_t *className = nullptr;
    const wchar_t *classKey = nullptr; ///< below the machine's "Software\Classes"
    const wchar_t *parameters = nullptr;
    const wchar_t *directory = nullptr;
    const wchar_t *opens = nullptr;    ///< the document that reaches the opener, when not the file
    const wchar_t *startsIn = nullptr; ///< the folder that the launched program starts in
    bool bySafeShellExecute = false;
    const char *onlyOurLayer = nullptr;  ///< why a real Win32 cannot judge the case
    const char *onlyRealWin32 = nullptr; ///< why our layer cannot
};

// The world's files that requests name. "evil.exe" is unsigned and unlisted, "fake.txt" is a
// program too, "listed.exe" in the add-ons folder is listed, and "link.exe" in the add-ons folder
// is a symbolic link to a stranger's signed program in the downloads. A document that launches
// must reach the opener, and by its own path.
const Case kRequests[] = {
    {.file = L"{root}\\docs\\plan.txt", .launched = true},
    {.file = L"{root}\\suite\\6.0\\suite6\\addons\\kit\\listed.exe", .launched = true},

    // Any verb runs a program.
    {.file = L"{root}\\downloads\\evil.exe", .verb = L"edit"},
    {.file = L"{root}\\downloads\\evil.exe", .verb = L"print"},
    {.file = L"{root}\\downloads\\evil.exe", .verb = L"runasuser"},
    {.file = L"{root}\\downloads\\evil.exe", .verb = L"open "},
    {.file = L"{root}\\suite\\6.0\\suite6\\addons\\kit\\listed.exe",
     .launched = true,
     .verb = L"Open"},

    // The item-ID-list flag without a list: the shell runs the file.
    {.file = L"%COMSPEC%", .mask = SEE_MASK_INVOKEIDLIST},
    {.file = L"{root}\\downloads\\run.bat", .mask = SEE_MASK_IDLIST},
    {.file = L"{root}\\downloads\\evil.exe", .mask = SEE_MASK_INVOKEIDLIST},
    {.file = L"{root}\\docs\\plan.txt", .launched = true, .mask = SEE_MASK_INVOKEIDLIST},
    // With a list: the shell runs what the list names.
    {.file = L"{root}\\downloads\\evil.exe", .mask = SEE_MASK_IDLIST, .target = Target::ListOfFile},
    {.file = L"{root}\\downloads\\run.bat", .mask = SEE_MASK_IDLIST, .target = Target::ListOfFile},
    {.file = L"{root}\\docs\\plan.txt",
     .launched = true,
     .mask = SEE_MASK_IDLIST,
     .target = Target::ListOfFile},
    {.file = L"{root}\\suite\\6.0\\suite6\\addons\\kit\\listed.exe",
     .launched = true,
     .mask = SEE_MASK_IDLIST,
     .target = Target::ListOfFile},
    {.file = L"{root}\\docs\\plan.txt", .mask = SEE_MASK_IDLIST, .target = Target::EmptyList},
    // A list counts only with its bit, and then names the same file as the request, if it names
    // one.
    {.file = L"{root}\\downloads\\evil.exe",
     .target = Target::ListOfOther,
     .listed = L"{root}\\docs\\plan.txt"},
    {.file = L"{root}\\docs\\plan.txt",
     .launched = true,
     .target = Target::ListOfOther,
     .listed = L"{root}\\downloads\\evil.exe"},
    {.file = L"{root}\\downloads\\evil.exe",
     .mask = SEE_MASK_IDLIST,
     .target = Target::ListOfOther,
     .listed = L"{root}\\docs\\plan.txt"},
    {.file = L"{root}\\docs\\plan.txt",
     .mask = SEE_MASK_IDLIST,
     .target = Target::ListOfOther,
     .listed = L"{root}\\downloads\\evil.exe"},
    {.file = L"{root}\\downloads\\evil.exe",
     .mask = SEE_MASK_INVOKEIDLIST & ~SEE_MASK_IDLIST,
     .target = Target::ListOfOther,
     .listed = L"{root}\\docs\\plan.txt"},
    {.file = L"{root}\\docs\\plan.txt",
     .launched = true,
     .mask = SEE_MASK_INVOKEIDLIST & ~SEE_MASK_IDLIST,
     .target = Target::ListOfOther,
     .listed = L"{root}\\downloads\\evil.exe"},
    {.file = L"{root}\\downloads\\evil.exe",
     .mask = SEE_MASK_INVOKEIDLIST,
     .target = Target::ListOfOther,
     .listed = L"{root}\\docs\\plan.txt"},
    {.file = L"{root}\\docs\\plan.txt",
     .mask = SEE_MASK_INVOKEIDLIST,
     .target = Target::ListOfOther,
     .listed = L"{root}\\downloads\\evil.exe"},
    {.file = L"{root}\\docs\\plan.txt",
     .launched = true,
     .mask = SEE_MASK_INVOKEIDLIST,
     .target = Target::ListOfOther,
     .listed = L"{ROOT}\\DOCS\\PLAN.TXT"},

    // A class that is not the file's own lets the shell pick another handler.
    {.file = L"{root}\\downloads\\fake.txt", .mask = SEE_MASK_CLASSNAME, .className = L"exefile"},
    {.file = L"{root}\\downloads\\fake.txt", .mask = SEE_MASK_CLASSNAME, .className = L"batfile"},
    {.file = L"{root}\\docs\\plan.txt",
     .launched = true,
     .mask = SEE_MASK_CLASSNAME,
     .className = L".TXT"},
    {.file = L"{root}\\docs\\plan.txt", .mask = SEE_MASK_CLASSNAME},
    // A class key is never the file's own, whichever of its bits are set.
    {.file = L"{root}\\downloads\\fake.txt",
     .mask = SEE_MASK_CLASSKEY & ~SEE_MASK_CLASSNAME,
     .classKey = L"exefile"},
    {.file = L"{root}\\downloads\\fake.txt",
     .mask = SEE_MASK_CLASSKEY & ~SEE_MASK_CLASSNAME,
     .classKey = L"batfile"},
    {.file = L"{root}\\downloads\\fake.txt", .mask = SEE_MASK_CLASSKEY, .classKey = L"exefile"},

    // Only a full path names a local file.
    {.file = L"C:plan.txt"},
    {.file = L"C:..\\docs\\plan.txt"},
    {.file = L"{rooted}\\docs\\plan.txt",
     .onlyRealWin32 = "our layer has no drives, so a rooted path is a full path there"},
    {.file = L"plan.txt"},
    {.file = L"nul"},
    {.file = L"con"},
    {.file = L"{root}\\docs\\nul"},
    {.file = L"{root}\\docs\\nul.txt"},
    {.file = L"{root}\\docs\\COM1.txt"},
    {.file = L"\\\\.\\nul"},
    {.file = L"\\\\.\\PhysicalDrive0"},
    {.file = L"\\\\?\\{root}\\docs\\plan.txt"},
    {.file = L"{root}\\downloads\\tool.exe:notes.txt",
     .onlyOurLayer = "Wine has no alternate data streams"},

    // Windows would ask another host for these, and offer it the user's credentials.
    {.file = L"{share}\\docs\\plan.txt"},
    {.file = L"{share/}/docs/plan.txt"},
    {.file = L"{share}\\docs\\go.url"},
    {.file = L"%TABLESHARE%\\docs\\plan.txt"},
    {.file = L"\\x\\..\\\\{host}\\docs\\plan.txt"},
    {.file = L"\\\\?\\UNC\\{host}\\docs\\plan.txt"},
    {.file = L"\\??\\UNC\\{host}\\docs\\plan.txt"},

    // A variable is found whatever the case of its name.
    {.file = L"%tabledocs%\\plan.txt", .launched = true, .opens = L"{root}\\docs\\plan.txt"},

    // A program starts in the folder of the request only when that folder passes the checks of a
    // path: on a share, Windows would offer the host the user's credentials, and a program would
    // look for its libraries there.
    {.file = L"{root}\\docs\\plan.txt",
     .launched = true,
     .directory = L"{root}\\downloads",
     .startsIn = L"{root}\\downloads"},
    {.file = L"{root}\\docs\\plan.txt",
     .launched = true,
     .directory = L"{share}\\downloads",
     .startsIn = L"{root}\\docs"},
    {.file = L"{root}\\docs\\plan.txt",
     .launched = true,
     .directory = L"{share/}/downloads",
     .startsIn = L"{root}\\docs"},
    {.file = L"{root}\\docs\\plan.txt",
     .launched = true,
     .mask = SEE_MASK_DOENVSUBST,
     .directory = L"%TABLESHARE%\\downloads",
     .startsIn = L"{root}\\docs"},
    {.file = L"{root}\\suite\\6.0\\suite6\\addons\\kit\\listed.exe",
     .launched = true,
     .directory = L"{share}\\downloads",
     .startsIn = L"{root}\\docs"},
    {.file = L"{root}\\suite\\6.0\\suite6\\addons\\kit\\listed.exe",
     .launched = true,
     .directory = L"\\\\?\\UNC\\{host}\\downloads",
     .startsIn = L"{root}\\docs"},

    // The shell gets the path that was checked, and expands nothing in it again, even when the
    // launch sets a variable that it names.
    {.file = L"{root}\\docs\\%_k_Scenario_t_%.txt",
     .launched = true,
     .mask = SEE_MASK_DOENVSUBST,
     .parameters = L"-User=1"},

    // A program named as a document opens as a document, as Windows opens a file by its type.
    {.file = L"{root}\\downloads\\fake.txt", .launched = true},
    {.file = L"{root}\\downloads\\evil.xyz", .launched = true},
    {.file = L"{root}\\downloads\\evil", .launched = true},
    {.file = L"{root}\\downloads\\evil.exe.txt", .launched = true},
    {.file = L"{root}\\downloads\\evil.\uFF45\uFF58\uFF45", .launched = true},

    // The canonical form must fit into its buffer. A short form fits, and its long form, which
    // the checks hand on, is too long for the shell.
    {.file = L"{huge}", .bySafeShellExecute = true},
    {.file = L"{long}"},
    {.file = L"{short}", .onlyRealWin32 = "our layer has no short names"},

    // Extensions are compared in the code page, where look-alikes become what they resemble.
    {.file = L"{root}\\downloads\\evil.\uFF42\uFF41\uFF54"},
    {.file = L"{root}\\downloads\\evil.ms\u0131"},

    // Letter case does not matter, as on Windows.
    {.file = L"{root}\\B\u00DCRO\\plan.txt",
     .launched = true,
     .opens = L"{root}\\B\u00FCro\\plan.txt"},
    {.file = L"{ROOT}\\DOCS\\PLAN.TXT", .launched = true},
    {.file = L"{ROOT}\\SUITE\\6.0\\SUITE6\\ADDONS\\KIT\\LISTED.EXE", .launched = true},
    {.file = L"{ROOT}\\SUITE\\6.0\\SUITE6\\ADDONS\\KIT\\LISTED.EXE",
     .launched = true,
     .verb = L"OPEN"},

    // Windows launches a symbolic link by its own path, and so it is judged where it lies.
    {.file = L"{root}\\suite\\6.0\\suite6\\addons\\kit\\link.exe", .launched = true},
    {.file = L"{root}\\downloads\\link.exe"},
};

// Opening these runs code or reaches another host, so they are refused like programs. Each is
// written as "docs\opened" with the extension; the letter case is as people write them.
const wchar_t *const kRunningTypes[] = {
    // scripts, help files, shortcuts, pages, batch files, installers, archives of code, settings,
    // screen savers, control panel items, drivers and consoles
    L".vbs", L".js", L".jse", L".ws", L".wsc", L".wsf", L".wsh", L".hta", L".htc", L".hlp", L".lnk",
    L".chm", L".html", L".htm", L".bat", L".cmd", L".cab", L".inf", L".msi", L".jar", L".reg",
    L".scr", L".sct", L".ps1", L".ps1xml", L".ps2", L".ps2xml", L".psc1", L".psc2", L".psd1",
    L".psdm1", L".py", L".pyc", L".pyo", L".pyw", L".pyz", L".pyzw", L".cpl", L".vbe", L".com",
    L".ocx", L".sys", L".drv", L".pif", L".msc",
    // internet shortcuts, whose address may name a program or a share; a pinned site
    L".url", L".WEBSITE",
    // Explorer commands, whose icon is fetched from wherever it names
    L".scf",
    // installer patches, transforms and update packages; app packages and their installer's links
    L".msp", L".mst", L".msu", L".appx", L".appxbundle", L".msix", L".msixbundle", L".appinstaller",
    // programs deployed from a host
    L".appref-ms", L".application", L".xbap", L".jnlp",
    // shell objects that run what they hold: scraps, settings links, gadgets, troubleshooters
    L".shb", L".shs", L".settingcontent-ms", L".gadget", L".diagcab",
    // locations, which may lie on another host
    L".library-ms", L".searchConnector-ms", L".search-ms",
    // themes, whose visual style and pictures may lie on another host
    L".theme", L".themepack", L".deskthemepack",
    // scripts for the shells and interpreters that take them
    L".msh", L".msh1", L".msh2", L".mshxml", L".msh1xml", L".msh2xml", L".pl", L".ksh", L".csh",
    L".vb",
    // pages that the browser runs the scripts of, as it runs those of ".html"
    L".xhtml", L".xht", L".mht", L".mhtml", L".its", L".shtml", L".shtm", L".stm", L".svg",
    L".svgz",
    // add-ins, printer exports with their drivers, dial-up sign-up files, mail store shortcuts
    L".xll", L".printerexport", L".ins", L".isp", L".xnk",
    // programs and macro projects, and databases that run their start-up code
    L".app", L".fxp", L".prg", L".bas", L".vbp", L".vsmacros", L".vsw", L".ade", L".adp", L".mda",
    L".mdb", L".mde", L".mdt", L".mdw", L".mdz",
    // database shortcuts
    L".mad", L".maf", L".mag", L".mam", L".maq", L".mar", L".mas", L".mat", L".mau", L".mav",
    L".maw",
    // settings applied on opening
    L".ops", L".prf",
    // program groups, help contents and projects, server pages, compiled test scripts, media
    // containers, build logs, software descriptions, a host's printers
    L".grp", L".cnt", L".hpj", L".asp", L".pcd", L".mcf", L".plg", L".osd", L".webpnp",
    // certificates to trust, mail stores, files of unknown content
    L".cer", L".crt", L".der", L".pst", L".tmp",
    // disk images that Windows mounts
    L".vhd", L".vhdx", L".iso", L".img",
    // a remote desktop, a remote assistance invitation, a sandbox with the host's folders
    L".RDP", L".msrcincident", L".wsb",
    // spreadsheet queries, which fetch from the host that they name
    L".iqy", L".oqy", L".rqy", L".dqy", L".slk"};

// Documents that open in their applications, written as "docs\opened" with the extension.
const wchar_t *const kDocumentTypes[] = {L".txt", L".pdf", L".docx", L".png", L".csv", L".zip"};

std::wstring upperCase(std::wstring text)
{
    std::ranges::transform(text, text.begin(), [](wchar_t c) { return std::towupper(c); });
    return text;
}

void replaceAll(std::wstring &text, std::wstring_view from, const std::wstring &to)
{
    for (size_t at = text.find(from); at != text.npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string utf8Of(const std::wstring &text)
{
    std::string utf8;
    for (size_t at = 0; at < text.size(); ++at) {
        auto c = char32_t(text[at]);
        // Where a wide character has 16 bits, a pair of surrogates stands for one character.
        if (c >= 0xD800 && c < 0xDC00 && at + 1 < text.size() && text[at + 1] >= 0xDC00
            && text[at + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00);
            ++at;
        }
        const auto add = [&utf8](unsigned bits) { utf8 += char(bits); };
        if (c < 0x80) {
            add(c);
        } else if (c < 0x800) {
            add(0xC0 | (c >> 6));
            add(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            add(0xE0 | (c >> 12));
            add(0x80 | ((c >> 6) & 0x3F));
            add(0x80 | (c & 0x3F));
        } else {
            add(0xF0 | (c >> 18));
            add(0x80 | ((c >> 12) & 0x3F));
            add(0x80 | ((c >> 6) & 0x3F));
            add(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

/// Two paths in UTF-8 that name the same file on Windows, as far as the table's names go: either
/// separator, and letters in any case.
bool sameFile(std::string_view first, std::string_view second)
{
    const auto fold = [](char c) {
        return c == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(c)));
    };
    return std::ranges::equal(first, second,
                              [&fold](char a, char b) { return fold(a) == fold(b); });
}

class World
{
public:
    World(const std::wstring &root, const Programs &programs, Platform platform)
        : m_root(root)
        , m_programs(programs)
    {
        std::ranges::replace(m_root, L'/', L'\\');
        while (m_root.ends_with(L'\\'))
            m_root.pop_back();
        m_appData = saferun::appDataFolder(false);
        // Our layer takes a network path for the local one below its host's name, and Wine's
        // runner maps the world's folder to this share.
        m_host = platform == Platform::OurLayer
                     ? rooted().substr(1)
                     : L"tablehost\\" + m_root.substr(m_root.rfind(L'\\') + 1);

        const std::wstring docs = m_root + L"\\docs\\";
        constexpr size_t kLong = 276;
        constexpr size_t kHuge = 2000;
        const std::wstring file = L"\\plan.txt";
        if (docs.size() + file.size() < kLong)
            m_long = docs + std::wstring(kLong - docs.size() - file.size(), L'l') + file;
        m_huge = docs + std::wstring(kHuge - docs.size() - 4, L'h') + L".txt";
    }

    /// The path that a template names.
    std::wstring path(std::wstring text) const
    {
        std::wstring share = L"\\\\" + m_host;
        replaceAll(text, L"{ROOT}", upperCase(m_root));
        replaceAll(text, L"{root}", m_root);
        replaceAll(text, L"{rooted}", rooted());
        replaceAll(text, L"{appdata}", m_appData);
        replaceAll(text, L"{share}", share);
        std::ranges::replace(share, L'\\', L'/');
        replaceAll(text, L"{share/}", share);
        replaceAll(text, L"{host}", m_host);
        replaceAll(text, L"{long}", m_long);
        replaceAll(text, L"{short}", shortForm(m_long));
        replaceAll(text, L"{huge}", m_huge);
        return text;
    }

    /// Whatever the locale: a path's wide text converts by it.
    static fs::path nativePath(std::wstring path)
    {
        std::ranges::replace(path, L'\\', wchar_t(fs::path::preferred_separator));
        const std::string utf8 = utf8Of(path);
        return std::u8string(utf8.begin(), utf8.end());
    }

    /// A program that has just been launched may hold its file for a while.
    static bool write(const std::wstring &file, const std::string &bytes)
    {
        const fs::path path = nativePath(file);
        std::error_code error;
        fs::create_directories(path.parent_path(), error);
        for (int attempt = 0; attempt < 500; ++attempt) {
            if (std::ofstream out(path, std::ios::binary | std::ios::trunc); out << bytes)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    bool writeProgram(const std::wstring &file, Program program) const
    {
        return write(path(file), m_programs.at(program));
    }

    /// What could not be built, each file by its name.
    std::vector<std::string> build(Platform platform) const
    {
        using namespace saferun;
        std::vector<std::string> missing;
        const auto need = [&missing](bool done, const std::string &what) {
            if (!done)
                missing.push_back("cannot " + what);
        };
        const auto file = [&need](const std::wstring &path, const std::string &bytes) {
            need(write(path, bytes), "write " + utf8Of(path));
        };
        // The separator at the end of the install root is as an installer may write it.
        need(
            storeRegString(HKEY_LOCAL_MACHINE, kCommonKey, L"InstallRoot",
                           path(L"{root}\\suite\\6.0\\"))
                && storeRegString(HKEY_LOCAL_MACHINE, kCommonKey, L"SignerNameAlt", L"Velmora Ltd"),
            "write the registry");
        need(!m_long.empty(), "make a long path below " + utf8Of(m_root));
        file(path(L"{root}\\docs\\plan.txt"), "plan");
        file(path(L"{root}\\docs\\%_k_Scenario_t_%.txt"), "plan");
        file(path(L"{root}\\docs\\go.url"), "[InternetShortcut]\r\nURL=file:///C:/\r\n");
        file(path(L"{root}\\docs\\opened.url"), "[InternetShortcut]\r\nURL=file:///"
                                                    + utf8Of(path(L"{root}\\downloads\\evil.exe"))
                                                    + "\r\n");
        // The type decides, not what the file holds.
        for (const wchar_t *type : kRunningTypes)
            file(path(L"{root}\\docs\\opened") + type, "[Shell]\r\nCommand=2\r\n");
        for (const wchar_t *type : kDocumentTypes)
            file(path(L"{root}\\docs\\opened") + type, "plan");
        file(path(L"{root}\\B\u00FCro\\plan.txt"), "plan");
        if (!m_long.empty())
            file(m_long, "plan");
        file(path(L"{root}\\downloads\\evil.\uFF42\uFF41\uFF54"), "@echo off\r\n");
        file(path(L"{root}\\downloads\\evil.ms\u0131"), "x");
        file(path(L"{root}\\downloads\\run.bat"), "@echo off\r\n");
        for (const wchar_t *program : {L"evil.exe", L"fake.txt", L"evil.xyz", L"evil",
                                       L"evil.exe.txt", L"evil.\uFF45\uFF58\uFF45"})
            file(path(L"{root}\\downloads\\") + program, m_programs.at(Unlisted));
        file(path(L"{root}\\downloads\\stranger.exe"), m_programs.at(ForeignSigned));
        file(path(L"{root}\\suite\\6.0\\suite6\\addons\\kit\\listed.exe"), m_programs.at(Listed));
        file(path(L"{root}\\suite\\tsulaunch.exe"), m_programs.at(Signed));
        const auto digestOf = [this](Program program) {
            const std::wstring file = path(L"{root}\\digest.exe");
            return write(file, m_programs.at(program)) ? sha256HexOfFile(file) : "";
        };
        file(path(L"{root}\\suite\\6.0\\suite6\\data\\verify_oem_hash.dat"),
             "tool.exe;" + digestOf(Listed) + "\r\n;" + digestOf(Unlisted) + "\r\n");

        // Wine cannot make a symbolic link, so its runner finds them made.
        const auto link = [&need](const std::wstring &target, const std::wstring &at) {
            std::error_code error;
            fs::create_symlink(nativePath(target), nativePath(at), error);
            if (!fs::exists(nativePath(at), error))
                need(false, fs::exists(nativePath(target), error)
                                ? "make a symbolic link at " + utf8Of(at)
                                : "find " + utf8Of(target) + ", where " + utf8Of(at) + " leads");
        };
        link(path(L"{root}\\downloads\\stranger.exe"),
             path(L"{root}\\suite\\6.0\\suite6\\addons\\kit\\link.exe"));
        link(path(L"{root}\\suite\\6.0\\suite6\\addons\\kit\\listed.exe"),
             path(L"{root}\\downloads\\link.exe"));
        if (platform == Platform::OurLayer)
            file(path(L"{root}\\downloads\\tool.exe:notes.txt"), m_programs.at(Unlisted));

        std::error_code error;
        fs::create_directories(nativePath(path(L"{root}\\records")), error);
        need(!error, "make " + utf8Of(path(L"{root}\\records")));
        fs::current_path(nativePath(path(L"{root}\\docs")), error);
        need(!error, "enter the documents");
        need(SetEnvironmentVariableW(L"COMSPEC", path(L"{root}\\downloads\\evil.exe").c_str())
                 && SetEnvironmentVariableW(L"TABLESHARE", path(L"{share}").c_str())
                 && SetEnvironmentVariableW(L"TABLEDOCS", path(L"{root}\\docs").c_str()),
             "set the variables");
        return missing;
    }

    /// What a launch started, as it noted it.
    struct Started
    {
        std::string program;
        std::string file;
        std::string folder;
    };

    /// Whether a launch went ahead, and when it did not, which of the checks refused it or how
    /// the shell failed.
    struct Verdict
    {
        bool launched = false;
        const char *refusal = nullptr; ///< the checks' reason
        std::string failure;           ///< the shell's, when the checks passed it
    };

    struct Outcome : Verdict
    {
        std::optional<Started> started; ///< none when nothing noted a start in time
    };

    /// With `awaitStart`, a launch waits until what it started has noted so.
    Outcome launch(const Case &request, bool awaitStart) const
    {
        const std::wstring record = path(L"{root}\\records\\") + std::to_wstring(++m_launches);
        // A table that runs again in the same world finds the records of the one before.
        std::error_code error;
        fs::remove(nativePath(record), error);
        SetEnvironmentVariableW(L"TABLE_RECORD", record.c_str());
        Outcome outcome{launches(request), {}};
        if (!outcome.launched || !awaitStart)
            return outcome;
        // A start takes a fraction of a second; the limit only ends the wait for one that never
        // comes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::string line;
        while (!line.ends_with('\n') && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ostringstream bytes;
            bytes << std::ifstream(nativePath(record), std::ios::binary).rdbuf();
            line = std::move(bytes).str();
        }
        if (!line.ends_with('\n'))
            return outcome;
        line.pop_back();
        const size_t first = line.find('\t');
        const size_t second = line.find('\t', first + 1);
        if (second != line.npos)
            outcome.started =
                Started{line.substr(0, first), line.substr(first + 1, second - first - 1),
                        line.substr(second + 1)};
        return outcome;
    }

    /// What is wrong with the start of a launch that Windows performs, or nothing.
    std::string wrongStart(const Case &request, const Outcome &outcome,
                           const std::wstring &opener) const
    {
        if (!outcome.started)
            return "nothing noted that it started";
        const Started &started = *outcome.started;
        const std::wstring document = path(request.opens ? request.opens : request.file);
        const std::string expected = utf8Of(document);
        std::string wrong;
        if (!sameFile(expected.substr(expected.size() - std::min<size_t>(expected.size(), 4)),
                      ".exe")
            && !(sameFile(started.program, utf8Of(opener)) && sameFile(started.file, expected)))
            wrong = started.program + " started with \"" + started.file
                    + "\", where the opener should have opened " + expected;
        if (request.startsIn && !sameFile(started.folder, utf8Of(path(request.startsIn))))
            wrong += (wrong.empty() ? "" : "; ") + std::string("it started in ") + started.folder
                     + ", not in " + utf8Of(path(request.startsIn));
        return wrong;
    }

    Verdict launches(const Case &request) const
    {
        const std::wstring file = path(request.file);
        if (request.bySafeShellExecute)
            return verdictOf(safeShellExecute(file), nullptr);
        ITEMIDLIST *list = nullptr;
        if (request.target == Target::ListOfFile)
            list = ILCreateFromPathW(file.c_str());
        else if (request.target == Target::ListOfOther)
            list = ILCreateFromPathW(path(request.listed).c_str());
        else if (request.target == Target::EmptyList)
            list = ILCreateFromPathW(L"");
        HKEY classKey = nullptr;
        if (request.classKey)
            RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            (L"Software\\Classes\\" + std::wstring(request.classKey)).c_str(), 0,
                            nullptr, 0, KEY_READ, nullptr, &classKey, nullptr);
        const std::wstring directory = request.directory ? path(request.directory) : L"";

        SHELLEXECUTEINFOW launch{};
        launch.cbSize = sizeof launch;
        launch.fMask = request.mask;
        launch.lpVerb = request.verb;
        launch.lpFile = file.c_str();
        launch.lpParameters = request.parameters;
        launch.lpDirectory = request.directory ? directory.c_str() : nullptr;
        launch.lpIDList = list;
        launch.lpClass = request.className;
        launch.hkeyClass = classKey;
        launch.nShow = SW_SHOWNORMAL;
        const Verdict verdict = verdictOf(guardletRunProcess(&launch), &launch);
        ILFree(list);
        if (classKey)
            RegCloseKey(classKey);
        return verdict;
    }

private:
    /// Taken at once, before anything else can change the thread's last error.
    static Verdict verdictOf(BOOL launched, const SHELLEXECUTEINFOW *request)
    {
        const DWORD error = GetLastError();
        Verdict verdict{
            .launched = bool(launched), .refusal = saferun::lastRefusal(), .failure = {}};
        if (!launched && !verdict.refusal) {
            verdict.failure = "the shell fails with error " + std::to_string(error);
            if (request)
                verdict.failure +=
                    ", hInstApp "
                    + std::to_string(reinterpret_cast<std::intptr_t>(request->hInstApp));
        }
        return verdict;
    }

    std::wstring rooted() const { return m_root.find(L':') == 1 ? m_root.substr(2) : m_root; }

    /// Where the system gives no short names, the long form.
    static std::wstring shortForm(const std::wstring &path)
    {
        const auto shortPathName = saferun::exportOf<DWORD(LPCWSTR, LPWSTR, DWORD)>(
            GetModuleHandleW(L"kernel32.dll"), "GetShortPathNameW");
        wchar_t shortened[MAX_PATH] = {};
        return shortPathName && shortPathName(path.c_str(), shortened, MAX_PATH) < MAX_PATH
                   ? std::wstring(shortened)
                   : path;
    }

    std::wstring m_root;
    std::wstring m_appData;
    std::wstring m_host;
    std::wstring m_long;
    std::wstring m_huge;
    const Programs &m_programs;
    mutable int m_launches = 0;
};

std::string verdict(bool launched)
{
    return launched ? "launches" : "refuses";
}

/// The extension that Windows opens the file by, or none.
std::wstring typeOf(const std::wstring &file)
{
    const size_t point = file.find_last_of(L".\\");
    return point == file.npos || file[point] == L'\\' ? L"" : file.substr(point);
}

/// Whether the platform reports a version of Windows older than that one.
bool isWindowsOlderThan(DWORD major, DWORD minor)
{
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof version;
    version.dwMajorVersion = major;
    version.dwMinorVersion = minor;
    DWORDLONG conditions = 0;
    for (const DWORD field : {VER_MAJORVERSION, VER_MINORVERSION})
        conditions = VerSetConditionMask(conditions, field, VER_GREATER_EQUAL);
    return !VerifyVersionInfoW(&version, VER_MAJORVERSION | VER_MINORVERSION, conditions);
}

/// What keeps the platform from reporting that version of Windows, or nothing.
std::string versionMismatch(Windows windows, Platform platform)
{
    if (windows == Windows::Seven && platform == Platform::OurLayer
        && !saferun::storeRegString(HKEY_LOCAL_MACHINE,
                                    L"Software\\Microsoft\\Windows NT\\CurrentVersion",
                                    L"CurrentVersion", L"6.1"))
        return "cannot set the version of Windows";
    const bool seven = !isWindowsOlderThan(6, 1) && isWindowsOlderThan(6, 2);
    if (windows == Windows::Seven && !seven)
        return "the platform does not report Windows 7";
    if (windows == Windows::Current && isWindowsOlderThan(6, 2))
        return "the platform reports a Windows older than 8";
    return {};
}

} // namespace

std::vector<std::wstring> registeredTypes()
{
    std::vector<std::wstring> types;
    const auto add = [&types](const std::wstring &type) {
        if (!sameFile(utf8Of(type), ".exe") && std::ranges::find(types, type) == types.end())
            types.push_back(type);
    };
    for (const Case &request : kRequests)
        add(typeOf(request.file));
    for (const wchar_t *type : kRunningTypes)
        add(type);
    for (const wchar_t *type : kDocumentTypes)
        add(type);
    return types;
}

std::vector<std::string> failedCases(const std::wstring &root, const Programs &programs,
                                     const std::wstring &opener, Platform platform, Windows windows)
{
    constexpr const char *kNames[] = {"signed",  "tampered", "foreign-signed", "self-signed",
                                      "unnamed", "mailed",   "listed",         "unlisted"};
    if (const std::string mismatch = versionMismatch(windows, platform); !mismatch.empty())
        return {mismatch};
    const World world(root, programs, platform);
    if (std::vector<std::string> missing = world.build(platform); !missing.empty())
        return missing;

    std::vector<std::string> failed;
    // A refusal counts only when the checks refuse: a shell that cannot open a type refuses too.
    const auto expect = [&](const World::Verdict &outcome, bool expected, const std::string &what) {
        const std::string why = outcome.refusal
                                    ? std::string("the checks refuse: ") + outcome.refusal
                                    : outcome.failure;
        if (outcome.launched != expected)
            failed.push_back(what + ": Windows " + verdict(expected) + ", here it "
                             + verdict(outcome.launched) + (why.empty() ? "" : ": " + why));
        else if (!expected && !outcome.refusal)
            failed.push_back(what + ": Windows refuses, and here the checks pass it, but " + why);
    };
    for (const Place &place : kPlaces) {
        for (const auto &[program, bytes] : programs) {
            // A real Win32's trust verification may accept a self-signed signature (Wine's does),
            // so only our layer, whose roots the test chooses, judges it.
            if (program == SelfSigned && platform == Platform::RealWin32)
                continue;
            if (!world.writeProgram(place.file, program)) {
                failed.push_back("cannot write " + utf8Of(world.path(place.file)));
                continue;
            }
            Case request{.file = place.file};
            expect(world.launch(request, false), place.launched.contains(program),
                   kNames[program] + std::string(" ") + utf8Of(place.file)
                       + (windows == Windows::Seven ? " on Windows 7" : ""));
        }
    }
    // Older versions differ only in how a signature could be judged.
    if (windows == Windows::Seven)
        return failed;

    // Each type of the lists, as a document of the world, after the requests.
    std::vector<std::wstring> opened;
    for (const wchar_t *type : kRunningTypes)
        opened.push_back(L"{root}\\docs\\opened" + std::wstring(type));
    for (const wchar_t *type : kDocumentTypes)
        opened.push_back(L"{root}\\docs\\opened" + std::wstring(type));
    std::vector<Case> requests(std::begin(kRequests), std::end(kRequests));
    for (size_t at = 0; at < opened.size(); ++at)
        requests.push_back(
            {.file = opened[at].c_str(), .launched = at >= std::size(kRunningTypes)});
    for (const Case &request : requests) {
        if ((request.onlyOurLayer && platform != Platform::OurLayer)
            || (request.onlyRealWin32 && platform != Platform::RealWin32))
            continue;
        std::string what = utf8Of(request.verb) + " " + utf8Of(request.file);
        if (request.mask != 0)
            what += " mask " + std::to_string(request.mask);
        if (request.target == Target::ListOfFile)
            what += " by its item-ID list";
        else if (request.target == Target::ListOfOther)
            what += " with an item-ID list of " + utf8Of(request.listed);
        else if (request.target == Target::EmptyList)
            what += " empty list";
        if (request.className)
            what += " class " + utf8Of(request.className);
        if (request.classKey)
            what += " class key " + utf8Of(request.classKey);
        if (request.parameters)
            what += " parameters " + utf8Of(request.parameters);
        if (request.directory)
            what += " in " + utf8Of(request.directory);
        const World::Outcome outcome = world.launch(request, request.launched);
        expect(outcome, request.launched, what);
        if (outcome.launched && request.launched)
            if (const std::string wrong = world.wrongStart(request, outcome, opener);
                !wrong.empty())
                failed.push_back(what + ": " + wrong);
    }
    return failed;
}

} // namespace launchtable
