// Stands in for the programs the launcher starts (the game, the installers,
// the browser): appends its own file name, current folder and command line
// to the file named by TAVRO_STANDIN_LOG, then ends.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
  wchar_t log[MAX_PATH * 2], self[MAX_PATH * 2], folder[MAX_PATH * 2];
  if (!GetEnvironmentVariableW(L"TAVRO_STANDIN_LOG", log, MAX_PATH * 2))
    return 1;
  GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
  GetCurrentDirectoryW(MAX_PATH * 2, folder);
  std::wstring name = self;
  std::wstring line = name.substr(name.find_last_of(L'\\') + 1) + L"|" + folder + L"|" + GetCommandLineW() + L"\n";
  char utf8[MAX_PATH * 8];
  int length = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), utf8, sizeof(utf8), nullptr, nullptr);
  // Several stand-ins may finish at once: retry while another holds the file.
  for (int attempt = 0; attempt < 100; attempt++)
  {
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
    {
      DWORD written;
      WriteFile(file, utf8, (DWORD)length, &written, nullptr);
      CloseHandle(file);
      return 0;
    }
    Sleep(20);
  }
  return 1;
}
