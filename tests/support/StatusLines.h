// What a page of the render status report prints, line by line.
#pragma once

#include <string>
#include <vector>

#include "RenderDll/Common/Renderer/RenderStatus.h"

inline std::vector<std::string> StatusLinesOf(TfnStatusPage page)
{
  std::vector<std::string> lines;
  page([](void* context, const char* line) { static_cast<std::vector<std::string>*>(context)->push_back(line); },
       &lines);
  return lines;
}
