#include "platform/JobFile.h"

namespace jobfile {

int JobCount(const TIniFile& ini) {
  return ini.ReadInteger("Jobcount", "count", 0);
}

void ForEachJob(int count, const std::function<void(const std::string& section)>& readJob) {
  for (int n = 1; n <= count; ++n) readJob("Job" + std::to_string(n));
}

void Write(const std::string& fileName, int jobs,
           const std::function<void(TIniFile& ini, const std::string& section, int index)>& writeJob,
           const std::function<void(TIniFile& ini)>& head, const char* countKey) {
  TIniFile ini = TIniFile::Fresh(fileName);
  ini.WriteInteger("Jobcount", countKey, jobs);
  if (head) head(ini);
  ForEachJob(jobs, [&, index = 0](const std::string& section) mutable { writeJob(ini, section, index++); });
  ini.UpdateFile();
}

}  // namespace jobfile
