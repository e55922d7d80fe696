// Game executables: the title read from a file and from memory, the plausibility check, the
// retail/debug patch on a copy (its own inverse) and the title change on a copy.
#include <cstring>

#include "core/uTools2.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetScratch();
  const std::string original(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::WriteFile("default.xbe", original);

  const std::string title = ReadXbeTitle(path);
  FUZZ_CHECK(title == XbeTitleFromData(original));
  FUZZ_CHECK(IsValidUtf8(title) && title.size() <= 3 * kXbeTitleUnits);

  const bool plausible = IsPlausibleXbe(path);
  const std::string copy = fuzz::At("copy.xbe");
  try {
    FUZZ_CHECK(PatchXbe(path, "copy.xbe"));
    FUZZ_CHECK(plausible);
  } catch (const EZevroError&) {
    FUZZ_CHECK(!plausible && fuzz::ReadFile(path) == original);
    return 0;
  }
  // The copy differs from the original in the two patched words only, and patching it again undoes it.
  const std::string patched = fuzz::ReadFile(copy);
  FUZZ_CHECK(patched.size() == original.size() && fuzz::ReadFile(path) == original);
  for (size_t i = 0; i < size; ++i)
    if (patched[i] != original[i]) FUZZ_CHECK((i >= 0x128 && i < 0x12C) || (i >= 0x158 && i < 0x15C));
  FUZZ_CHECK(PatchXbe(copy, ""));
  FUZZ_CHECK(fuzz::ReadFile(copy) == original);

  // A new title reads back from the renamed copy; everything outside the title field stays.
  SetXbeTitle(path, "Fuzz", true);
  const std::string renamed = fuzz::At("renamed.xbe");
  FUZZ_CHECK(ReadXbeTitle(renamed) == "Fuzz" && fuzz::ReadFile(path) == original);
  FUZZ_CHECK(fuzz::ReadFile(renamed).size() == original.size());
  return 0;
}
