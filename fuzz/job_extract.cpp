// The extraction job file (".ejf"), loaded into the extraction list inside the sandbox.
#include "core/uISOExtract.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/Sandbox.h"
#include "fuzz/VolumeStandIn.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::PrepareSandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto jobs = fuzz::SandboxJobFile("jobs.ejf", data, size);
  if (!jobs) return 0;
  fuzz::TVolumeStandIn volumes;
  TxISOHolder holder(&volumes);
  try {
    holder.LoadFromFile(*jobs);
  } catch (const EZevroError&) {}
  // Each job is a valid image of the sandbox, queued once.
  FUZZ_CHECK(holder.Count() <= 3);
  for (int i = 0; i < holder.Count(); ++i) FUZZ_CHECK(holder.GetJob(i)->Valid);
  return 0;
}
