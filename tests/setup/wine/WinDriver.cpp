/*
 * Starts a Windows program and works it from outside through window messages, injected mouse input
 * and the pixels on the screen. A CProgram comes first, since its process id is what the window
 * searches match on; those searches repeat through WaitFor because the program runs at its own
 * pace. A screenshot is captured as RGB rows, encoded to PNG in memory and written by WriteText,
 * the same function that lays down settings files.
 */
#include "tests/setup/wine/WinDriver.h"

#include <zlib.h>

#include <fstream>

namespace fs = std::filesystem;

// "/a/b" becomes "Z:\a\b". The cast through unsigned char keeps bytes above 0x7F from being
// sign-extended into other characters.
fs::path WinPath(const char* unixPath)
{
  std::wstring path = L"Z:";
  for (const char* c = unixPath; *c; c++)
    path += *c == '/' ? L'\\' : (wchar_t)(unsigned char)*c;
  return fs::path(path);
}

CProgram::CProgram(const fs::path& exe, const fs::path& folder)
{
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  // The quotes keep a path with spaces in one piece. CreateProcessW may write to its command line,
  // so it gets a local string's buffer and not a constant.
  std::wstring command = L"\"" + exe.wstring() + L"\"";
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &mInfo))
    mInfo = {};
}

CProgram::~CProgram()
{
  if (!mInfo.hProcess)
    return;
  // A wait of zero only asks whether the program still runs. TerminateProcess returns before the
  // process is gone, hence the second wait, which is limited to five seconds.
  if (WaitForSingleObject(mInfo.hProcess, 0) == WAIT_TIMEOUT)
  {
    TerminateProcess(mInfo.hProcess, 1);
    WaitForSingleObject(mInfo.hProcess, 5000);
  }
  CloseHandle(mInfo.hThread);
  CloseHandle(mInfo.hProcess);
}

// False means either that the time ran out or that the program was never started.
bool CProgram::mfWaitExit(int milliseconds)
{
  return mInfo.hProcess && WaitForSingleObject(mInfo.hProcess, milliseconds) == WAIT_OBJECT_0;
}

bool WaitFor(const std::function<bool()>& done, int milliseconds)
{
  // The condition is tested before the first sleep, so it runs at least once even with a limit of
  // 0. A limit of 100 gives three tests, at 0, 50 and 100; only the sleeps are counted, not the
  // time `done` itself takes.
  for (int waited = 0;; waited += 50)
  {
    if (done())
      return true;
    if (waited >= milliseconds)
      return false;
    Sleep(50);
  }
}

namespace
{
// Carries the search through the single LPARAM of EnumWindows; the class and title are borrowed
// from the caller for the length of that call.
struct SWindowQuery
{
  DWORD mnProcess;
  const wchar_t* mszClass;
  const std::wstring* mpTitle;
  HWND mhFound;
};

// Returning FALSE ends the enumeration at the first match. The title is compared last because
// TextOf sends a message to the window, which is then done only for windows that pass the other
// tests.
BOOL CALLBACK MatchWindow(HWND window, LPARAM data)
{
  auto* query = (SWindowQuery*)data;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t className[64];
  GetClassNameW(window, className, 64);
  if (process == query->mnProcess && IsWindowVisible(window) && !wcscmp(className, query->mszClass) &&
      TextOf(window) == *query->mpTitle)
  {
    query->mhFound = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectStatic(HWND window, LPARAM data)
{
  wchar_t className[64];
  GetClassNameW(window, className, 64);
  if (!_wcsicmp(className, L"Static"))
    *(std::wstring*)data += TextOf(window) + L"\n";
  return TRUE;
}

// Most significant byte first, as PNG wants: 1024 gives 00 00 04 00.
void PutBig32(std::string& out, uint32_t value)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out += (char)(value >> shift & 0xff);
}

// The length counts the data alone, while the checksum covers the four type letters and the data.
void PutChunk(std::string& out, const char* type, const std::string& data)
{
  PutBig32(out, (uint32_t)data.size());
  std::string typed = std::string(type, 4) + data;
  out += typed;
  PutBig32(out, (uint32_t)crc32(0, (const Bytef*)typed.data(), (uInt)typed.size()));
}

// An 8-bit RGB PNG of `rows` (top first, RGB triples).
std::string EncodePng(int width, int height, const std::string& rows)
{
  std::string raw;
  // Each row is preceded by a filter byte; zero means the row is stored unfiltered.
  for (int y = 0; y < height; y++)
    raw += '\0' + rows.substr((size_t)y * width * 3, (size_t)width * 3);
  // compressBound gives the worst case; compress then sets `size` to the bytes really used, and
  // the buffer is cut to that.
  uLongf size = compressBound((uLong)raw.size());
  std::string packed(size, '\0');
  compress((Bytef*)packed.data(), &size, (const Bytef*)raw.data(), (uLong)raw.size());
  packed.resize(size);
  std::string header;
  PutBig32(header, (uint32_t)width);
  PutBig32(header, (uint32_t)height);
  // The explicit length is needed because the literal contains zero bytes, which would otherwise
  // end the string.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  std::string out = "\x89PNG\r\n\x1a\n";
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", "");
  return out;
}
}  // namespace

HWND FindProgramWindow(DWORD process, const wchar_t* className, const std::wstring& title)
{
  SWindowQuery query = {process, className, &title, nullptr};
  EnumWindows(MatchWindow, (LPARAM)&query);
  return query.mhFound;
}

HWND WaitProgramWindow(DWORD process, const wchar_t* className, const std::wstring& title, int milliseconds)
{
  HWND found = nullptr;
  WaitFor([&] { return (found = FindProgramWindow(process, className, title)) != nullptr; }, milliseconds);
  return found;
}

std::wstring TextOf(HWND window)
{
  // Asked of the window itself: another process's edit keeps its text there.
  wchar_t text[1024];
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, 1024, (LPARAM)text, SMTO_ABORTIFHUNG, 5000, &length))
    return L"";
  return std::wstring(text, length);
}

