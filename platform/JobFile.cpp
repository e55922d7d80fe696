/*
 * Reads and writes numbered job lists on top of TIniFile. Write and its readers share ForEachJob,
 * so both sides use the same section names, counted from 1.
 */
#include "platform/JobFile.h"

#include "platform/Errors.h"

namespace jobfile {

int JobCount(const TIniFile& ini) {
  return ini.ReadInteger("Jobcount", "count", 0);
}

std::string ReadPath(const TIniFile& ini, const std::string& section, const std::string& key,
                     const std::string& def) {
  // def passes through the same check as a stored value.
  std::string value = ini.ReadString(section, key, def);
  for (const char c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      throw EZevroError(Quoted(ini.FileName()) + ": the value of " + Quoted(key) + " in [" + section +
                        "] holds a control character, which a path may not");
  return value;
}

void ForEachJob(int count, const std::function<void(const std::string& section)>& readJob) {
  // A count of 0 or below calls nothing.
  for (int n = 1; n <= count; ++n) readJob("Job" + std::to_string(n));
}

void Write(const std::string& fileName, int jobs,
           const std::function<void(TIniFile& ini, const std::string& section, int index)>& writeJob,
           const std::function<void(TIniFile& ini)>& head, const char* countKey) {
  TIniFile ini = TIniFile::Fresh(fileName);
  // This first write marks the new file as modified, so even an empty list reaches the disk.
  ini.WriteInteger("Jobcount", countKey, jobs);
  if (head) head(ini);
  // index starts at 0 and runs beside the section number: "Job1" gets 0.
  ForEachJob(jobs, [&, index = 0](const std::string& section) mutable { writeJob(ini, section, index++); });
  ini.UpdateFile();
}

}  // namespace jobfile
