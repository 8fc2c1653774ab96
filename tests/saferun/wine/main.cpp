// Runs the launch checks' table on a real Win32: launchtable ROOT PROGRAMS [windows7]
//
// ROOT is the folder for the world, PROGRAMS the folder of the sample programs, one file for each
// kind. With "windows7", the cases that the version decides are run, on a Win32 that reports
// Windows 7. Each case that fails is printed, in UTF-8, and then a line that says that every case
// was answered; the exit status is the number of failures.

#include "tests/saferun/launchtable.h"

#include "saferun/registry.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

using namespace launchtable;

int wmain(int argc, wchar_t **argv)
{
    const bool seven = argc == 4 && std::wstring_view(argv[3]) == L"windows7";
    if (argc != 3 && !seven) {
        std::fputs("usage: launchtable ROOT PROGRAMS [windows7]\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[2];
    Programs programs;
    const std::pair<Program, const char *> files[] = {
        {Signed, "signed.exe"},    {Tampered, "tampered.exe"}, {ForeignSigned, "stranger.exe"},
        {Unnamed, "unnamed.exe"},  {Mailed, "mailed.exe"},     {Listed, "listed.exe"},
        {Unlisted, "unlisted.exe"}};
    for (const auto &[program, name] : files) {
        std::ostringstream bytes;
        bytes << std::ifstream(folder / name, std::ios::binary).rdbuf();
        programs[program] = std::move(bytes).str();
    }

    // Documents open with a sample program, which notes what it was given and ends at once, in
    // place of an application that needs a display. Windows opens a file without an extension
    // by the class for unknown types.
    const std::wstring root = argv[1];
    const std::wstring opener = root + L"\\opener.exe";
    std::filesystem::create_directories(root);
    // A second run in the same world finds the opener of the first, which may still be running.
    std::filesystem::copy_file(folder / "unlisted.exe", opener,
                               std::filesystem::copy_options::skip_existing);
    const std::wstring classes = L"Software\\Classes\\";
    for (const std::wstring &type : registeredTypes())
        if (!type.empty())
            saferun::storeRegString(HKEY_LOCAL_MACHINE, (classes + type).c_str(), L"", L"txtfile");
    for (const wchar_t *type : {L"txtfile", L"Unknown"})
        saferun::storeRegString(HKEY_LOCAL_MACHINE,
                                (classes + type + L"\\shell\\open\\command").c_str(), L"",
                                L'"' + opener + L"\" \"%1\"");

    const std::vector<std::string> failed = failedCases(root, programs, opener, Platform::RealWin32,
                                                        seven ? Windows::Seven : Windows::Current);
    for (const std::string &line : failed)
        std::printf("%s\n", line.c_str());
    std::printf("every case answered\n");
    return int(failed.size());
}
