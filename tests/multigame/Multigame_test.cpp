/*
 * Checks that a TGameHolder keeps its games, its used size and its slot calls in step, and that
 * job files carry a project over to another holder. The list tests add ready-made games from
 * Built, while the measuring and loading tests make real folders and small images in a temporary
 * directory. The disc size is set before games are added, because each add is checked against it.
 * ErrorOf turns an exception into its text, empty when nothing was thrown, so a refusal can be
 * compared and the holder then examined for changes.
 */
#include "multigame/uMultigame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/XDFSMakerUnit.h"
#include "core/XdvdfsLayout.h"
#include "core/uISOExtract.h"
#include "platform/Errors.h"
#include "support/PictureTestHelpers.h"
#include "support/TempDir.h"

using uMultigame::TGame;
using uMultigame::TGameHolder;

namespace fs = std::filesystem;

namespace {

// Wide enough for sums of bytes. Being constexpr, 3 * MiB may still stand in braces for the
// uint32_t Size, since a constant that fits is no narrowing.
constexpr int64_t MiB = 1024 * 1024;

struct TFileSpec {
  std::string Name;
  uint32_t Size;
};

// A disc image holding the given files in its root. Only the directory is written: the reader
// sums the sizes from the entries, so the image stays small whatever sizes they claim.
std::string MakeImage(const TTempDir& dir, const std::string& name, const std::vector<TFileSpec>& files) {
  // Sectors 0 to 33: the volume descriptor lies at its fixed offset and the root directory fills
  // the last sector.
  std::vector<uint8_t> bytes(34 * xdvdfs::kSectorSize, 0);
  xdvdfs::TVolumeDescriptor vd;
  vd.RootSector = 33;
  vd.RootSize = xdvdfs::kSectorSize;
  xdvdfs::EncodeVolumeDescriptor(vd,
                                 std::span(bytes).subspan(xdvdfs::kDescriptorOffset, xdvdfs::kSectorSize));
  auto table = std::span(bytes).subspan(33 * xdvdfs::kSectorSize, xdvdfs::kSectorSize);
  // Done before the entries are encoded, so that the space they leave free counts as padding.
  std::fill(table.begin(), table.end(), xdvdfs::kPadByte);
  size_t pos = 0;
  // Lies past the end of the 34-sector image, which does no harm as long as a test reads no file
  // data.
  uint32_t sector = 40;
  for (size_t i = 0; i < files.size(); ++i) {
    TDirEntry e;
    e.SetName(files[i].Name);
    e.StartSector = sector++;
    e.FileSize = files[i].Size;
    e.Attributes = xdvdfs::kAttrArchive;
    const size_t next = xdvdfs::AfterEntry(pos, e.NameLength);
    // Offsets count in units of 4 bytes and 0 means no subtree, so each entry hangs to the right
    // of the one before. Such a chain serves a walk over all entries; a search by name would need
    // the files given in ascending order.
    e.RightOffset = i + 1 < files.size() ? static_cast<uint16_t>(next / 4) : 0;
    xdvdfs::EncodeDirEntry(e, table, pos);
    pos = next;
  }
  return dir.Write(name, std::string(bytes.begin(), bytes.end()));
}

// A game folder whose files add up to `bytes` (sparse, so nothing is really written).
std::string MakeFolder(const TTempDir& dir, const std::string& name, int64_t bytes) {
  const std::string path = dir / name;
  fs::create_directories(path + "/sub");
  dir.Write(name + "/default.xbe", "xbe");
  dir.Write(name + "/sub/data.bin", "");
  // default.xbe already takes 3 bytes: for 1000, data.bin gets 997. With 3 or less the folder
  // keeps just those 3.
  if (bytes > 3) fs::resize_file(path + "/sub/data.bin", static_cast<uintmax_t>(bytes - 3));
  return path;
}

// The size is set by hand and Add does not look at the path, so the list tests can use paths that
// do not exist.
std::unique_ptr<TGame> Built(const std::string& name, const std::string& path, int64_t sizeMB) {
  auto game = std::make_unique<TGame>();
  game->MenuName = name;
  game->GamePath = path;
  game->SizeMB = sizeMB;
  return game;
}

// Records every slot call in order.
struct TSlotLog {
  std::vector<std::string> Calls;
  // The slots capture this, so the log must neither move nor go away while the holder can still
  // call them. Attached after the setup, it holds only the calls of the step under test.
  void Attach(TGameHolder& h) {
    h.OnGameAdded = [this](TGame& g) { Calls.push_back("added " + g.MenuName); };
    h.OnGameRemoved = [this](const std::string& path, const std::string& name, int64_t size) {
      Calls.push_back("removed " + path + " " + name + " " + std::to_string(size));
    };
    h.OnUsedChanged = [this](int64_t size) { Calls.push_back("used " + std::to_string(size)); };
    h.OnDiscSizeChanged = [this](int64_t size) { Calls.push_back("disc " + std::to_string(size)); };
    h.OnSkinChanged = [this](const std::string& skin) { Calls.push_back("skin " + skin); };
  }
};

std::vector<std::string> Names(const TGameHolder& h) {
  std::vector<std::string> out;
  for (int i = 0; i < h.Count(); ++i) out.push_back(h.GetGame(i).MenuName);
  return out;
}

}  // namespace

