// The image builder on local folders: pinned bytes, layout rules, progress, abort, and the faults
// it refuses before anything is written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/Errors.h"
#include "support/BuildHelpers.h"
#include "support/ImageChecker.h"

namespace fs = std::filesystem;

namespace {

// Overwrites two bytes in place, low byte first. The string must already reach past at + 1;
// nothing here grows it.
void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
// The big-endian twin of Put32: for i = 0 the shift is 24, so the highest byte lands first. ISO
// 9660 stores some numbers in both orders.
void Put32BE(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * (3 - i)));
}

// The whole expected image around a tree, written out field by field.
std::string ExpectedShell(uint32_t volumeSectors, uint32_t rootSize) {
  // The volume's sectors are followed by a zero tail of 1 MiB that the volume size does not count:
  // 33 sectors give 67584 + 1048576 = 1116160 bytes. Everything not set below must be zero in the
  // built image too.
  std::string s(size_t{volumeSectors} * 2048 + 1048576, '\0');
  const size_t pvd = 16 * 2048;
  s[pvd] = 1;
  s.replace(pvd + 1, 5, "CD001");
  s[pvd + 6] = 1;
  // The same sector count is stored twice, little-endian at 80 and big-endian at 84, so both
  // copies have to change together.
  Put32(s, pvd + 80, volumeSectors);
  Put32BE(s, pvd + 84, volumeSectors);
  // The explicit length 4 keeps the NUL bytes, at which a plain literal would be cut. Each group
  // is a 16-bit number in both byte orders: 1, 1 and then 0x0800, the sector size of 2048.
  s.replace(pvd + 120, 4, std::string("\x01\x00\x00\x01", 4));
  s.replace(pvd + 124, 4, std::string("\x01\x00\x00\x01", 4));
  s.replace(pvd + 128, 4, std::string("\x00\x08\x08\x00", 4));
  s.replace(pvd + 190, 512, std::string(512, ' '));
  s.replace(pvd + 702, 111, std::string(111, ' '));
  // Four date fields of 17 bytes each: sixteen "0" characters, then a zero byte left over from the
  // initial fill. The last one ends at 881, where the next field starts.
  for (size_t at : {813, 830, 847, 864}) s.replace(pvd + at, 16, std::string(16, '0'));
  s[pvd + 881] = 1;
  const size_t s17 = 17 * 2048;
  // Type 0xFF marks the end of the descriptor list in ISO 9660. The identifier differs from the
  // "CD001" of sector 16 and is pinned as it is.
  s[s17] = static_cast<char>(0xFF);
  s.replace(s17 + 1, 5, "ZEVRO");
  s[s17 + 6] = 1;
  const size_t d = 32 * 2048;
  s.replace(d, 20, "MICROSOFT*XBOX*MEDIA");
  // The root table is named at sector 33 even when rootSize is 0. The 64-bit file time follows as
  // two halves, low half first, so the comparison also relies on the builder stamping
  // kFixedFileTime.
  Put32(s, d + 20, 33);
  Put32(s, d + 24, rootSize);
  Put32(s, d + 28, static_cast<uint32_t>(kFixedFileTime));
  Put32(s, d + 32, static_cast<uint32_t>(kFixedFileTime >> 32));
  s.replace(d + 2028, 20, "MICROSOFT*XBOX*MEDIA");
  return s;
}

}  // namespace

// Without entries there is no root table: the volume ends after the descriptor in sector 32, which
// makes 33 sectors, and the root size is 0. With no file to copy, no progress is reported.
TEST(Builder, EmptySourceGivesDescriptorsAndTailOnly) {
  TTempDir tmp;
  MakeFolder(tmp / "src");
  TRecordingBuilder r;
  ASSERT_TRUE(Finished(r.Build(tmp / "src", tmp / "out.iso")));
  EXPECT_EQ(ReadWholeFile(tmp / "out.iso"), ExpectedShell(33, 0));
  EXPECT_TRUE(r.Calls.empty());
}

