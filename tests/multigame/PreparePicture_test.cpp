#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <stdexcept>

#include "multigame/uMultigame.h"
#include "picture/PictureQt.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"
#include "support/PictureTestHelpers.h"
#include "support/TempDir.h"

using uMultigame::kPictureTargetSize;
using uMultigame::TGame;
using zt::picture::FromQImage;
using zt::picture::ToQImage;
using zt::picture::TPicture;

namespace fs = std::filesystem;

namespace {

QImage Noise(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, rng() | 0xFF000000u);
  return image;
}

QImage Solid(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(20, 200, 90));
  return image;
}

// A valid PNG of a small solid picture, padded with a private chunk to exactly `size` bytes,
// so each size threshold can be met to the byte.
std::string PaddedPng(int w, int h, size_t size) {
  const std::string png = FromQImage(Solid(w, h)).EncodePng();
  const size_t overhead = png.size() + 12;
  EXPECT_GE(size, overhead);
  const std::string body = "paDd" + std::string(size - overhead, 'p');
  const std::string chunk = BE32(static_cast<uint32_t>(body.size() - 4)) + body + BE32(Crc32(body));
  return png.substr(0, png.size() - 12) + chunk + png.substr(png.size() - 12);
}

size_t FilesIn(const std::string& dir) {
  if (!fs::exists(dir)) return 0;
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

// With an encoder whose output grows with the pixel count, every pass can be watched: which
// stage comes first, the side lengths per pass, and the stop after the last divisor.
TEST(ShrinkPicture, PassesPerStartingStage) {
  struct Case {
    size_t encoded;
    size_t bytesPerPixel;
    std::vector<int> widths;
    bool refused;
  } cases[] = {
      {323584, 20, {180, 175, 167, 150}, false},
      {400000, 24, {180, 175, 167, 150, 80}, false},  // stage 1 runs out, stage 2 follows
      {647167, 1, {180}, false},
      {647168, 1, {80}, false},
      {647168, 100, {80, 75, 67}, false},
      {1294335, 1, {80}, false},
      {1294336, 1, {30}, false},
      {1294336, 1000, {30, 25, 17}, false},
      {1294336, 2000, {30, 25, 17}, true},
      {500000, 2000, {180, 175, 167, 150, 80, 75, 67, 50, 30, 25, 17}, true},
  };
  const TPicture full = FromQImage(Solid(200, 120));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.encoded) + " x" + std::to_string(c.bytesPerPixel));
    std::vector<int> widths, heights;
    auto encode = [&](const TPicture& p) {
      widths.push_back(p.Width());
      heights.push_back(p.Height());
      return std::string(static_cast<size_t>(p.Width()) * p.Height() * c.bytesPerPixel, 'x');
    };
    std::string png;
    const std::string error =
        ErrorOf([&] { png = uMultigame::ShrinkPicture(full, c.encoded, encode, "/p/big.png"); });
    EXPECT_EQ(widths, c.widths);
    if (c.refused) {
      EXPECT_EQ(error, "\"/p/big.png\" is too large for a menu picture, even at 1/12 of its size");
    } else {
      EXPECT_EQ(error, "");
      EXPECT_LT(png.size(), kPictureTargetSize);
      EXPECT_EQ(png.size(), static_cast<size_t>(widths.back()) * heights.back() * c.bytesPerPixel);
    }
  }
  // Heights follow the same shares: 120 -> 108, 105, 100, 90 | 48, 45, 40, 30 | 18, 15, 10.
  std::vector<int> heights;
  auto huge = [&](const TPicture& p) {
    heights.push_back(p.Height());
    return std::string(kPictureTargetSize, 'x');
  };
  EXPECT_NE(ErrorOf([&] { uMultigame::ShrinkPicture(full, kPictureTargetSize, huge, "f"); }), "");
  EXPECT_EQ(heights, (std::vector<int>{108, 105, 100, 90, 48, 45, 40, 30, 18, 15, 10}));
  EXPECT_THROW(uMultigame::ShrinkPicture(full, kPictureTargetSize - 1, huge, "f"), std::invalid_argument);
}

