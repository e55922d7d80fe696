// Folder -> image -> the image reader -> extracted folder, byte for byte, over a table of tree
// shapes; each image also passes the link-following checker.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/uISOExtract.h"
#include "support/BuildHelpers.h"
#include "support/ImageChecker.h"

namespace fs = std::filesystem;

namespace {

// For i below 9000 the number has four digits, so names made with one length differ and sort in
// the order of i. LongName(3, 10) gives "n1003" and five times "d". The length must be at least
// that of the numbered part, or the unsigned subtraction wraps.
std::string LongName(int i, size_t length) {
  std::string s = "n" + std::to_string(1000 + i);
  return s + std::string(length - s.size(), static_cast<char>('a' + i % 26));
}

// A named tree: make fills "src" below the scratch folder, which is where the test builds from.
struct Shape {
  const char* name;
  std::function<void(const TTempDir&)> make;
};

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"empty root", [](const TTempDir& t) { MakeFolder(t / "src"); }},
      {"name order",
       [](const TTempDir& t) {
         for (const char* n : {"a", "abc", "ABCD", "_x", "a_", "Zz", "z.y.txt", "caf\xC3\xA9", "x y"})
           t.Write(std::string("src/") + n, Pattern(n, 100));
       }},
      {"empty files and folders",
       [](const TTempDir& t) {
         t.Write("src/empty", "");
         MakeFolder(t / "src/nothing");
         MakeFolder(t / "src/outer/inner");
         t.Write("src/sub/zero", "");
         t.Write("src/sub/one", "1");
       }},
      {"sector sizes",
       [](const TTempDir& t) {
         // Sizes on, just below and just above the 2048-byte sector and 64 KiB, where rounding up
         // to whole sectors can go wrong.
         for (size_t n : {1, 2047, 2048, 4096, 5000, 65535, 65536, 65537, 200000})
           t.Write("src/f" + std::to_string(n), Pattern(std::to_string(n), n));
       }},
      {"table of several sectors",
       [](const TTempDir& t) {
         // An entry takes 14 bytes plus the name, padded to a multiple of 4: 116 bytes here, so 30
         // entries come to 3480 bytes, more than one sector.
         for (int i = 0; i < 30; ++i)
           t.Write("src/" + LongName(i, 100), Pattern(std::to_string(i), 3000 + i));
       }},
      {"table over 64 KiB",
       [](const TTempDir& t) {
         // Each entry takes 272 bytes and may not cross a sector, so 7 fit in one. 240 entries
         // need 35 sectors, 71680 bytes, though the entries alone come to 65280.
         for (int i = 0; i < 240; ++i)
           t.Write("src/big/" + LongName(i, 255), i % 10 ? "" : Pattern("x", 777 * i));
         t.Write("src/after", "after the big folder");
       }},
      {"deep tree",
       [](const TTempDir& t) {
         t.Write("src/a/b/c/d/e/f/g/leaf", Pattern("leaf", 9000));
         t.Write("src/a/b/side", "side");
         t.Write("src/a/z/other", Pattern("other", 2048));
       }},
  };
  return shapes;
}

}  // namespace

TEST(RoundTrip, TreeShapesComeBackByteForByte) {
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.name);
    TTempDir tmp;
    shape.make(tmp);
    TRecordingBuilder r;
    ASSERT_TRUE(Finished(r.Build(tmp / "src", tmp / "out.iso")));

    const TCheckedImage checked = CheckImage(tmp / "out.iso");
    for (const auto& p : checked.Problems) ADD_FAILURE() << p;

    TxISO iso;
    iso.Open(tmp / "out.iso");
    ASSERT_TRUE(iso.Valid);
    MakeFolder(tmp / "back");
    iso.ExtractFolder(0, tmp / "back");
    EXPECT_EQ(TreeOf(tmp / "back"), TreeOf(tmp / "src"));
    uint64_t bytes = 0;
    for (const auto& [path, data] : TreeOf(tmp / "src")) bytes += data.size();
    // Both totals count file data only, not tables or the padding of sectors.
    EXPECT_EQ(static_cast<uint64_t>(iso.TotalSize), bytes);
    EXPECT_EQ(r.B.TotalSize, bytes);
  }
}

TEST(RoundTrip, SameTreeGivesTheSameBytes) {
  TTempDir tmp;
  // Taken by position: index 3 is "sector sizes", so a shape put in before it changes what this
  // test builds.
  Shapes()[3].make(tmp);
  TRecordingBuilder a, b;
  ASSERT_TRUE(Finished(a.Build(tmp / "src", tmp / "a.iso")));
  ASSERT_TRUE(Finished(b.Build(tmp / "src", tmp / "b.iso")));
  EXPECT_EQ(ReadWholeFile(tmp / "a.iso"), ReadWholeFile(tmp / "b.iso"));
}