TEST(Builder, OneFileImageIsByteExact) {
  TTempDir tmp;
  tmp.Write("src/a.txt", "hello");
  TRecordingBuilder r;
  ASSERT_TRUE(Finished(r.Build(tmp / "src", tmp / "out.iso")));

  // Sector 33 holds the table and 34 the data, hence 35 sectors in all. The root size counts the
  // whole table sector and not the 19 bytes of its one entry.
  std::string want = ExpectedShell(35, 2048);
  const size_t table = 33 * 2048;
  // Unused table space is 0xFF, unlike the zero fill after file data. Both link offsets stay 0
  // because the entry has no neighbours.
  std::string entry(2048, static_cast<char>(0xFF));
  Put16(entry, 0, 0);
  Put16(entry, 2, 0);
  Put32(entry, 4, 34);
  Put32(entry, 8, 5);
  entry[12] = 0x20;
  entry[13] = 5;
  entry.replace(14, 5, "a.txt");
  want.replace(table, 2048, entry);
  // The other 2043 bytes of the data sector keep the shell's zeros, which is the fill the builder
  // has to write.
  want.replace(34 * 2048, 5, "hello");
  EXPECT_EQ(ReadWholeFile(tmp / "out.iso"), want);

  ASSERT_EQ(r.Calls.size(), 2u);  // the chunk, then the zero fill of its sector
  EXPECT_EQ(r.Calls[0].FileName, tmp / "src/a.txt");
  EXPECT_EQ(r.Calls[0].BytesWritten, 5u);
  // BytesWritten includes the fill and reaches the full sector, while FilePos and TotalSize keep
  // counting file bytes and stay at 5.
  EXPECT_EQ(r.Calls[1].BytesWritten, 2048u);
  EXPECT_EQ(r.Calls[1].FilePos, 5u);
  EXPECT_EQ(r.Calls[1].TotalSize, 5u);
}

TEST(Builder, TablesFollowNameOrderWhateverTheEnumeration) {
  // The files are created out of order, so the expected order has to come from the builder's
  // sorting. Names that start with a dot are left out, for a folder together with its content.
  TTempDir tmp;
  // Only a-z fold; "_" (0x5F) sorts after the letters; a prefix sorts first.
  for (const char* n : {"_x", "a_", "abcd", "abc", "B", "a", "z.y.txt"})
    tmp.Write(std::string("src/") + n, n);
  MakeFolder(tmp / "src/Dir");
  tmp.Write("src/Dir/inner", "i");
  tmp.Write("src/.hidden", "never");
  MakeFolder(tmp / "src/.dotdir");
  tmp.Write("src/.dotdir/x", "never");
  TRecordingBuilder r;
  ASSERT_TRUE(Finished(r.Build(tmp / "src", tmp / "out.iso")));
  const TCheckedImage img = CheckImage(tmp / "out.iso");
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(img.Problems.empty()) << img.Problems.front();
  EXPECT_EQ(img.Order.at(""),
            (std::vector<std::string>{"a", "abc", "abcd", "a_", "B", "Dir", "z.y.txt", "_x"}));
  EXPECT_EQ(img.Data(*img.Find("Dir/inner")), "i");
  EXPECT_EQ(img.Data(*img.Find("a_")), "a_");
}