// Exact byte thresholds, with padded PNGs of a 40 x 20 picture.
TEST(PreparePicture, ThresholdsToTheByte) {
  struct Case {
    const char* name;
    size_t size;
    enum { Unchanged, Copied, Shrunk } outcome;
    int width, height;
  } cases[] = {
      {"a.PNG", 300000, Case::Unchanged, 40, 20}, {"b.png", 322560, Case::Unchanged, 40, 20},
      {"c.png", 322561, Case::Copied, 40, 20},    {"d.Png", 323583, Case::Copied, 40, 20},
      {"e.png", 323584, Case::Shrunk, 36, 18},    {"f.png", 647167, Case::Shrunk, 36, 18},
      {"g.png", 647168, Case::Shrunk, 16, 8},     {"h.png", 1294335, Case::Shrunk, 16, 8},
      {"i.png", 1294336, Case::Shrunk, 6, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const AppPaths paths = AppPaths::ForTest(dir.Path());
    const std::string bytes = PaddedPng(40, 20, c.size);
    ASSERT_EQ(bytes.size(), c.size);
    const std::string source = dir.Write(std::string("pics/") + c.name, bytes);
    TGame game;
    game.Picture = source;
    game.PreparePicture(paths);
    if (c.outcome == Case::Unchanged) {
      EXPECT_EQ(game.Picture, source);
      EXPECT_EQ(FilesIn(paths.TmpDir()), 0u);
      continue;
    }
    EXPECT_EQ(game.Picture, paths.TmpDir() + "/" + fs::path(c.name).stem().string() + ".png");
    const std::string out = ReadWholeFile(game.Picture);
    if (c.outcome == Case::Copied) {
      EXPECT_EQ(out, bytes);
    }
    if (c.outcome == Case::Shrunk) {
      EXPECT_LT(out.size(), kPictureTargetSize);
    }
    const TPicture result = TPicture::Decode(out, "png", game.Picture);
    EXPECT_EQ(result.Width(), c.width);
    EXPECT_EQ(result.Height(), c.height);
    EXPECT_EQ(ReadWholeFile(source), bytes);  // the source is never changed
  }
}

// Noise pictures whose real PNG encodings start in each stage; the result is the first side
// length of its stage whose encoding is small enough.
TEST(PreparePicture, NoisePicturesReachTheExpectedStage) {
  struct Case {
    int side;
    std::vector<int> stageSides;
  } cases[] = {
      {400, {360, 350, 334, 300}},  // about 480 KB: stage 1
      {520, {208, 195, 174, 130}},  // about 810 KB: stage 2
      {700, {105, 88, 59}},         // about 1.47 MB: stage 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    TTempDir dir;
    const AppPaths paths = AppPaths::ForTest(dir.Path());
    const QImage noise = Noise(c.side, c.side, static_cast<unsigned>(c.side));
    const std::string source = dir.Write("noise.png", FromQImage(noise).EncodePng());
    TGame game;
    game.Picture = source;
    game.PreparePicture(paths);
    const std::string out = ReadWholeFile(game.Picture);
    EXPECT_LT(out.size(), kPictureTargetSize);
    const int side = TPicture::Decode(out, "png", "out").Width();
    const auto at = std::find(c.stageSides.begin(), c.stageSides.end(), side);
    ASSERT_NE(at, c.stageSides.end()) << side;
    if (at != c.stageSides.begin()) {
      const int previous = *(at - 1);
      EXPECT_GE(FromQImage(noise).ResizedNearest(previous, previous).EncodePng().size(), kPictureTargetSize);
    }
  }
}

// Anything but PNG is converted even when small, and keeps its size when the PNG fits.
TEST(PreparePicture, OtherFormatsBecomePngWithoutResizing) {
  TTempDir dir;
  const AppPaths paths = AppPaths::ForTest(dir.Path());
  const TPicture noise = FromQImage(Noise(250, 150, 7));
  for (const char* name : {"Cover.JPG", "cover.bmp", "c.tiff"}) {
    SCOPED_TRACE(name);
    const std::string ext = fs::path(name).extension().string();
    const std::string source = dir.Write(std::string("in/") + name, noise.Encode(ext));
    TGame game;
    game.Picture = source;
    game.PreparePicture(paths);
    EXPECT_EQ(game.Picture, paths.TmpDir() + "/" + fs::path(name).stem().string() + ".png");
    const TPicture out = TPicture::LoadFromFile(game.Picture);
    EXPECT_EQ(out.Width(), 250);
    EXPECT_EQ(out.Height(), 150);
    EXPECT_EQ(ToQImage(out).pixel(3, 4), ToQImage(TPicture::LoadFromFile(source)).pixel(3, 4));
  }
}

// A file named ".png" is a PNG by the picture layer's extension rule (the whole name is the
// extension), as the picture layer itself reads it.
TEST(PreparePicture, APictureNamedOnlyByItsExtension) {
  TTempDir dir;
  const AppPaths paths = AppPaths::ForTest(dir.Path());
  const std::string small = dir.Write("a/.png", PaddedPng(40, 20, 1000));
  TGame kept;
  kept.Picture = small;
  kept.PreparePicture(paths);
  EXPECT_EQ(kept.Picture, small);

  const std::string jpg = dir.Write("b/.JPG", FromQImage(Noise(30, 20, 3)).Encode("jpg"));
  TGame converted;
  converted.Picture = jpg;
  converted.PreparePicture(paths);
  EXPECT_EQ(converted.Picture, paths.TmpDir() + "/.png");
  EXPECT_EQ(TPicture::LoadFromFile(converted.Picture).Width(), 30);
}

// A picture that cannot be prepared leaves the game as it was and no file behind.
TEST(PreparePicture, FailuresLeaveTheGameUnchanged) {
  TTempDir dir;
  const AppPaths paths = AppPaths::ForTest(dir.Path());
  const std::string damaged = dir.Write("in/damaged.jpg", "\xFF\xD8\xFF garbage");
  const std::string tga = dir.Write("in/pic.tga", std::string(100, '\0'));
  const std::string bigPng = dir.Write("in/big.png", PaddedPng(40, 20, 400000));
  struct Case {
    std::string picture, expectStart;
  } cases[] = {
      {damaged, "\"" + damaged + "\" cannot be read as a picture"},
      {tga, "\"" + tga + "\" Graphic files of .tga format are not supported or not registered"},
      {dir / "in/missing.png", "Cannot open file \"" + dir / "in/missing.png" + "\""},
  };
  for (const Case& c : cases) {
    TGame game;
    game.Picture = c.picture;
    const std::string error = ErrorOf([&] { game.PreparePicture(paths); });
    EXPECT_EQ(error.rfind(c.expectStart, 0), 0u) << error;
    EXPECT_EQ(game.Picture, c.picture);
  }
  EXPECT_EQ(FilesIn(paths.TmpDir()), 0u);

  // The temporary file cannot be written: "tmp" is a file here.
  dir.Write("tmp", "not a folder");
  TGame game;
  game.Picture = bigPng;
  EXPECT_NE(ErrorOf([&] { game.PreparePicture(paths); }), "");
  EXPECT_EQ(game.Picture, bigPng);
}
