// How a tool's verb gives up: "tavrokit <verb>: <message>" on standard error
// and the exit code of a failed command.
#pragma once

#include <string>

#include "Shared/Util/Printf.h"

int ToolFail(const char* verb, const char* fmt, ...) TAVRO_PRINTF(2, 3);
int ToolFail(const char* verb, const std::string& message);