// Each existing game is checked for the name, then for the path, in list order.
TEST(GameHolderAdd, DuplicateNamesAndPathsIgnoringCase) {
  const std::string nameTaken = "Name: \"%\" is allready selected!";
  const std::string pathTaken = "Select game-folder: is allready selected!";
  struct Case {
    const char* name;
    const char* path;
    std::string expect;  // "%" stands for the new name
  } cases[] = {
      {"halo", "/g/new", nameTaken},   {"HALO", "/g/new", nameTaken},
      {"Other", "/G/HALO", pathTaken}, {"Other", "/g/halo/", ""},  // a different text is a different path
      {"Fable", "/g/halo", pathTaken},  // the first game's path is met before the second's name
      {"Halo ", "/g/x", ""},           {"Ünï", "/g/u", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGameHolder h;
    h.SetDiscSizeMB(100);
    h.Add(Built("Halo", "/g/halo", 1));
    h.Add(Built("Fable", "/g/fable", 1));
    TSlotLog log;
    log.Attach(h);
    std::string expect = c.expect;
    if (auto at = expect.find('%'); at != std::string::npos) expect.replace(at, 1, c.name);
    EXPECT_EQ(ErrorOf([&] { h.Add(Built(c.name, c.path, 1)); }), expect);
    // The list starts with two games of 1 MB each, so the same 3 or 2 serves for the count and the
    // used size.
    EXPECT_EQ(h.Count(), expect.empty() ? 3 : 2);
    EXPECT_EQ(h.UsedSizeMB, expect.empty() ? 3 : 2);
    // A refusal has to come before any slot is called, or a listener would show a game that is not
    // in the list.
    if (!expect.empty()) {
      EXPECT_TRUE(log.Calls.empty());
    }
  }
}

TEST(GameHolderAdd, FitAgainstTheDiscSize) {
  // The rule is used + size <= disc: 60 + 40 fills 100 exactly and fits, 60 + 41 does not, and on
  // a disc of -5 even a size of 0 is too much.
  struct Case {
    int64_t disc, used, size;
    bool fits;
  } cases[] = {
      {100, 60, 40, true},   {100, 60, 41, false},  {0, 0, 0, true},       {0, 0, 1, false},
      {4300, 0, 4300, true}, {4300, 4300, 0, true}, {650, 10, 641, false}, {-5, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.disc) + "/" + std::to_string(c.used) + "/" + std::to_string(c.size));
    TGameHolder h;
    h.SetDiscSizeMB(c.disc);
    // The first game has to fit by itself, so a case may not give a used size above its disc size.
    if (c.used) h.Add(Built("first", "/first", c.used));
    const std::string error = ErrorOf([&] { h.Add(Built("new", "/new", c.size)); });
    EXPECT_EQ(error, c.fits ? "" : "Not enough space for this game!");
    EXPECT_EQ(h.UsedSizeMB, c.used + (c.fits ? c.size : 0));
  }
}

