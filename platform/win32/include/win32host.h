#pragma once

/// What the Windows interface needs from the program that hosts it.
namespace win32host {

/// Answers `GetKeyState`. Without a provider no key is down.
void setKeyStateProvider(bool (*isDown)(int virtualKey));

} // namespace win32host
