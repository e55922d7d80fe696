// The transfer job file (".fjf"), loaded into the transfer queue inside the sandbox: folder jobs walk
// the sandbox, image jobs read its images.
#include "fuzz/FuzzSupport.h"
#include "fuzz/Sandbox.h"
#include "platform/Errors.h"
#include "transfer/uFTP.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::PrepareSandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto jobs = fuzz::SandboxJobFile("jobs.fjf", data, size);
  if (!jobs) return 0;
  TFTPFileListHolder holder;
  try {
    holder.LoadFromFile(*jobs);
  } catch (const EZevroError&) {}
  // The sandbox holds a handful of entries; no job can list more than it has.
  int32_t files = 0, folders = 0;
  for (int i = 0; i < holder.Count(); ++i) {
    const TFTPFileList* job = holder.GetJob(i);
    FUZZ_CHECK_MSG(job->Count() < 64, std::to_string(job->Count()) + " records for " + job->Path);
    files += job->FileCount;
    folders += job->FolderCount;
  }
  FUZZ_CHECK(files == holder.FileCount && folders == holder.FolderCount);
  return 0;
}
