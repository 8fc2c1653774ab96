#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>

/// Opens a file as the desktop would, if it passes the checks.
BOOL safeShellExecute(const std::wstring &path);

/// Checks the request's target and launches exactly that. FALSE when it is refused or fails.
BOOL guardletRunProcess(SHELLEXECUTEINFOW *request);
