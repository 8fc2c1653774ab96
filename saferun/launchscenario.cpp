#include "saferun/launchscenario.h"

#include "saferun/launchpaths.h"

#include <windows.h>

#include <ctime>
#include <mutex>

namespace saferun {
namespace {

constexpr wchar_t kScenarioVariable[] = L"_k_Scenario_t_";

std::mutex &scenarioLock()
{
    static std::mutex lock;
    return lock;
}

std::wstring readVariable(const std::wstring &name)
{
    std::wstring value(MAX_PATH, L'\0');
    DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), MAX_PATH);
    if (length >= value.size()) {
        value.resize(length);
        length = GetEnvironmentVariableW(name.c_str(), value.data(), length);
    }
    return length < value.size() ? value.substr(0, length) : L"";
}

} // namespace

bool needsLaunchScenario(const wchar_t *file, const wchar_t *parameters)
{
    constexpr std::wstring_view kTool = L"tsumisc.exe";
    return file && parameters
           && (equalsIgnoringCase(fileNameOf(file).substr(0, kTool.size()), kTool)
               || std::wcsstr(parameters, L"-User="));
}

LaunchScenario::LaunchScenario(const wchar_t *file, const wchar_t *parameters)
{
    if (!needsLaunchScenario(file, parameters))
        return;
    m_link = L"&&guardletRunProcess_" + std::to_wstring(reinterpret_cast<std::uintptr_t>(this));
    m_parameters = parameters;

    const std::lock_guard guard(scenarioLock());
    m_time = readVariable(kScenarioVariable);
    if (m_time.empty()) {
        m_time = std::to_wstring(std::time(nullptr));
        SetEnvironmentVariableW(kScenarioVariable, m_time.c_str());
    }
    const std::wstring chainVariable = kScenarioVariable + m_time;
    SetEnvironmentVariableW(chainVariable.c_str(), (readVariable(chainVariable) + m_link).c_str());
    SetEnvironmentVariableW((chainVariable + m_link).c_str(), m_parameters.c_str());
}

LaunchScenario::~LaunchScenario()
{
    if (m_time.empty())
        return;

    const std::lock_guard guard(scenarioLock());
    const std::wstring chainVariable = kScenarioVariable + m_time;
    SetEnvironmentVariableW((chainVariable + m_link).c_str(), nullptr);
    std::wstring chain = readVariable(chainVariable);
    if (chain.empty() || chain == m_link) {
        SetEnvironmentVariableW(chainVariable.c_str(), nullptr);
        SetEnvironmentVariableW(kScenarioVariable, nullptr);
    } else if (const size_t position = chain.find(m_link); position != chain.npos) {
        SetEnvironmentVariableW(chainVariable.c_str(),
                                chain.erase(position, m_link.size()).c_str());
    }
}

} // namespace saferun
