/*
 * Checks that pictures are decoded, encoded and resized by way of Qt, with the file extension
 * choosing the codec. A small Qt image with known pixels is turned into a picture, encoded to
 * bytes, decoded again and compared as a Qt image. Other cases feed in damaged, mislabelled or
 * oversized data and compare the error text, which has to name the file when decoding fails.
 */
#include "picture/Picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <set>

#include "picture/PictureQt.h"
#include "platform/Errors.h"
#include "support/PictureTestHelpers.h"
#include "support/TempDir.h"

using zt::picture::FindPictureFormat;
using zt::picture::FromQImage;
using zt::picture::PictureFormats;
using zt::picture::ToQImage;
using zt::picture::TPicture;

namespace {

// The four pixels differ, so a swapped row, column or colour channel changes at least one of them.
QImage Quadrants() {
  QImage image(2, 2, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(1, 0, qRgb(0, 255, 0));
  image.setPixel(0, 1, qRgb(0, 0, 255));
  image.setPixel(1, 1, qRgb(255, 255, 255));
  return image;
}

// Encodes with Qt directly, past the layer under test, so a test can have bytes the layer does not
// write itself, such as ICO. A quality of -1 leaves the choice to Qt.
std::string QtEncode(const QImage& image, const char* format, int quality = -1) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  // A fatal ASSERT cannot be used here, because it returns without a value and this function
  // returns a string.
  EXPECT_TRUE(writer.write(image)) << format;
  return data.toStdString();
}

}  // namespace

// A missing image plugin must fail here rather than silently drop a format.
TEST(PictureFormats, QtHasEveryCodecTheLayerNames) {
  // Qt finds many of its codecs as plugins at run time, so the sets are asked for here instead of
  // being assumed from the build.
  std::set<std::string> readable, writable;
  for (const QByteArray& f : QImageReader::supportedImageFormats()) readable.insert(f.toStdString());
  for (const QByteArray& f : QImageWriter::supportedImageFormats()) writable.insert(f.toStdString());
  for (const char* f : {"png", "jpeg", "tiff", "bmp", "gif", "ico"}) EXPECT_TRUE(readable.count(f)) << f;
  for (const char* f : {"png", "jpeg", "tiff", "bmp"}) EXPECT_TRUE(writable.count(f)) << f;

  std::set<std::string> ours;
  for (const auto& format : PictureFormats()) ours.insert(format.Extension);
  // The sets must be equal, so a format added to the layer has to be added here too.
  EXPECT_EQ(ours, (std::set<std::string>{"png", "jpg", "jpeg", "tif", "tiff", "bmp", "gif", "ico"}));
  ASSERT_NE(FindPictureFormat(".JPEG"), nullptr);
  // The lookup ignores case and takes the extension with or without its dot.
  EXPECT_TRUE(FindPictureFormat("Tif")->CanWrite);
  EXPECT_FALSE(FindPictureFormat("gif")->CanWrite);
  EXPECT_EQ(FindPictureFormat(".tga"), nullptr);
}

// Every writable format round-trips through the layer, whatever the case of the extension.
TEST(PictureCodec, WritableFormatsRoundTripByExtension) {
  const TPicture source = FromQImage(Quadrants());
  for (const char* ext : {"png", ".PNG", "jpg", ".Jpeg", "tif", ".TIFF", "bmp", ".BMP"}) {
    SCOPED_TRACE(ext);
    const std::string bytes = source.Encode(ext);
    ASSERT_FALSE(bytes.empty());
    const TPicture back = TPicture::Decode(bytes, ext, "x");
    // Only the size is compared here, because JPEG is lossy and may change the pixels.
    EXPECT_EQ(back.Width(), 2);
    EXPECT_EQ(back.Height(), 2);
  }
  // Lossless ones keep the pixels exactly.
  for (const char* ext : {"png", "tiff", "bmp"}) {
    const QImage back = ToQImage(TPicture::Decode(source.Encode(ext), ext, "x"));
    EXPECT_EQ(back.pixel(1, 0), qRgb(0, 255, 0)) << ext;
    EXPECT_EQ(back.pixel(0, 1), qRgb(0, 0, 255)) << ext;
  }
}

TEST(PictureCodec, ReadOnlyFormatsDecodeButDoNotEncode) {
  const TPicture gif = TPicture::Decode(kOnePixelGif, ".GIF", "dot.gif");
  EXPECT_EQ(gif.Width(), 1);
  // The layer refuses to write ICO, so the sample comes straight from Qt.
  const TPicture ico = TPicture::Decode(QtEncode(Quadrants(), "ico"), ".ico", "q.ico");
  EXPECT_EQ(ico.Width(), 2);

  for (const char* ext : {".gif", ".ico", ".tga", ""})
    EXPECT_EQ(ErrorOf([&] { (void)gif.Encode(ext); }).find("Graphic files of "), 0u) << ext;
  // The message shows the extension with a dot even when it was passed without one.
  EXPECT_EQ(ErrorOf([&] { (void)gif.Encode("ico"); }),
            "Graphic files of .ico format are not supported or not registered");
}

