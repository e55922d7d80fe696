#pragma once
// What every fuzz target shares: a scratch folder emptied before each input, whole-file helpers, the
// check that turns a broken promise into a crash the fuzzer keeps, and quiet stand-ins for the
// message box. Only EZevroError (and the silent abort) is an accepted outcome of bad input; any other
// exception leaves the target and counts as a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace fuzz {

// The folder this process works in: $ZT_FUZZ_TMP, else $ZT_TEST_TMP, else /dev/shm when it can be
// written, else the system's temporary folder; one sub-folder per process, removed at exit.
const std::string& Scratch();
// Empties the scratch folder, so no input sees what an earlier one left behind.
void ResetScratch();
// Scratch() + "/" + name.
std::string At(const std::string& name);

std::string WriteFile(const std::string& name, std::string_view bytes);
std::string WriteFile(const std::string& name, const uint8_t* data, size_t size);
// A disc image whose first 32 sectors (which the reader never looks at) are zeros and whose bytes from
// the volume descriptor on are the input.
std::string WriteImage(const std::string& name, const uint8_t* data, size_t size);
std::string ReadFile(const std::string& path);
// Bytes of every file below path (0 when there is none).
uint64_t TreeBytes(const std::string& path);
// Files and folders below path.
uint64_t TreeEntries(const std::string& path);

// A value as an INI file saves it: each line break becomes a blank.
std::string AsSaved(std::string value);

// Installs a message box that answers with the safe button and shows nothing.
void QuietMessageBoxes();
// Moves the process into a network of its own with only a loopback interface, so nothing a fuzzed
// input names can reach another program; false when the system does not allow it.
bool IsolateNetwork();

[[noreturn]] void Fail(const char* file, int line, const char* what, const std::string& detail);

// Runs one step of a target; a refusal (EZevroError, with the drive's and the FTP client's errors)
// ends the step, and the target goes on with the next.
template <class F>
void Step(F&& step) {
  try {
    step();
  } catch (const EZevroError&) {}
}

}  // namespace fuzz

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::fuzz::Fail(__FILE__, __LINE__, #cond, std::string()))
#define FUZZ_CHECK_MSG(cond, detail) ((cond) ? (void)0 : ::fuzz::Fail(__FILE__, __LINE__, #cond, (detail)))

// The entry points every target defines; the stand-alone runner and libFuzzer call them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