TEST(GameHolderSlots, CalledInOrderWithTheNewValues) {
  TGameHolder h;
  TSlotLog log;
  log.Attach(h);
  h.SetDiscSizeMB(700);
  h.SetSkin("Blue");
  h.Add(Built("A", "/a", 300));
  h.Add(Built("B", "/b", 200));
  // Delete hands the game over to the caller, so it can still be read after leaving the list.
  std::unique_ptr<TGame> taken = h.Delete(0);
  ASSERT_EQ(taken->MenuName, "A");
  EXPECT_EQ(ErrorOf([&] { h.GetGame(1); }), "List index out of bounds (1)");
  EXPECT_EQ(ErrorOf([&] { h.Delete(1); }), "List index out of bounds (1)");
  h.Remove(h.GetGame(0));
  // The new total is reported before the change itself: deleting A gives 500 - 300 = 200 first and
  // "removed" after it.
  EXPECT_EQ(log.Calls,
            (std::vector<std::string>{"disc 700", "skin Blue", "used 300", "added A", "used 500", "added B",
                                      "used 200", "removed /a A 300", "used 0", "removed /b B 200"}));
  EXPECT_EQ(h.Count(), 0);
  // Empty slots are skipped.
  TGameHolder quiet;
  quiet.SetDiscSizeMB(10);
  quiet.Add(Built("A", "/a", 1));
  quiet.Delete(0);
  EXPECT_NE(ErrorOf([&] { quiet.Delete(0); }), "");
}

TEST(GameHolderAddGame, MeasuresFoldersAndImages) {
  TTempDir dir;
  TGameHolder h;
  h.SetDiscSizeMB(10000);
  // Anything short of a whole MiB is dropped, so 5 MiB and 1023 KiB measure as 5.
  const std::string folder = MakeFolder(dir, "Game One", 5 * MiB + 1023 * 1024);
  const std::string image = MakeImage(dir, "two.iso", {{"default.xbe", 3 * MiB}, {"data.bin", 2 * MiB - 1}});
  const std::string small = MakeFolder(dir, "tiny", 1000);

  TGame& one = h.AddGame("One", "First game", folder, "/pics/one.jpg");
  EXPECT_EQ(one.SizeMB, 5);
  EXPECT_EQ(one.MenuName, "One");
  EXPECT_EQ(one.Description, "First game");
  EXPECT_EQ(one.GamePath, folder);
  EXPECT_EQ(one.Picture, "/pics/one.jpg");

  TGame& two = h.AddGame("Two", "", image, "");
  EXPECT_EQ(two.SizeMB, 4);  // 5 MiB - 1 byte, truncated
  EXPECT_TRUE(two.Image->Valid);

  EXPECT_EQ(h.AddGame("Tiny", "", small, "").SizeMB, 0);
  // Adds up the sizes already cut to whole MB, 5 + 4 + 0; the bytes taken together would make
  // nearly 11.
  EXPECT_EQ(h.UsedSizeMB, 9);
}

// An image our builder wrote from a folder measures like the folder itself.
TEST(GameHolderAddGame, BuiltImageMeasuresLikeItsFolder) {
  TTempDir dir;
  // With the 700 KiB file below this makes 3584 + 700 = 4284 KiB, about 4.18 MiB, so 4 is expected
  // of both games.
  const std::string folder = MakeFolder(dir, "Game", 3 * MiB + 512 * 1024);
  dir.Write("Game/more/b.bin", std::string(700 * 1024, 'b'));
  TXBOX_FILESYSTEM builder;
  builder.SetSource(folder + "/");
  builder.SetImageFile(dir / "game.iso");
  ASSERT_TRUE(builder.CreateImage(dir / "game.iso", folder + "/", false).IsFinished());

  TGameHolder h;
  h.SetDiscSizeMB(100);
  const int64_t folderSize = h.AddGame("Folder", "", folder, "").SizeMB;
  EXPECT_EQ(folderSize, 4);
  // An image is measured by the sizes in its directory entries, so sector padding and the
  // directory itself do not make it larger than the folder.
  EXPECT_EQ(h.AddGame("Image", "", dir / "game.iso", "").SizeMB, folderSize);
}

