// The one-byte object the plug-in entry creates: its constructor prepares
// the procedural-tree lookup tables the first time it runs in the process.
#pragma once

class CProcTreeInit
{
public:
  CProcTreeInit();
  static bool mbDone;
};