// An unknown extension and damaged data both name the file.
TEST(PictureCodec, RefusalsNameTheFile) {
  const std::string png = FromQImage(Quadrants()).EncodePng();
  struct Case {
    // The name passed to Decode ends in .tga in every case, while ext varies. The message
    // therefore proves that the format comes from the ext argument and not from the name.
    std::string bytes, ext, expect;
  } cases[] = {
      {png, ".tga", "\"/p/a.tga\" Graphic files of .tga format are not supported or not registered"},
      {png, ".pcx", "\"/p/a.tga\" Graphic files of .pcx format"},
      {png, "", "\"/p/a.tga\" Graphic files of (no extension) format"},
      {png.substr(0, png.size() / 2), ".png", "\"/p/a.tga\" cannot be read as a picture"},
      {"not a picture at all", ".jpg", "\"/p/a.tga\" cannot be read as a picture"},
      {std::string(), ".bmp", "\"/p/a.tga\" cannot be read as a picture"},
      // Decided by the extension: PNG bytes under a JPEG name are damaged JPEG data.
      {png, ".jpg", "\"/p/a.tga\" cannot be read as a picture"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf([&] { (void)TPicture::Decode(c.bytes, c.ext, "/p/a.tga"); });
    // rfind with position 0 can match only at the start, so this is a prefix test; an empty error,
    // meaning that nothing was thrown, fails it.
    EXPECT_EQ(error.rfind(c.expect, 0), 0u) << c.ext << ": " << error;
  }
}

TEST(PictureCodec, LoadFromFileReadsByItsExtension) {
  TTempDir dir;
  dir.Write("pic.Jpg", FromQImage(Quadrants()).Encode("jpg"));
  EXPECT_EQ(TPicture::LoadFromFile(dir / "pic.Jpg").Height(), 2);
  // The only dot is in the folder's name, and it must not be taken for the start of an extension.
  dir.Write("dotted.folder/noext", FromQImage(Quadrants()).EncodePng());
  EXPECT_NE(ErrorOf([&] { TPicture::LoadFromFile(dir / "dotted.folder/noext"); }).find("(no extension)"),
            std::string::npos);
  EXPECT_NE(ErrorOf([&] { TPicture::LoadFromFile(dir / "missing.png"); }).find("missing.png"),
            std::string::npos);
}

// Large photos pass Qt's default limit; a header claiming a gigantic picture is refused.
TEST(PictureCodec, AllocationLimitIsRaisedButBounded) {
  // 5900 x 5900 at 32 bits is 139 MB of pixels; fast PNG settings keep the test short.
  QImage big(5900, 5900, QImage::Format_ARGB32);
  big.fill(qRgba(10, 20, 30, 200));
  const TPicture decoded = TPicture::Decode(QtEncode(big, "png", 90), "png", "big.png");
  EXPECT_EQ(decoded.Width(), 5900);

  std::string png = FromQImage(Quadrants()).EncodePng();
  // A PNG starts with an 8-byte signature and a 4-byte chunk length, so the type of the first
  // chunk stands at offset 12. Width and height follow at 16 as two big-endian 32-bit numbers.
  ASSERT_EQ(png.substr(12, 4), "IHDR");
  png.replace(16, 8, BE32(60000) + BE32(60000));
  // The checksum covers the 4-byte type and the 13 data bytes, 17 in all from offset 12, and is
  // stored at 29. Without a new one the picture could be refused for the bad checksum and the size
  // limit would go untested.
  png.replace(29, 4, BE32(Crc32(png.substr(12, 17))));
  EXPECT_EQ(ErrorOf([&] {
              (void)TPicture::Decode(png, "png", "huge.png");
            }).rfind("\"huge.png\" cannot be read", 0),
            0u);
}

TEST(PictureResize, NearestNeighbourKeepsSourceColours) {
  const TPicture source = FromQImage(Quadrants());
  const QImage up = ToQImage(source.ResizedNearest(4, 6));
  ASSERT_EQ(up.width(), 4);
  ASSERT_EQ(up.height(), 6);
  // Each source pixel becomes a block 2 wide and 3 high: target (3, 4) comes from source (3 / 2, 4
  // / 3) = (1, 1), which is white.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(up.pixel(x, y), Quadrants().pixel(x / 2, y / 3)) << x << "," << y;

  const QImage down = ToQImage(source.ResizedNearest(1, 1));
  const std::set<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
  // Which of the four pixels survives is left open; what counts is that the colour is not a blend.
  EXPECT_TRUE(colours.count(down.pixel(0, 0)));

  EXPECT_NE(ErrorOf([&] { (void)source.ResizedNearest(0, 5); }), "");
  EXPECT_NE(ErrorOf([&] { (void)source.ResizedNearest(3, -1); }), "");
  // 2000000 x 2000000 is 4 * 10^12 pixels, more than a 32-bit count can hold, so the size has to
  // be refused with an error.
  EXPECT_EQ(ErrorOf([&] { (void)source.ResizedNearest(2000000, 2000000); }),
            "A picture cannot be resized to 2000000 x 2000000");
  // The source stays as it was.
  EXPECT_EQ(source.Width(), 2);
}
