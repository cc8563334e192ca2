// Directory listings of the effector system: the recursive scan of the
// effectors folder for script files and the plain file list of a sequence
// folder. Entries come sorted by name, so every platform scans alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Calls `onFile(path, relativeName)` for every ".tes" file (any case) under
// `root`, depth first; names beginning with '.' are skipped. Links are
// followed only while they stay inside `root`, and no folder is read twice,
// so a link loop ends. `onFile` returns false to stop the whole scan.
void EfScanScriptFiles(const std::string& root,
                       const std::function<bool(const std::string& path, const std::string& name)>& onFile);

// The names of the files (not folders, not beginning with '.') in `dir`.
std::vector<std::string> EfListFiles(const std::string& dir);

// The absolute path of an existing file or folder with every link resolved;
// empty when it does not exist.
std::string EfRealPath(const std::string& path);
