#pragma once
// File and folder helpers shared by the whole program. None keeps state between calls; none changes
// the process's current folder or follows a link out of the folder it works on.
#include "core/IPAddrObj.h"

#include <cstdint>
#include <string>
#include <string_view>

struct TDirectoryInfo {
  std::string Path;  // absolute
  int32_t Files = 0;
  int32_t Folders = 0;
  int64_t Size = 0;
};

// Counts the folder's files, sub-folders and bytes as the image builder stores them, skipping every
// name that starts with ".". With recurse false a sub-folder counts as a file of size 0; with recurse
// true its content is counted and it counts as a folder. A link to a file counts as that file; links
// to folders (never followed), links that lead nowhere, pipes, sockets and devices are not counted.
// A folder or entry that cannot be read throws "I/O error %d: "<path>" cannot be read. <reason>";
// info then holds what was counted so far.
void GetDirectoryInfo(const std::string& path, bool recurse, TDirectoryInfo& info);

// Deletes every file (and link) directly in path; sub-folders stay. With removeFolder, then removes path
// when it is empty. Failures are silent; an empty path is refused.
void ClearFolder(const std::string& path, bool removeFolder);
// Deletes path with everything below it, links as links; failures are silent. True when path no longer
// exists. An empty path or a file-system root is refused.
bool DeleteFolderTree(const std::string& path);
// True for a folder (or a link to one), false for anything else; throws ""path" Cannot be found." when
// nothing has that name.
bool IsDirectory(const std::string& path);
// The size of the file, 0 when there is none (or it is a folder).
int64_t GetFileSizeByName(const std::string& fileName);
