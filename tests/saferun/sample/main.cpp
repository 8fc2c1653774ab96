// Notes, when TABLE_RECORD names a file, what ran, with which file and in which folder: a line of
// its own path, its first argument and its current folder, separated by tabs, in UTF-8. The
// launch table opens documents with it too.

#include <windows.h>

namespace {

/// The first argument of the command line, as the table's launches write it: after the program's
/// name, either in quotes or up to a blank. Read here rather than by the shell's library, which
/// would connect the program to the desktop that Wine cannot always give it.
const wchar_t *firstArgument(wchar_t *line)
{
    const auto skipBlanks = [&line] {
        while (*line == L' ' || *line == L'\t')
            ++line;
    };
    const auto takeWord = [&line] {
        const wchar_t end = *line == L'"' ? L'"' : L' ';
        const wchar_t *word = line + (end == L'"');
        line += end == L'"';
        while (*line && *line != end && !(end == L' ' && *line == L'\t'))
            ++line;
        if (*line)
            *line++ = L'\0';
        return word;
    };
    takeWord();
    skipBlanks();
    return takeWord();
}

void addUtf8(char *line, int &size, int capacity, const wchar_t *text)
{
    // Room for a separator after the text; a text that does not fit is left out.
    const int added = WideCharToMultiByte(CP_UTF8, 0, text, -1, line + size, capacity - size - 2,
                                          nullptr, nullptr);
    if (added > 0)
        size += added - 1; // without the terminating null
}

} // namespace

int main()
{
    wchar_t record[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"TABLE_RECORD", record, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 0;
    wchar_t program[MAX_PATH] = {};
    wchar_t folder[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    GetCurrentDirectoryW(MAX_PATH, folder);

    constexpr int kCapacity = 4 * 3 * MAX_PATH + 3;
    static char line[kCapacity];
    int size = 0;
    addUtf8(line, size, kCapacity, program);
    line[size++] = '\t';
    addUtf8(line, size, kCapacity, firstArgument(GetCommandLineW()));
    line[size++] = '\t';
    addUtf8(line, size, kCapacity, folder);
    line[size++] = '\n';

    // One write, so that a reader never sees half a line.
    const HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, line, DWORD(size), &written, nullptr);
    CloseHandle(file);
    return 0;
}
