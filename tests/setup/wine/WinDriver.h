// Driving real Windows programs from a test: starting them, finding their
// windows, reading and clicking controls, moving the mouse, reading screen
// pixels and keeping screenshots.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A Unix path of the build tree as the Windows programs see it (drive Z:).
std::filesystem::path WinPath(const char* unixPath);

// A started program; ended (if still running) and closed when destroyed.
class CProgram
{
public:
  CProgram(const std::filesystem::path& exe, const std::filesystem::path& folder);
  ~CProgram();
  bool mfStarted() const { return mInfo.hProcess != nullptr; }
  DWORD mfId() const { return mInfo.dwProcessId; }
  bool mfWaitExit(int milliseconds);

private:
  PROCESS_INFORMATION mInfo = {};
};

// Polls `done` until it holds or the time is up.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 10000);

// A visible top-level window of the process with this class and title.
HWND FindProgramWindow(DWORD process, const wchar_t* className, const std::wstring& title);
HWND WaitProgramWindow(DWORD process, const wchar_t* className, const std::wstring& title, int milliseconds = 10000);

std::wstring TextOf(HWND window);
// The texts of a dialog's static controls, one a line.
std::wstring StaticTexts(HWND dialog);

// The screen's pixel, as 0x00BBGGRR.
COLORREF ScreenPixel(int x, int y);
// Writes the screen rectangle of `window` to <screenshot folder>/<name>.png.
bool KeepScreenshot(HWND window, const char* name);

void MouseTo(int x, int y);
void MouseButton(bool down);

std::string ReadText(const std::filesystem::path& file);
void WriteText(const std::filesystem::path& file, const std::string& text);

// A fresh folder for one test under the system's temporary folder.
std::filesystem::path FreshFolder(const char* name);
