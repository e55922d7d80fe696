#pragma once
// Shared pieces of the builder tests: a fixed clock, a recorder of progress calls, tree makers.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/XDFSMakerUnit.h"
#include "support/RecordingDisplay.h"
#include "support/TempDir.h"
#include "support/WorkOutcome.h"
#include "support/XbeFixture.h"

inline constexpr uint64_t kFixedFileTime = 0x01DB2F0A12345678ull;

struct TProgressCall {
  std::string FileName;
  uint64_t TotalSize, FileSize, FilePos, BytesWritten;
};

// A builder with the fixed clock that records every progress call; `hook` runs after each record
// and may press Abort (Display.Abort = true).
struct TRecordingBuilder {
  TXBOX_FILESYSTEM B;
  TRecordingDisplay Display;
  std::vector<TProgressCall> Calls;
  std::function<void(TRecordingBuilder&)> Hook;

  TRecordingBuilder() {
    B.FileTimeNow = [] { return kFixedFileTime; };
    Display.OnProgress = [this](TRecordingDisplay& d) {
      const TRecordedProgress& p = d.Calls.back();
      Calls.push_back({p.FileName, uint64_t(p.TotalSize), uint64_t(p.FileSize), uint64_t(p.FileDone),
                       uint64_t(p.TotalDone)});
      if (Hook) Hook(*this);
    };
  }

  work::TWorkOutcome Create(const std::string& image, const std::string& source, bool fromFtp) {
    return B.CreateImage(image, source, fromFtp, Display);
  }
  work::TWorkOutcome Build(const std::string& source, const std::string& image) {
    B.SetSource(source);
    B.SetImageFile(image);
    return Create(image, source, false);
  }
};

// A file of `size` bytes whose content depends on its name and position, so that misplaced data
// shows in a comparison.
inline std::string Pattern(const std::string& seed, size_t size) {
  std::string s(size, '\0');
  uint32_t x = 2166136261u;
  for (char c : seed) x = (x ^ static_cast<uint8_t>(c)) * 16777619u;
  for (size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = static_cast<char>(x);
  }
  return s;
}

inline void MakeFolder(const std::string& path) {
  std::filesystem::create_directories(path);
}

inline void MakeSparse(const std::string& path, uint64_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).close();
  std::filesystem::resize_file(path, size);
}

// A minimal game executable: "XBEH", base 0x10000, the certificate at file offset 0x180 holding
// the title in UTF-16LE.
inline std::string MakeXbe(const std::u16string& title) {
  return MakeTestXbe({title, 0x180 + 0x0C + 80 + 0x40});
}

// Every file and folder below `root` (dot-names left out, as the builder does), as relative path ->
// content, folders with a trailing "/".
inline std::map<std::string, std::string> TreeOf(const std::string& root) {
  std::map<std::string, std::string> out;
  namespace fs = std::filesystem;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (name[0] == '.') {
      it.disable_recursion_pending();
      continue;
    }
    const std::string rel = fs::relative(it->path(), root).string();
    if (it->is_directory())
      out[rel + "/"] = "";
    else
      out[rel] = ReadWholeFile(it->path().string());
  }
  return out;
}

// A small image built by our builder from a folder with two files (5000 and 3000 bytes) and a
// sub-folder; returns its path.
inline std::string BuildSmallImage(const TTempDir& dir, const std::string& name) {
  std::string source = dir / (name + "-src");
  dir.Write(name + "-src/a.bin", std::string(5000, 'a'));
  dir.Write(name + "-src/sub/b.bin", std::string(3000, 'b'));
  std::string image = dir / (name + ".iso");
  TXBOX_FILESYSTEM builder;
  builder.SetSource(source);
  builder.SetImageFile(image);
  if (!builder.CreateImage(image, source, false).IsFinished()) throw std::runtime_error("image not built: " + image);
  return image;
}
