#pragma once
// The job files of the lists (extraction, creation, FTP, multigame): a section "Jobcount" with the
// number of jobs, then one section "Job1" to "JobN" per job in list order, each holding the keys of
// its list.
#include <functional>
#include <string>

#include "platform/IniFile.h"

namespace jobfile {

// The number of jobs the file names ([Jobcount] count; 0 when missing or no number).
int JobCount(const TIniFile& ini);
// The value of a key that holds a path (or a file or folder name), or def when it is missing. A
// value with a control character (a NUL, which the system would cut the path at) is refused:
// ""<file>": the value of "<key>" in [<section>] holds a control character, which a path may not".
std::string ReadPath(const TIniFile& ini, const std::string& section, const std::string& key,
                     const std::string& def = "");
// Calls readJob with "Job1" to "Job<count>", in order.
void ForEachJob(int count, const std::function<void(const std::string& section)>& readJob);

// Writes a job file whole: [Jobcount] `countKey` = jobs, then `head`'s sections (when given), then
// writeJob(ini, "Job<n>", n - 1) for every job. The file is built from nothing, so no section of an
// earlier, longer list stays behind, and it takes the place of the old file only once complete.
// Throws "Unable to write to <fileName>", leaving the old file as it was.
void Write(const std::string& fileName, int jobs,
           const std::function<void(TIniFile& ini, const std::string& section, int index)>& writeJob,
           const std::function<void(TIniFile& ini)>& head = {}, const char* countKey = "count");

}  // namespace jobfile