TEST(Builder, LayoutOfEmptyThingsAndSubtreeOrder) {
  TTempDir tmp;
  tmp.Write("src/b0", "");
  tmp.Write("src/c", Pattern("c", 5000));
  MakeFolder(tmp / "src/empty");
  tmp.Write("src/sub/f", Pattern("f", 4096));
  tmp.Write("src/a", Pattern("a", 1));
  TRecordingBuilder r;
  ASSERT_TRUE(Finished(r.Build(tmp / "src", tmp / "out.iso")));
  const TCheckedImage img = CheckImage(tmp / "out.iso");
  // ASSERT rather than EXPECT, since the lookups below are dereferenced without a check and need a
  // sound image.
  ASSERT_TRUE(img.Problems.empty()) << img.Problems.front();
  // Root table at 33 (one sector); its files in name order; then the sub-folder's subtree.
  EXPECT_EQ(img.Find("a")->StartSector, 34u);
  EXPECT_EQ(img.Find("b0")->StartSector, 35u);  // an empty file takes the next free sector, and nothing
  EXPECT_EQ(img.Find("b0")->Size, 0u);
  // Same start as "b0", which used up no sector. 5000 bytes take three sectors, 35 to 37, so the
  // table of "sub" follows at 38.
  EXPECT_EQ(img.Find("c")->StartSector, 35u);
  // An empty folder gets no table; start 0 and size 0 mark it, and it takes no room between its
  // neighbours.
  EXPECT_EQ(img.Find("empty")->StartSector, 0u);
  EXPECT_EQ(img.Find("empty")->Size, 0u);
  EXPECT_EQ(img.Find("empty")->Attributes, 0x10);
  EXPECT_EQ(img.Find("sub")->StartSector, 38u);
  EXPECT_EQ(img.Find("sub")->Size, 2048u);
  EXPECT_EQ(img.Find("sub/f")->StartSector, 39u);
  // "sub/f" fills sectors 39 and 40 exactly, and the count is one more than the last sector used.
  EXPECT_EQ(img.VolumeSectors, 41u);
  EXPECT_EQ(img.Data(*img.Find("c")), Pattern("c", 5000));
  // Zero fill after a file's last sector.
  EXPECT_EQ(img.Bytes.substr(35 * 2048 + 5000, 6144 - 5000), std::string(6144 - 5000, '\0'));
}

TEST(Builder, LastEntryOpeningANewSectorIsLinkedThere) {
  TTempDir tmp;
  // 255-byte names: seven entries fill 1904 bytes, the eighth starts the second sector.
  for (char c = 'a'; c <= 'h'; ++c) tmp.Write("src/" + std::string(255, c), std::string(1, c));
  TRecordingBuilder r;
  ASSERT_TRUE(Finished(r.Build(tmp / "src", tmp / "out.iso")));
  const TCheckedImage img = CheckImage(tmp / "out.iso");
  ASSERT_TRUE(img.Problems.empty()) << img.Problems.front();
  EXPECT_EQ(img.RootSize, 4096u);
  const TCheckedEntry* seventh = img.Find(std::string(255, 'g'));
  // Links count in units of 4 bytes: 2048 / 4 = 512. The link has to point to where the eighth
  // entry really lies and not to 1904, where the seventh ends.
  EXPECT_EQ(seventh->RightOffset, 512u);
  EXPECT_EQ(img.Find(std::string(255, 'h'))->Offset, 2048u);
  EXPECT_EQ(img.Find(std::string(255, 'h'))->RightOffset, 0u);
  EXPECT_EQ(img.Find(std::string(255, 'a'))->StartSector, 35u);  // data after the whole table
}

