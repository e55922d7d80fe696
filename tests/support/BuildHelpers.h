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
#include "support/GameImages.h"
#include "support/RecordingDisplay.h"
#include "support/SourceTree.h"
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

inline void MakeFolder(const std::string& path) {
  std::filesystem::create_directories(path);
}

// A minimal game executable: "XBEH", base 0x10000, the certificate at file offset 0x180 holding
// the title in UTF-16LE.
inline std::string MakeXbe(const std::u16string& title) {
  return MakeTestXbe({title, 0x180 + 0x0C + 80 + 0x40});
}

// A small image built by our builder from a folder with two files (5000 and 3000 bytes) and a
// sub-folder; returns its path.
inline std::string BuildSmallImage(const TTempDir& dir, const std::string& name) {
  std::string source = dir / (name + "-src");
  dir.Write(name + "-src/a.bin", std::string(5000, 'a'));
  dir.Write(name + "-src/sub/b.bin", std::string(3000, 'b'));
  return BuildImageOf(source, dir / (name + ".iso"));
}