// A path that is not there and a file that is not a disc image are both refused; nothing changes.
TEST(GameHolderAddGame, RefusesMissingPathsAndInvalidImages) {
  TTempDir dir;
  const std::string junk = dir.Write("junk.iso", std::string(100000, 'x'));
  const std::string empty = dir.Write("empty.iso", "");
  const std::string missing = dir / "gone";
  // The empty file and /dev/null both exist, so they have to get the answer for a bad image and
  // not the one for a missing path.
  struct Case {
    std::string path, expect;
  } cases[] = {
      {missing, "\"" + missing + "\" does not exists!"},
      {"", "\"\" does not exists!"},
      {junk, "\"" + junk + "\" does not seem like a XISO-File"},
      {empty, "\"" + empty + "\" does not seem like a XISO-File"},
      {"/dev/null", "\"/dev/null\" does not seem like a XISO-File"},
  };
  TGameHolder h;
  h.SetDiscSizeMB(100);
  TSlotLog log;
  log.Attach(h);
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { h.AddGame("X", "", c.path, ""); }), c.expect);
  EXPECT_EQ(h.Count(), 0);
  EXPECT_TRUE(log.Calls.empty());
}

TEST(GameHolderEdit, ChecksOtherNamesOnlyAndKeepsSizes) {
  TGameHolder h;
  h.SetDiscSizeMB(100);
  h.Add(Built("Halo", "/g/halo", 10));
  TGame& fable = h.Add(Built("Fable", "/g/fable", 20));
  TSlotLog log;
  log.Attach(h);

  // The name check passes over the edited game itself, so "FABLE" may replace "Fable" below;
  // "HALO" clashes with another game and must leave the fields as they were.
  EXPECT_EQ(ErrorOf([&] { h.EditGame("HALO", "d", "/g/x", "p", fable); }),
            "Name: \"HALO\" is allready selected!");
  EXPECT_EQ(fable.MenuName, "Fable");
  EXPECT_EQ(fable.GamePath, "/g/fable");

  h.EditGame("FABLE", "The fable", "/g/elsewhere", "/p.png", fable);
  EXPECT_EQ(fable.MenuName, "FABLE");
  EXPECT_EQ(fable.Description, "The fable");
  EXPECT_EQ(fable.GamePath, "/g/elsewhere");
  EXPECT_EQ(fable.Picture, "/p.png");
  // The new path does not exist and is not measured: an edit keeps the old size and leaves the
  // total and the slots alone.
  EXPECT_EQ(fable.SizeMB, 20);
  EXPECT_EQ(h.UsedSizeMB, 30);
  EXPECT_TRUE(log.Calls.empty());
}

TEST(GameHolderFind, LastMatchIgnoringCase) {
  TGameHolder h;
  h.SetDiscSizeMB(100);
  TGame& first = h.Add(Built("A", "/g/one", 1));
  TGame& second = h.Add(Built("B", "/g/two", 1));
  h.EditGame("B", "", "/G/ONE", "", second);  // only an edit can make two paths meet
  // Both paths equal "/g/one" when case is ignored, and the later game wins. After the next edit
  // only the first is left to match.
  EXPECT_EQ(h.FindByPath("/g/One"), &second);
  h.EditGame("B", "", "/g/two", "", second);
  EXPECT_EQ(h.FindByPath("/G/one"), &first);
  EXPECT_EQ(h.FindByPath("/g/three"), nullptr);
}

// ---- job files -------------------------------------------------------------------------------

