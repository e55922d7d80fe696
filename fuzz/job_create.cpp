// The creation job file (".cjf"), loaded into the creation list inside the sandbox. Jobs from the
// console are tried only where the process has a network of its own, in which no console answers.
#include "core/uConfig.h"
#include "core/uISOCreate.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/Sandbox.h"
#include "fuzz/VolumeStandIn.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

namespace {
bool gIsolated = false;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::PrepareSandbox();
  gIsolated = fuzz::IsolateNetwork();
  Config.FTP.Host = "127.0.0.1";
  Config.FTP.Port = 21;
  Config.FTP.Timeout = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto jobs = fuzz::SandboxJobFile("jobs.cjf", data, size);
  if (!jobs) return 0;
  if (!gIsolated) {
    const TIniFile ini(*jobs);
    for (const std::string& section : ini.ReadSections())
      if (!ini.ReadBool(section, "local", true)) return 0;
  }
  fuzz::TVolumeStandIn volumes;
  TcISOHolder holder(&volumes);
  try {
    holder.LoadFromFile(*jobs);
  } catch (const EZevroError&) {}
  uint64_t files = 0;
  for (size_t i = 0; i < holder.Count(); ++i) {
    const TcISO* job = holder.GetJob(i);
    files += job->FileCount;
    FUZZ_CHECK(job->ImageName.size() >= 4 &&
               job->ImageName.compare(job->ImageName.size() - 4, 4, ".iso") == 0);
    FUZZ_CHECK(!job->TargetFolder.empty() && job->TargetFolder.back() == '/');
  }
  FUZZ_CHECK(files == holder.TotalFiles);
  return 0;
}