TEST(Builder, TableOverSixtyFourKiBAndTheOffsetLimit) {
  TTempDir tmp;
  // The six-digit prefix keeps the names distinct, and the "x" padding brings each to exactly 255
  // bytes, so seven entries fill a sector.
  auto names = [](int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) {
      std::string s = std::to_string(100000 + i);
      v.push_back(s + std::string(255 - s.size(), 'x'));
    }
    return v;
  };
  for (const auto& n : names(240)) tmp.Write("big/" + n, "");
  TRecordingBuilder r;
  ASSERT_TRUE(Finished(r.Build(tmp / "big", tmp / "big.iso")));
  const TCheckedImage img = CheckImage(tmp / "big.iso");
  ASSERT_TRUE(img.Problems.empty()) << img.Problems.front();
  // 240 entries at 7 a sector need 35 sectors, or 71680 bytes. That is beyond what a 16-bit byte
  // offset could reach and works because links count 4-byte units.
  EXPECT_EQ(img.RootSize, 35u * 2048);  // 7 entries a sector
  EXPECT_EQ(img.Order.at("").size(), 240u);

  // 897 such entries start at or beyond 262,144 bytes: refused before the image is created.
  for (const auto& n : names(900)) tmp.Write("huge/" + n, "");
  TRecordingBuilder h;
  const work::TWorkOutcome huge = h.Build(tmp / "huge", tmp / "huge.iso");
  ASSERT_TRUE(Failed(huge)) << "a table beyond the 16-bit offsets was written";
  // The message has to name the folder whose table is too large, so that the user can find it.
  EXPECT_NE(huge.Message.find(tmp / "huge"), std::string::npos) << huge.Message;
  EXPECT_FALSE(fs::exists(tmp / "huge.iso"));
}

TEST(Builder, ProgressPerChunkAndZeroFill) {
  TTempDir tmp;
  tmp.Write("src/even", Pattern("e", 131072));  // two chunks, no fill
  tmp.Write("src/odd", Pattern("o", 70000));    // a chunk, then 4464 bytes and their fill
  TRecordingBuilder r;
  ASSERT_TRUE(Finished(r.Build(tmp / "src", tmp / "out.iso")));
  ASSERT_EQ(r.Calls.size(), 5u);
  const std::string even = tmp / "src/even", odd = tmp / "src/odd";
  // FilePos restarts with each file while BytesWritten runs on over the whole build. The last
  // chunk of "odd" has 70000 - 65536 = 4464 bytes, which the fill rounds up to three sectors,
  // 6144.
  const std::vector<std::tuple<std::string, uint64_t, uint64_t>> want = {{even, 65536, 65536},
                                                                         {even, 131072, 131072},
                                                                         {odd, 65536, 196608},
                                                                         {odd, 70000, 196608 + 4464},
                                                                         {odd, 70000, 196608 + 6144}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(r.Calls[i].FileName, std::get<0>(want[i])) << i;
    EXPECT_EQ(r.Calls[i].FilePos, std::get<1>(want[i])) << i;
    EXPECT_EQ(r.Calls[i].BytesWritten, std::get<2>(want[i])) << i;
    // The total is 131072 + 70000 and leaves out fill bytes, so BytesWritten ends at 202752, above
    // it. A display that derives a percentage has to cope with more than 100.
    EXPECT_EQ(r.Calls[i].TotalSize, 201072u) << i;
  }
}

TEST(Builder, AbortDuringALargeFileStillClosesTheImage) {
  TTempDir tmp;
  tmp.Write("src/big", Pattern("big", 1 << 20));
  tmp.Write("src/later", "never copied");
  TRecordingBuilder r;
  // The hook sees the call already recorded. Setting the flag at the second one stops the copy
  // after two chunks of 64 KiB, well before the end of the 1 MiB file.
  r.Hook = [](TRecordingBuilder& self) {
    if (self.Calls.size() == 2) self.Display.Abort = true;
  };
  EXPECT_TRUE(Aborted(r.Build(tmp / "src", tmp / "out.iso")));
  const std::string bytes = ReadWholeFile(tmp / "out.iso");
  // Root table at 33, then 128 KiB of "big": the data stops at a 64 KiB boundary.
  const uint32_t sectors = 34 + 64;
  EXPECT_EQ(bytes.size(), sectors * 2048ull + 1048576);
  EXPECT_EQ(LoadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 32768 + 80), sectors);
  EXPECT_EQ(bytes.substr(34 * 2048, 131072), Pattern("big", 1 << 20).substr(0, 131072));
  EXPECT_EQ(bytes.substr(16 * 2048 + 1, 5), "CD001");
}