namespace {

// Splits at CR and at LF alike and drops empty pieces, so a CRLF counts as one line end and
// comparisons do not depend on blank lines.
std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char ch : text) {
    if (ch == '\n' || ch == '\r') {
      if (!line.empty()) out.push_back(line);
      line.clear();
    } else {
      line += ch;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

}  // namespace

TEST(JobFile, SavesEveryKeyInOrder) {
  TTempDir dir;
  TGameHolder h;
  h.SetDiscSizeMB(4300);
  h.SetSkin("Blue");
  h.Add(Built("Halo", "/g/halo", 1)).Description = "Fight";
  h.Add(Built("Fable", "/g/fable.iso", 2)).Picture = "/p/fable.jpg";
  h.SaveToFile(dir / "p.mjf");
  // Keys with empty values are written as well. No game size is among them, so a load has to
  // measure the games again.
  EXPECT_EQ(NonEmptyLines(ReadWholeFile(dir / "p.mjf")),
            (std::vector<std::string>{"[Jobcount]", "count=2", "[Multigame]", "ThemeSkin=Blue",
                                      "Disksize=4300", "[Job1]", "name=Halo", "discription=Fight",
                                      "image=", "gamefolder=/g/halo", "[Job2]", "name=Fable",
                                      "discription=", "image=/p/fable.jpg", "gamefolder=/g/fable.iso"}));
  // Nothing but the job file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(JobFile, RoundTripMeasuresAgain) {
  TTempDir dir;
  const std::string folder = MakeFolder(dir, "Game", 3 * MiB);
  const std::string image = MakeImage(dir, "g.iso", {{"default.xbe", 7 * MiB}});
  TGameHolder h;
  h.SetDiscSizeMB(7999);
  h.SetSkin("Default");
  h.AddGame("Folder game", "desc", folder, "/p/a.png");
  h.AddGame("Image game", "", image, "");
  h.SaveToFile(dir / "p.xjf");

  TGameHolder back;
  TSlotLog log;
  log.Attach(back);
  back.LoadFromFile(dir / "p.xjf");
  EXPECT_EQ(Names(back), (std::vector<std::string>{"Folder game", "Image game"}));
  EXPECT_EQ(back.GetGame(0).Description, "desc");
  EXPECT_EQ(back.GetGame(0).Picture, "/p/a.png");
  EXPECT_EQ(back.GetGame(1).GamePath, image);
  EXPECT_EQ(back.UsedSizeMB, 10);
  EXPECT_EQ(back.DiscSizeMB, 7999);
  // Skin and disc size have to be applied before the games, since each added game is checked
  // against the disc size.
  EXPECT_EQ(log.Calls.front(), "skin Default");
  EXPECT_EQ(log.Calls[1], "disc 7999");
}

// A file written elsewhere: CRLF, other letter case, stale sections, keys missing.
TEST(JobFile, LoadsHandWrittenFiles) {
  TTempDir dir;
  const std::string a = MakeFolder(dir, "a", 10), b = MakeFolder(dir, "b", 10);
  // The count of 2 limits the reading: Job3 names a folder that does not exist and would end the
  // load with an error if it were read. Disksize is missing, so 0 replaces the 999 set below.
  dir.Write("w.mjf",
            "[JOBCOUNT]\r\nCount = 2\r\n[multigame]\r\n[job1]\r\nNAME=First\r\n"
            "GameFolder=" +
                a + "\r\n[Job2]\r\nname=Second\r\ngamefolder=" + b +
                "\r\nimage= /p/x.png \r\n[Job3]\r\nname=Stale\r\ngamefolder=/nowhere\r\n");
  TGameHolder h;
  h.SetDiscSizeMB(999);
  h.LoadFromFile(dir / "w.mjf");
  EXPECT_EQ(Names(h), (std::vector<std::string>{"First", "Second"}));
  EXPECT_EQ(h.Skin, "Default");
  EXPECT_EQ(h.DiscSizeMB, 0);  // the games are 0 MB and fit
  EXPECT_EQ(h.GetGame(0).Description, "");
  EXPECT_EQ(h.GetGame(0).Picture, "");
  EXPECT_EQ(h.GetGame(1).Picture, "/p/x.png");

  // A negative size is read as it stands; then even a 0 MB game does not fit.
  dir.Write("n.mjf", "[Jobcount]\ncount=1\n[Multigame]\nDisksize=-3\n[Job1]\nname=N\ngamefolder=" + a + "\n");
  TGameHolder n;
  EXPECT_EQ(ErrorOf([&] { n.LoadFromFile(dir / "n.mjf"); }), "Not enough space for this game!");
  EXPECT_EQ(n.DiscSizeMB, -3);
}

TEST(JobFile, RefusesFilesWithoutJobs) {
  TTempDir dir;
  dir.Write("zero.mjf", "[Jobcount]\ncount=0\n[Multigame]\nThemeSkin=Red\n");
  dir.Write("negative.mjf", "[Jobcount]\ncount=-2\n");
  dir.Write("nocount.mjf", "[Multigame]\nThemeSkin=Red\n[Job1]\nname=x\n");
  dir.Write("words.mjf", "[Jobcount]\ncount=two\n");
  // The last name is never written: a file that is not there is answered like one without jobs.
  // The skin "Red" in the first file must not be applied, so the count has to be checked before
  // anything changes.
  for (const char* name : {"zero.mjf", "negative.mjf", "nocount.mjf", "words.mjf", "missing.mjf"}) {
    TGameHolder h;
    h.SetSkin("Mine");
    TSlotLog log;
    log.Attach(h);
    EXPECT_EQ(ErrorOf([&] { h.LoadFromFile(dir / name); }), "There are no jobs in this file") << name;
    EXPECT_EQ(h.Skin, "Mine");
    EXPECT_TRUE(log.Calls.empty());
  }
}

// The first refused game ends the load; what came before it stays, skin and size applied.
TEST(JobFile, FailingLoadKeepsTheGamesBeforeIt) {
  TTempDir dir;
  const std::string a = MakeFolder(dir, "a", 10);
  // The missing folder of B stops the load after A. Job3 repeats A's path and would be refused
  // too, but it is not reached.
  dir.Write("p.mjf",
            "[Jobcount]\ncount=3\n[Multigame]\nThemeSkin=Red\nDisksize=100\n[Job1]\nname=A\ngamefolder=" + a +
                "\n[Job2]\nname=B\ngamefolder=" + dir / "gone" + "\n[Job3]\nname=C\ngamefolder=" + a + "\n");
  TGameHolder h;
  EXPECT_EQ(ErrorOf([&] { h.LoadFromFile(dir / "p.mjf"); }), "\"" + dir / "gone" + "\" does not exists!");
  EXPECT_EQ(Names(h), std::vector<std::string>{"A"});

  // A game folder cut by a NUL would be measured as its parent at every level, for ever.
  dir.Write("nul.mjf", "[Jobcount]\ncount=1\n[Job1]\nname=N\ngamefolder=" + a + std::string(1, '\0') + "x\n");
  TGameHolder cut;
  EXPECT_EQ(ErrorOf([&] { cut.LoadFromFile(dir / "nul.mjf"); }),
            "\"" + dir / "nul.mjf" +
                "\": the value of \"gamefolder\" in [Job1] holds a control character, which "
                "a path may not");
  EXPECT_EQ(cut.Count(), 0);

  dir.Write("q.mjf",
            "[Jobcount]\ncount=1\n[Multigame]\nThemeSkin=Green\nDisksize=200\n[Job1]\nname=A\ngamefolder=" +
                a + "\n");
  TGameHolder twice;
  twice.LoadFromFile(dir / "q.mjf");
  // Loading adds to the list without clearing it, so the second load meets the game of the first.
  EXPECT_EQ(ErrorOf([&] { twice.LoadFromFile(dir / "q.mjf"); }), "Name: \"A\" is allready selected!");
  EXPECT_EQ(twice.Count(), 1);
  EXPECT_EQ(twice.Skin, "Green");
  EXPECT_EQ(twice.DiscSizeMB, 200);
}

// A save that cannot be complete leaves the old file as it was.
TEST(JobFile, SaveChecksFirstAndReplacesWhole) {
  TTempDir dir;
  TGameHolder big;
  big.SetDiscSizeMB(100);
  big.Add(Built("A", "/a", 1));
  big.Add(Built("B", "/b", 1));
  big.Add(Built("C", "/c", 1));
  big.SaveToFile(dir / "p.mjf");
  const std::string before = ReadWholeFile(dir / "p.mjf");

  // One past each end of a 32-bit integer. The check has to come before the old file is touched,
  // or its content would be lost.
  for (int64_t size : {int64_t(INT32_MAX) + 1, int64_t(INT32_MIN) - 1}) {
    TGameHolder h;
    h.SetDiscSizeMB(size);
    EXPECT_NE(ErrorOf([&] { h.SaveToFile(dir / "p.mjf"); }).find("Range check error"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(dir / "p.mjf"), before);
  }
  EXPECT_EQ(ErrorOf([&] { big.SaveToFile(dir / "no/such/p.mjf"); }),
            "Unable to write to " + dir / "no/such/p.mjf");

  // A smaller project replaces the file whole: no stale jobs survive.
  TGameHolder one;
  one.SetDiscSizeMB(10);
  one.Add(Built("Z", "/z", 1));
  one.SaveToFile(dir / "p.mjf");
  const std::string after = ReadWholeFile(dir / "p.mjf");
  EXPECT_EQ(after.find("[Job2]"), std::string::npos);
  EXPECT_NE(after.find("count=1"), std::string::npos);
  // After the refused and the successful saves p.mjf must be the only entry, so nothing temporary
  // may remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}
