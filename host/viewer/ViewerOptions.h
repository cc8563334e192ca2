// What a person asks tavroview for on its command line.
#pragma once

#include <cstdint>
#include <string>

struct SViewerOptions
{
  std::string mRenderer = "Lumex";
  std::string mDevice = "opengl32";  // the driver part of the device name
  std::string mDataDir;              // effectors, textures and system files; empty: the current folder
  std::string mOut;                  // PNG of the last frame; empty: none
  std::string mLevel;                // a level file to fly through instead of the demo
  int mnLogLevel = 5;
  int mnFrames = 1;
  int mnShots = 1;
  int mnStatus = -1;        // the status report's page over every frame (keys 0-9 change it); -1: none          // frames written, evenly spaced; with more than one, mOut holds "%d"
  int mnWidth = 640;
  int mnHeight = 480;
  bool mbInfoOnly = false;  // load, report what the plug-in handed back, unload
  bool mbTimeDemo = false;  // print frame statistics
  bool mbFly = false;       // run until the window closes, flown by keyboard and mouse
  bool mbSeed = false;      // fix the renderer's random seed (else it comes from the clock)
  uint32_t mnSeed = 0;
};

// False (usage printed) when the line cannot be understood.
bool ViewerParseOptions(int argc, char** argv, SViewerOptions& options);
