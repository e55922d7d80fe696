/*
 * Keeps a small world for fuzzed job files: a game folder, two copies of a disc image and an empty
 * folder, all inside the scratch folder. PrepareSandbox comes first; it builds the image once,
 * keeps it in memory and enters the folder, so relative paths resolve there. SandboxJobFile then
 * restores that state for each input, writes the job and turns away those whose values point
 * elsewhere.
 */
#include "fuzz/Sandbox.h"

#include <unistd.h>

#include <filesystem>

#include "core/XDFSMakerUnit.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// A minimal game executable: "XBEH", base 0x10000, the certificate at file offset 0x180 and the title.
std::string GameXbe() {
  std::string b(0x400, '\0');
  const auto put32 = [&](size_t at, uint32_t v) {
    // Little-endian: 0x10180 is stored as 80 01 01 00.
    for (int i = 0; i < 4; ++i) b[at + i] = char(uint8_t(v >> (8 * i)));
  };
  b.replace(0, 4, "XBEH");
  put32(0x104, 0x10000);
  put32(0x108, 0x400);
  // A memory address, not a file offset: 0x10180 minus the base 0x10000 is 0x180.
  put32(0x118, 0x10180);
  const std::string title = "Sandbox Game";
  // The title is UTF-16, so each character takes two bytes and the high one stays zero.
  for (size_t i = 0; i < title.size(); ++i) b[0x180 + 0x0C + 2 * i] = title[i];
  return b;
}

void LayOutGame(const std::string& dir) {
  fs::create_directories(dir + "/media");
  // WriteFile puts the scratch folder in front of its name, so the full path is made relative
  // first.
  WriteFile(fs::relative(dir + "/default.xbe", Scratch()).string(), GameXbe());
  WriteFile(fs::relative(dir + "/media/data.bin", Scratch()).string(), std::string(3000, 'd'));
}

std::string BuildImage() {
  ResetScratch();
  LayOutGame(At("game"));
  TXBOX_FILESYSTEM builder;
  // A fixed clock keeps time stamps from changing the image between runs.
  builder.FileTimeNow = [] { return uint64_t(0x01DB000000000000ull); };
  const std::string image = At("built.iso");
  builder.SetSource(At("game"));
  builder.CreateImage(image, At("game"), false);
  std::string bytes = ReadFile(image);
  // The builder's tail of zeros carries nothing a reader looks at.
  while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  // Rounds up to whole sectors: 5000 bytes give (5000 + 2047) / 2048 = 3 sectors, 6144 bytes.
  bytes.resize((bytes.size() + 2047) / 2048 * 2048, '\0');
  ResetScratch();
  return bytes;
}

std::string& Image() {
  static std::string bytes;
  return bytes;
}

}  // namespace

void PrepareSandbox() {
  QuietMessageBoxes();
  if (Image().empty()) Image() = BuildImage();
  if (::chdir(Scratch().c_str()) != 0)
    Fail(__FILE__, __LINE__, "the scratch folder can be entered", Scratch());
}

void ResetSandbox() {
  ResetScratch();
  LayOutGame(At("game"));
  WriteFile("a.iso", Image());
  WriteFile("b.iso", Image());
  fs::create_directories(At("empty"));
}

const std::string& SandboxImage() {
  return Image();
}

// Checks the text of each value, whatever its key. Absolute paths and ".." components are refused,
// while a name like "a..b" passes because whole components are compared.
bool StaysInSandbox(const std::string& path) {
  const TIniFile ini(path);
  for (const std::string& section : ini.ReadSections())
    for (const std::string& key : ini.ReadSectionKeys(section)) {
      const std::string value = ini.ReadString(section, key, "");
      if (!value.empty() && value[0] == '/') return false;
      for (const auto& part : fs::path(value))
        if (part == "..") return false;
    }
  return true;
}

std::optional<std::string> SandboxJobFile(const std::string& name, const uint8_t* data, size_t size) {
  ResetSandbox();
  const std::string path = WriteFile(name, data, size);
  try {
    if (!StaysInSandbox(path)) return std::nullopt;
  } catch (const EZevroError&) {
    // A job the INI reader refuses gives the same empty result as one that points outside, so the
    // caller just skips the input.
    return std::nullopt;
  }
  return path;
}

}  // namespace fuzz
