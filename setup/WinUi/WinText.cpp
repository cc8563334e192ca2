/*
 * Converts between UTF-8 and UTF-16 and fetches resource and window text as strings that own their
 * characters.
 */
#include "setup/WinUi/WinText.h"

std::wstring Wide(const std::string& utf8)
{
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), wide.data(), length);
  return wide;
}

std::string Utf8(const std::wstring& wide)
{
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), nullptr, 0, nullptr, nullptr);
  std::string utf8(length, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::wstring LoadText(HINSTANCE instance, int id)
{
  const wchar_t* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource itself, which need not
  // end in a null, so the length bounds the copy.
  int length = LoadStringW(instance, id, (LPWSTR)&text, 0);
  return length > 0 ? std::wstring(text, length) : std::wstring();
}

std::wstring WindowText(HWND window)
{
  // The extra character is room for the terminator; the resize cuts it off again.
  std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
  text.resize(GetWindowTextW(window, text.data(), (int)text.size()));
  return text;
}
