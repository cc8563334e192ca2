// Whole-file reads and replacing writes with the system's reason on failure;
// names are UTF-8 on every platform.
#pragma once

#include <string>
#include <string_view>

enum class EFileRead
{
  Read,
  Missing,
  Failed,
};

EFileRead ReadWholeFile(const std::string& fileName, std::string& data, std::string& reason);

// Writes `data` to a temporary file beside `fileName`, then puts it in place
// of `fileName`. A failure leaves `fileName` untouched.
bool ReplaceFile(const std::string& fileName, std::string_view data, std::string& reason);