TEST(Builder, LocalNamesAreStoredAsWesternCodePage) {
  TTempDir tmp;
  tmp.Write("src/caf\xC3\xA9", "x");  // "café" in UTF-8
  TRecordingBuilder r;
  ASSERT_TRUE(Finished(r.Build(tmp / "src", tmp / "out.iso")));
  // The two UTF-8 bytes C3 A9 become the single byte E9 in the image.
  EXPECT_EQ(CheckImage(tmp / "out.iso").Order.at("")[0], "caf\xE9");

  // One name that cannot be converted refuses the whole build, although "ok" beside it could be
  // stored.
  tmp.Write("bad/ok", "x");
  tmp.Write("bad/\xE6\x97\xA5\xE6\x9C\xAC", "x");  // two CJK characters
  TRecordingBuilder b;
  const work::TWorkOutcome bad = b.Build(tmp / "bad", tmp / "bad.iso");
  ASSERT_TRUE(Failed(bad)) << "a name outside the code page was written";
  EXPECT_NE(bad.Message.find("\xE6\x97\xA5"), std::string::npos) << bad.Message;
  EXPECT_FALSE(fs::exists(tmp / "bad.iso"));
}

TEST(Builder, FileOfFourGiBIsRefusedBeforeWriting) {
  TTempDir tmp;
  // 4294963200 bytes still fit the 32-bit size field; "over" is 2^32, one more than the field can
  // hold. The message must blame "over" and not its large neighbour.
  MakeSparse(tmp / "src/max", 4294967295ull - 4095);
  MakeSparse(tmp / "src/over", 4294967296ull);
  TRecordingBuilder r;
  const work::TWorkOutcome o = r.Build(tmp / "src", tmp / "out.iso");
  ASSERT_TRUE(Failed(o));
  EXPECT_NE(o.Message.find(tmp / "src/over"), std::string::npos) << o.Message;
  EXPECT_FALSE(fs::exists(tmp / "out.iso"));
}

TEST(Builder, ChangesDuringTheBuildStopIt) {
  struct Case {
    const char* name;
    std::function<void(TTempDir&)> change;
    const char* named;
  };
  const std::vector<Case> cases = {
      {"shrunk", [](TTempDir& t) { fs::resize_file(t / "src/b", 10); }, "src/b"},
      {"grown", [](TTempDir& t) { t.Write("src/b", Pattern("b", 9000)); }, "src/b"},
      {"folder gone", [](TTempDir& t) { fs::remove_all(t / "src/z"); }, "src/z"},
  };
  for (const Case& c : cases) {
    TTempDir tmp;
    tmp.Write("src/a", Pattern("a", 3000));
    tmp.Write("src/b", Pattern("b", 5000));
    tmp.Write("src/z/inner", "z");
    TRecordingBuilder r;
    bool changed = false;
    // The first progress call comes while "a" is being copied. By then the source has been
    // measured, but "b" and "z" have not been copied, so the change falls between the two. The
    // flag makes it happen once.
    r.Hook = [&](TRecordingBuilder&) {
      if (!changed) c.change(tmp);
      changed = true;
    };
    const work::TWorkOutcome o = r.Build(tmp / "src", tmp / "out.iso");
    // A grown file fails just like a shrunk one: its place and size were fixed in the layout
    // before the copying began.
    EXPECT_TRUE(Failed(o)) << c.name << ": the build went on";
    EXPECT_NE(o.Message.find(tmp / c.named), std::string::npos) << c.name << ": " << o.Message;
  }
}

namespace {

// The names in a folder other than the one given (a temporary image left behind shows here).
std::vector<std::string> Leftovers(const std::string& dir, const std::string& keep) {
  // Looks at the top level alone and skips the source folder. The order of the result is
  // unspecified, which does not matter when it is compared with an empty list.
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != keep && e.path().filename() != "src") out.push_back(e.path().filename());
  return out;
}

}  // namespace

