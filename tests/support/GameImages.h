#pragma once
// Game folders and the images our builder makes of them, for the window tests.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/XDFSMakerUnit.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/XbeFixture.h"

// A game folder at `folder`: a default.xbe titled `title`, files of 0, 5000 and 6144 bytes and one of
// `bigSize` bytes, a sub-folder with two files and an empty folder. Contents depend on the folder's
// name, so two games never match.
inline std::string MakeGameFolder(const std::string& folder, const std::u16string& title,
                                  size_t bigSize = 300000) {
  namespace fs = std::filesystem;
  fs::create_directories(folder + "/media/empty");
  const std::string seed = fs::path(folder).filename().string();
  WriteWholeFile(folder + "/default.xbe", MakeTestXbe({title, 0x180 + 0x0C + 80 + 0x40}));
  WriteWholeFile(folder + "/empty.txt", "");
  WriteWholeFile(folder + "/odd.bin", Pattern(seed + "odd", 5000));
  WriteWholeFile(folder + "/even.bin", Pattern(seed + "even", 6144));
  WriteWholeFile(folder + "/big.bin", Pattern(seed + "big", bigSize));
  WriteWholeFile(folder + "/media/a.xmv", Pattern(seed + "a", 70000));
  WriteWholeFile(folder + "/media/b.wav", Pattern(seed + "b", 1));
  return folder;
}

// The image of `folder`, written to `image` by the builder.
inline std::string BuildImageOf(const std::string& folder, const std::string& image) {
  TXBOX_FILESYSTEM builder;
  builder.SetSource(folder);
  builder.SetImageFile(image);
  const work::TWorkOutcome outcome = builder.CreateImage(image, folder, false);
  if (!outcome.IsFinished()) throw std::runtime_error("image not built: " + outcome.Message);
  return image;
}
