#pragma once
// The small world the job-file targets run in: the process works inside the scratch folder, which
// holds a game folder, two images our builder wrote from it and an empty folder. A job file may name
// only what lies there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fuzz {

// Makes the builder's image once, then enters the scratch folder as the current folder; message boxes
// stay quiet.
void PrepareSandbox();
// Empties the scratch folder and lays the sandbox out again: "game/" (a "default.xbe" and a data
// file), "a.iso" and "b.iso" (images of "game/"), "empty/".
void ResetSandbox();
// The bytes of the builder's image of "game/".
const std::string& SandboxImage();

// False when a value of the INI file at path could reach outside the current folder (an absolute
// path or a ".." component); such inputs are not run.
bool StaysInSandbox(const std::string& path);

// A fresh sandbox with the input as the job file `name`: its path, or nothing when the input is not
// to be run (it names something outside, or is no INI file at all).
std::optional<std::string> SandboxJobFile(const std::string& name, const uint8_t* data, size_t size);

}  // namespace fuzz