// The image is written beside its target and takes the target's name only when the build leaves it:
// a failure leaves no cut image and never costs an earlier one; an abort leaves its partial image
// only where there was none.
TEST(Builder, OnlyAFinishedBuildReplacesTheImage) {
  const std::string earlier = "an earlier, complete image";
  struct Case {
    const char* name;
    bool earlierImage;
    bool fails;         // a source file shrinks in the middle of the build
    bool aborts;        // the user aborts in the middle of the build
    const char* after;  // "earlier", "none", "partial" or "new"
  } cases[] = {
      {"fails, no earlier image", false, true, false, "none"},
      {"fails over an earlier image", true, true, false, "earlier"},
      {"aborted, no earlier image", false, false, true, "partial"},
      {"aborted over an earlier image", true, false, true, "earlier"},
      {"finished over an earlier image", true, false, false, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir tmp;
    tmp.Write("src/a", Pattern("a", 200000));
    tmp.Write("src/b", Pattern("b", 5000));
    if (c.earlierImage) tmp.Write("out.iso", earlier);
    TRecordingBuilder r;
    r.Hook = [&](TRecordingBuilder& self) {
      // Acts on the first call alone. "a" has 200000 bytes and needs four chunks, so the build is
      // truly under way, and "b" has not been reached when it shrinks.
      if (self.Calls.size() != 1) return;
      if (c.fails) fs::resize_file(tmp / "src/b", 10);
      if (c.aborts) self.Display.Abort = true;
      // the image under its own name is untouched while the build runs
      if (c.earlierImage) {
        EXPECT_EQ(ReadWholeFile(tmp / "out.iso"), earlier);
      }
      // With no earlier image, the target name must stay unused until the build ends; the data
      // goes to another name meanwhile.
      EXPECT_FALSE(!c.earlierImage && fs::exists(tmp / "out.iso"));
    };
    const work::TWorkOutcome o = r.Build(tmp / "src", tmp / "out.iso");
    // A failure and an abort are separate outcomes, and neither may be reported as the other.
    EXPECT_EQ(o.IsFailed(), c.fails) << o.Message;
    EXPECT_EQ(o.IsAborted(), c.aborts);
    const std::string after = c.after;
    if (after == "none") {
      EXPECT_FALSE(fs::exists(tmp / "out.iso"));
    } else if (after == "earlier") {
      EXPECT_EQ(ReadWholeFile(tmp / "out.iso"), earlier);
    } else if (after == "partial") {
      // The partial image is still closed properly: its ISO descriptor is in place at sector 16.
      EXPECT_EQ(ReadWholeFile(tmp / "out.iso").substr(16 * 2048 + 1, 5), "CD001");
    } else {
      // The earlier content is a short text and no image, so finding a root folder shows that the
      // new image took its place.
      EXPECT_TRUE(CheckImage(tmp / "out.iso").Order.count(""));
    }
    EXPECT_EQ(Leftovers(tmp.Path(), "out.iso"), std::vector<std::string>{});
  }
}

TEST(Builder, AnImageThatCannotBeReplacedIsRefusedBeforeTheBuild) {
  TTempDir tmp;
  tmp.Write("src/a", "a");
  // A folder stands where the image should go, so no file can take that name. The refusal must
  // come before any progress is reported, not at the end when the name is taken over.
  fs::create_directories(tmp / "out.iso");
  TRecordingBuilder r;
  EXPECT_EQ(r.Build(tmp / "src", tmp / "out.iso").Message,
            "Cannot create file \"" + (tmp / "out.iso") + "\". " + std::strerror(EISDIR));
  EXPECT_TRUE(r.Calls.empty());
  // Here the parent folder is missing: the builder reports the system's reason and does not create
  // the path.
  EXPECT_EQ(r.Build(tmp / "src", tmp / "no/such/out.iso").Message,
            "Cannot create file \"" + (tmp / "no/such/out.iso") + "\". " + std::strerror(ENOENT));
}

TEST(Builder, UnreadableFolderStopsTheBuildBeforeWriting) {
  // Stored as an empty folder, its content would be lost while the build reported success.
  if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
  TTempDir tmp;
  tmp.Write("src/a", "a");
  tmp.Write("src/locked/inner", "i");
  fs::permissions(tmp / "src/locked", fs::perms::none);
  TRecordingBuilder r;
  EXPECT_THROW(r.B.SetSource(tmp / "src"), EZevroError);  // the measuring fails first ("I/O error 13")
  // Calls Create directly to reach the builder's own check, as SetSource has already thrown.
  // Create takes the image first and the source second, the reverse of Build.
  const work::TWorkOutcome o = r.Create(tmp / "out.iso", tmp / "src", false);
  EXPECT_TRUE(Failed(o)) << "the build went on";
  EXPECT_NE(o.Message.find(tmp / "src/locked"), std::string::npos) << o.Message;
  // Gives access back so that the folder's content can be removed again.
  fs::permissions(tmp / "src/locked", fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(tmp / "out.iso"));
}

TEST(Builder, LinksToFoldersAreNotFollowed) {
  TTempDir tmp;
  tmp.Write("src/real/f", "data");
  tmp.Write("outside/secret", "s");
  // "loop" points back to "src", so following it would descend without end. "out" leads to a
  // folder beside the source, whose content must not slip into the image.
  fs::create_directory_symlink("..", tmp / "src/real/loop");
  fs::create_directory_symlink(tmp / "outside", tmp / "src/out");
  fs::create_symlink(tmp / "outside/secret", tmp / "src/filelink");
  TRecordingBuilder r;
  ASSERT_TRUE(Finished(r.Build(tmp / "src", tmp / "out.iso")));
  const TCheckedImage img = CheckImage(tmp / "out.iso");
  ASSERT_TRUE(img.Problems.empty()) << img.Problems.front();
  EXPECT_EQ(img.Order.at(""), (std::vector<std::string>{"filelink", "real"}));
  EXPECT_EQ(img.Order.at("real"), (std::vector<std::string>{"f"}));
  // A link to a file is different: it is stored under the link's own name with the content of its
  // target.
  EXPECT_EQ(img.Data(*img.Find("filelink")), "s");
}

TEST(Builder, OutputInsideTheSourceIsRefused) {
  TTempDir tmp;
  tmp.Write("src/a", "a");
  MakeFolder(tmp / "src/deep");
  fs::create_directory_symlink(tmp / "src/deep", tmp / "alias");
  // The output lies directly in the source, in a sub-folder, or behind a link whose path looks
  // unrelated to "src". The last one is caught only if links are resolved before the paths are
  // compared.
  for (const std::string& image : {tmp / "src/out.iso", tmp / "src/deep/out.iso", tmp / "alias/out.iso"}) {
    TRecordingBuilder r;
    EXPECT_TRUE(Failed(r.Build(tmp / "src", image))) << image;
    EXPECT_FALSE(fs::exists(image)) << image;
  }
  TRecordingBuilder beside;
  // A bare text comparison would take "src.iso" for something inside "src"; the match has to end
  // at a path separator.
  EXPECT_TRUE(
      Finished(beside.Build(tmp / "src", tmp / "src.iso")));  // a sibling whose name extends the folder's
}

TEST(Builder, MissingSourceFailsAndCreatesNothing) {
  // Told apart from an abort: the window reports it instead of ending quietly.
  TTempDir tmp;
  TXBOX_FILESYSTEM b;
  const work::TWorkOutcome empty = b.CreateImage(tmp / "a.iso", "", false);
  EXPECT_TRUE(Failed(empty));
  EXPECT_EQ(empty.Message, "\"\" does not exists!");
  // The trailing slash is dropped in the message: "nowhere/" is reported as "nowhere".
  const work::TWorkOutcome missing = b.CreateImage(tmp / "b.iso", tmp / "nowhere/", false);
  EXPECT_TRUE(Failed(missing));
  EXPECT_EQ(missing.Message, "\"" + (tmp / "nowhere") + "\" does not exists!");
  EXPECT_FALSE(fs::exists(tmp / "a.iso"));
  EXPECT_FALSE(fs::exists(tmp / "b.iso"));
}

TEST(Builder, ReadOnlyFilesKeepTheirAttribute) {
  TTempDir tmp;
  tmp.Write("src/ro", "r");
  fs::permissions(tmp / "src/ro", fs::perms::owner_read);
  TRecordingBuilder r;
  ASSERT_TRUE(Finished(r.Build(tmp / "src", tmp / "out.iso")));
  // 0x20 is what an ordinary file gets; 0x01 is added because the owner may not write to this one.
  EXPECT_EQ(CheckImage(tmp / "out.iso").Find("ro")->Attributes, 0x21);
}

TEST(Builder, ImageNamesFromLocalNames) {
  struct Case {
    std::string local;
    std::string stored;  // empty: refused
  };
  // The limit of 255 bytes applies to the converted name: "é" plus 254 letters is 256 bytes
  // locally but 255 when stored. The euro sign becomes 0x80, which is cp1252 and not Latin-1. Some
  // literals are split or spell "e" as an escape because a hex escape would swallow a following
  // "e".
  const std::vector<Case> cases = {
      {"plain.txt", "plain.txt"},
      {"Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC",
       "Gr\xFC\xDF"
       "e \x80"},  // "Grüße €"
      {std::string(255, 'n'), std::string(255, 'n')},
      {std::string(256, 'n'), ""},
      {"\xC3\xA9" + std::string(254, 'n'), "\xE9" + std::string(254, 'n')},  // 256 bytes locally, 255 stored
      {"", ""},
      {"\xE6\x97\xA5", ""},
      {"bad\xFFutf8", ""},
  };
  for (const Case& c : cases) {
    // An empty expectation can stand for a refusal because an empty name is itself refused and so
    // is never a valid result.
    if (c.stored.empty()) {
      EXPECT_THROW(XDFSMakerUnit::ImageNameFromLocal(c.local, "where"), EZevroError) << c.local;
    } else {
      EXPECT_EQ(XDFSMakerUnit::ImageNameFromLocal(c.local, "where"), c.stored);
    }
  }
}

TEST(Builder, AbortPollsBeforeEachFileAndSubFolder) {
  // Root table at 33; "a" (3000 bytes) at 34-35, "b" (100 bytes) at 36, then "sub" at 37.
  struct Case {
    size_t abortAtCall;
    uint32_t volumeSectors;
  };
  // Both files report a chunk and then its fill, so calls 1 and 2 belong to "a" and 3 and 4 to
  // "b". An abort at call 1 still completes the last sector of "a", giving 36 sectors as at call
  // 2; calls 3 and 4 give 37, and "sub" is never started.
  const std::vector<Case> cases = {{1, 36}, {2, 36}, {3, 37}, {4, 37}};
  for (const Case& c : cases) {
    TTempDir tmp;
    tmp.Write("src/a", Pattern("a", 3000));
    tmp.Write("src/b", Pattern("b", 100));
    tmp.Write("src/sub/c", "c");
    TRecordingBuilder r;
    r.Hook = [&](TRecordingBuilder& self) {
      if (self.Calls.size() == c.abortAtCall) self.Display.Abort = true;
    };
    EXPECT_TRUE(Aborted(r.Build(tmp / "src", tmp / "out.iso")));
    const std::string bytes = ReadWholeFile(tmp / "out.iso");
    EXPECT_EQ(bytes.size(), c.volumeSectors * 2048ull + 1048576) << c.abortAtCall;
    EXPECT_EQ(LoadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 32768 + 80), c.volumeSectors);
    // The root table was never rewritten: the sub-folder it names was not written.
    EXPECT_EQ(CheckImage(tmp / "out.iso").Find("sub")->StartSector, 0u);
  }
}
