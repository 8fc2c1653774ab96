#pragma once

#include <string>

namespace saferun {

bool needsLaunchScenario(const wchar_t *file, const wchar_t *parameters);

/// While it lives, environment variables tell a started process which launches led to it. A launch
/// inside another one, or inside a process that was started so, joins that scenario.
class LaunchScenario
{
public:
    LaunchScenario(const wchar_t *file, const wchar_t *parameters);
    ~LaunchScenario();
    LaunchScenario(const LaunchScenario &) = delete;
    LaunchScenario &operator=(const LaunchScenario &) = delete;

private:
    std::wstring m_time; ///< Empty when nothing was recorded.
    std::wstring m_link;
    std::wstring m_parameters;
};

} // namespace saferun
