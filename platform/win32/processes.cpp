// Processes, their sessions and their users, as /proc shows them. A token and a SID are a user id.

#include "win32/processes.h"

#include "win32/handle.h"
#include "win32/texts.h"

#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <json/writer.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace win32;

namespace {

struct Process : Object
{
    DWORD id = 0;
};

struct Token : Object
{
    uid_t user = 0;
};

struct Snapshot : Object
{
    std::vector<PROCESSENTRY32W> entries;
    size_t next = 0;
};

/// What GetTokenInformation writes: the record, followed by the SID that it points to.
struct TokenUserWithSid
{
    TOKEN_USER record;
    uid_t sid;
};

thread_local std::optional<uid_t> threadUser;

HANDLE newToken(uid_t user)
{
    auto *token = new Token;
    token->user = user;
    return toHandle(token);
}

void recordLaunch(const std::string &verb, const std::string &file, const std::string &folder)
{
    Json::Value record;
    record["call"] = "ShellExecuteExW";
    record["args"]["verb"] = verb;
    record["args"]["file"] = file;
    if (!folder.empty())
        record["args"]["directory"] = folder;
    Json::StreamWriterBuilder oneLine;
    oneLine["indentation"] = "";
    std::ofstream(profilePath("logs/shell.jsonl"), std::ios::app)
        << Json::writeString(oneLine, record) + '\n';
}

} // namespace

std::optional<uid_t> win32::impersonatedUser()
{
    return threadUser;
}

HANDLE GetCurrentProcess()
{
    return INVALID_HANDLE_VALUE;
}

DWORD GetCurrentProcessId()
{
    return DWORD(getpid());
}

HANDLE GetCurrentThread()
{
    return INVALID_HANDLE_VALUE;
}

BOOL ProcessIdToSessionId(DWORD processId, DWORD *sessionId)
{
    const pid_t session = getsid(pid_t(processId));
    *sessionId = DWORD(session);
    return session >= 0;
}

HANDLE OpenProcess(DWORD /*access*/, BOOL /*inherit*/, DWORD processId)
{
    auto *process = new Process;
    process->id = processId;
    return toHandle(process);
}

BOOL OpenProcessToken(HANDLE process, DWORD /*access*/, HANDLE *token)
{
    const Process *other = fromHandle<Process>(process);
    const std::string folder = "/proc/" + std::to_string(other ? other->id : GetCurrentProcessId());
    struct stat status = {};
    if (stat(folder.c_str(), &status) != 0)
        return FALSE;
    *token = newToken(status.st_uid);
    return TRUE;
}

BOOL OpenThreadToken(HANDLE /*thread*/, DWORD /*access*/, BOOL /*asSelf*/, HANDLE *token)
{
    if (!threadUser) {
        SetLastError(ERROR_NO_TOKEN);
        return FALSE;
    }
    *token = newToken(*threadUser);
    return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS /*kind*/, void *information,
                         DWORD capacity, DWORD *size)
{
    *size = sizeof(TokenUserWithSid);
    const Token *open = fromHandle<Token>(token);
    if (!open || capacity < *size)
        return FALSE;
    auto *out = static_cast<TokenUserWithSid *>(information);
    *out = {{{&out->sid, 0}}, open->user};
    return TRUE;
}

BOOL IsValidSid(PSID sid)
{
    return sid != nullptr;
}

BOOL EqualSid(PSID first, PSID second)
{
    return *static_cast<uid_t *>(first) == *static_cast<uid_t *>(second);
}

BOOL ImpersonateLoggedOnUser(HANDLE token)
{
    const Token *open = fromHandle<Token>(token);
    if (open)
        threadUser = open->user;
    return open != nullptr;
}

BOOL RevertToSelf()
{
    threadUser.reset();
    return TRUE;
}

HANDLE CreateToolhelp32Snapshot(DWORD /*flags*/, DWORD /*processId*/)
{
    auto *snapshot = new Snapshot;
    std::error_code error;
    for (const auto &folder : std::filesystem::directory_iterator("/proc", error)) {
        PROCESSENTRY32W entry{
            sizeof entry, DWORD(std::strtoul(folder.path().filename().c_str(), nullptr, 10)), {}};
        std::string name;
        if (entry.th32ProcessID > 0 && std::getline(std::ifstream(folder.path() / "comm"), name)) {
            copyOut(fromUtf8(name), entry.szExeFile, MAX_PATH);
            snapshot->entries.push_back(entry);
        }
    }
    return toHandle(snapshot);
}

BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W *entry)
{
    if (Snapshot *list = fromHandle<Snapshot>(snapshot))
        list->next = 0;
    return Process32NextW(snapshot, entry);
}

BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W *entry)
{
    Snapshot *list = fromHandle<Snapshot>(snapshot);
    if (!list || list->next == list->entries.size())
        return FALSE;
    *entry = list->entries[list->next++];
    return TRUE;
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW *request)
{
    wchar_t listed[MAX_PATH] = {};
    // Windows reads the list only when this bit is set, whatever the others say.
    const bool byList = (request->fMask & SEE_MASK_IDLIST) && request->lpIDList;
    if (byList && !SHGetPathFromIDListW(static_cast<PCIDLIST_ABSOLUTE>(request->lpIDList), listed))
        return FALSE;
    const auto asGiven = [request](const wchar_t *text) -> std::wstring {
        if (!text || !*text || !(request->fMask & SEE_MASK_DOENVSUBST))
            return text ? text : L"";
        std::wstring expanded(ExpandEnvironmentStringsW(text, nullptr, 0), L'\0');
        ExpandEnvironmentStringsW(text, expanded.data(), DWORD(expanded.size()));
        return expanded.c_str();
    };
    const std::wstring named = byList ? listed : asGiven(request->lpFile);
    // Only an absolute path cannot pass for an option.
    std::string file = named.empty() ? "" : toPosixPath(named);
    if (!file.starts_with('/'))
        return FALSE;
    const std::wstring directory = asGiven(request->lpDirectory);
    const std::string folder = directory.empty() ? "" : toPosixPath(directory);
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        return FALSE;
    recordLaunch(toUtf8(request->lpVerb ? request->lpVerb : L""), file, folder);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    char program[] = "xdg-open";
    char *arguments[] = {program, file.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawnp(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return FALSE;
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return TRUE;
}