std::wstring StaticTexts(HWND dialog)
{
  std::wstring texts;
  EnumChildWindows(dialog, CollectStatic, (LPARAM)&texts);
  return texts;
}

COLORREF ScreenPixel(int x, int y)
{
  HDC screen = GetDC(nullptr);
  COLORREF colour = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return colour;
}

namespace
{
// The screen's pixels in `rect`, as RGB triples, top row first.
std::string CaptureRows(const RECT& rect)
{
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  // GDI may batch drawing calls, so the copy must be flushed before the bitmap's memory is read
  // directly.
  GdiFlush();
  std::string rows;
  rows.reserve((size_t)width * height * 3);
  for (int i = 0; i < width * height; i++)
  {
    // Four bytes a pixel leave no padding at the row ends, so one index runs through the whole
    // image. Blue comes first in memory and is swapped to the end.
    const uint8_t* bgra = (const uint8_t*)bits + i * 4;
    rows += (char)bgra[2];
    rows += (char)bgra[1];
    rows += (char)bgra[0];
  }
  // The bitmap has to be deselected from the context before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return rows;
}
}  // namespace

bool KeepScreenshot(HWND window, const char* name)
{
  RECT rect;
  GetWindowRect(window, &rect);
  // The program paints on its own time: wait until two captures agree.
  std::string rows = CaptureRows(rect), again;
  // Gives up after 30 rounds of 100 ms and keeps the latest capture, so a window that never stops
  // changing still yields a picture.
  for (int attempt = 0; attempt < 30; attempt++, rows = again)
  {
    Sleep(100);
    if ((again = CaptureRows(rect)) == rows)
      break;
  }
  fs::path folder = WinPath(TAVRO_SCREENSHOT_DIR);
  fs::path file = folder / (std::string(name) + ".png");
  std::error_code error;
  fs::create_directories(folder, error);
  WriteText(file, EncodePng(rect.right - rect.left, rect.bottom - rect.top, rows));
  return fs::exists(file);
}

void MouseTo(int x, int y)
{
  SetCursorPos(x, y);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  // Absolute mouse input spans 0 to 65535 across the screen, and half the width is added for
  // rounding. On a screen 1024 wide, x = 512 gives 32800 and x = 1023 gives 65535.
  input.mi.dx = (x * 65535 + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = (y * 65535 + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof(input));
}

// Acts wherever the cursor is, so call MouseTo first; a click takes one call with true and one
// with false.
void MouseButton(bool down)
{
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof(input));
}

std::string ReadText(const fs::path& file)
{
  // Shared for deletion too, so a poll never makes the program's own replace of
  // the file fail while it is being read.
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  // A file that cannot be opened reads as empty, so a poll simply tries again.
  if (handle == INVALID_HANDLE_VALUE)
    return {};
  std::string text;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(handle, block, sizeof(block), &got, nullptr) && got > 0)
    text.append(block, got);
  CloseHandle(handle);
  return text;
}

void WriteText(const fs::path& file, const std::string& text)
{
  // Binary mode keeps line ends and PNG bytes as given. The temporary stream closes at the end of
  // the statement, so the file is complete on return.
  std::ofstream(file, std::ios::binary) << text;
}

fs::path FreshFolder(const char* name)
{
  fs::path folder = fs::temp_directory_path() / "tavro_programs" / name;
  std::error_code error;
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  return folder;
}
