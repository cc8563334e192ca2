// UTF-8 inside the programs, UTF-16 at the Win32 calls.
#pragma once

#include <windows.h>

#include <string>

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// A string resource of the program.
std::wstring LoadText(HINSTANCE instance, int id);
// The text of a window or control.
std::wstring WindowText(HWND window);
