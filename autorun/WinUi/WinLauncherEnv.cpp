/*
 * Carries out the launcher's requests through Win32, converting between the interface's narrow
 * strings and wide ones at each call. The path queries answer a failure with an empty string, and
 * mfStart returns false with the system's message as the reason. Sound and page opening drop their
 * results. The form is held by reference, so it must outlive this object.
 */
#include "autorun/WinUi/WinLauncherEnv.h"

#include "setup/WinUi/WinText.h"

#include <mmsystem.h>
#include <shellapi.h>

namespace
{
const wchar_t kInstallKey[] = L"Software\\Ordane\\QVX";

std::string SystemMessage(DWORD error)
{
  wchar_t* text = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, (LPWSTR)&text, 0, nullptr);
  std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(error);
  // The system allocated the text, so it is freed here once copied; after a failed call the
  // pointer is null, which LocalFree accepts.
  LocalFree(text);
  // "Access is denied.\r\n" becomes "Access is denied".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
    message.pop_back();
  return Utf8(message);
}
}  // namespace

std::string CWinLauncherEnv::mfInstalledPath()
{
  wchar_t path[MAX_PATH * 2];
  DWORD size = sizeof(path);
  // RegGetValueW ends the string with a null even if the stored value lacks one; the size is in
  // bytes.
  if (RegGetValueW(HKEY_CURRENT_USER, kInstallKey, L"Path", RRF_RT_REG_SZ, nullptr, path, &size) != ERROR_SUCCESS)
    return "";
  return Utf8(path);
}

std::string CWinLauncherEnv::mfOwnFolder()
{
  wchar_t path[MAX_PATH * 2];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring file(path, length);
  // Keeps the last separator: C:\\Games\\run.exe gives C:\\Games\\. With none, npos + 1 wraps to 0
  // and the result is empty.
  return Utf8(file.substr(0, file.find_last_of(L"\\/") + 1));
}

std::string CWinLauncherEnv::mfCurrentDirectory()
{
  wchar_t path[MAX_PATH * 2];
  DWORD length = GetCurrentDirectoryW(MAX_PATH * 2, path);
  // When the buffer is too small the call returns the size needed, which would run past the array.
  return Utf8(std::wstring(path, length < MAX_PATH * 2 ? length : 0));
}

void CWinLauncherEnv::mfSetCurrentDirectory(const std::string& folder)
{
  SetCurrentDirectoryW(Wide(folder).c_str());
}

bool CWinLauncherEnv::mfFileExists(const std::string& file)
{
  DWORD attributes = GetFileAttributesW(Wide(file).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CWinLauncherEnv::mfStart(const std::string& program, const std::string& folder, std::string& reason)
{
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  // Passed as the application name, a path with spaces needs no quotes and PATH is not searched.
  if (!CreateProcessW(Wide(program).c_str(), nullptr, nullptr, nullptr, TRUE, 0, nullptr, Wide(folder).c_str(),
                      &startup, &process))
  {
    reason = SystemMessage(GetLastError());
    return false;
  }
  // Closing the handles leaves the new process running.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

void CWinLauncherEnv::mfPlaySound(const std::string& file)
{
  PlaySoundW(Wide(file).c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

void CWinLauncherEnv::mfOpenPage(const std::string& address)
{
  ShellExecuteW(mForm.mfWindow(), L"open", Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CWinLauncherEnv::mfShowError(const std::string& text)
{
  HWND owner = mForm.mfWindow();
  // A hidden form is not used as the owner.
  MessageBoxW(owner && IsWindowVisible(owner) ? owner : nullptr, Wide(text).c_str(), mTitle.c_str(), MB_OK | MB_ICONERROR);
}

void CWinLauncherEnv::mfCloseForm()
{
  mForm.mfClose();
}
