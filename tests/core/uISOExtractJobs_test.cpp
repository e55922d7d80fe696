// The extraction job list: free space per volume, duplicates, totals, job files and the folder scan.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "core/uConfig.h"
#include "core/uISOExtract.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/Volume.h"
#include "support/ErrorOf.h"
#include "support/Fifo.h"
#include "support/ImageFixture.h"

namespace fs = std::filesystem;

namespace {

// 64-bit, since the sizes below, such as 10 * GiB, do not fit in 32 bits.
constexpr int64_t KiB = 1024, GiB = 1024 * 1024 * 1024ll;

// Volumes by path prefix; a path under no prefix is on volume 99 with nothing free.
struct TFakeVolumes : IVolumeFacts {
  std::map<std::string, std::pair<uint64_t, uint64_t>> Volumes;  // prefix -> key, free bytes
  // The longest matching prefix wins, whatever the order of the map. The match is on plain text,
  // so "/d/" covers "/d/one" but not "/d" itself. The result points into Volumes and is good only
  // until the map changes.
  const std::pair<uint64_t, uint64_t>* Find(const std::string& path) const {
    const std::pair<uint64_t, uint64_t>* best = nullptr;
    size_t len = 0;
    for (const auto& [prefix, v] : Volumes)
      if (path.rfind(prefix, 0) == 0 && prefix.size() >= len) best = &v, len = prefix.size();
    return best;
  }
  uint64_t FreeBytes(const std::string& p) override { return Find(p) ? Find(p)->second : 0; }
  std::string FileSystemType(const std::string&) override { return "ext4"; }
  uint64_t VolumeKey(const std::string& p) override { return Find(p) ? Find(p)->first : 99; }
};

// Fills in by hand what opening an image would set, so a job can claim many GiB and its image need
// not exist.
std::unique_ptr<TxISO> Job(const std::string& image, const std::string& target, int64_t size) {
  auto j = std::make_unique<TxISO>();
  j->ImageFile = image;
  j->TargetFolder = target;
  j->TotalSize = size;
  j->Valid = true;
  return j;
}

// Settings are process-wide; every test starts from the defaults and leaves them so.
class Jobs : public ::testing::Test {
 protected:
  void SetUp() override { Config.RemoveISO = Config.AutoPatch = false; }
  void TearDown() override { Config.RemoveISO = Config.AutoPatch = false; }
  // The lists are given a pointer to this, so a test can change the free space while a list is in
  // use.
  TFakeVolumes Volumes;
};

// A socket file at `path`, bound by its name from inside its folder so that a long scratch path
// does not matter.
void MakeSocket(const fs::path& path) {
  // The working folder belongs to the whole process. It is put back before the assertion, so a
  // failed bind does not leave later tests in the scratch folder.
  const fs::path back = fs::current_path();
  fs::current_path(path.parent_path());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string name = path.filename().string();
  // Copies the closing zero as well. The name alone must fit into sun_path, which holds only about
  // a hundred bytes.
  std::memcpy(addr.sun_path, name.c_str(), name.size() + 1);
  // Binding creates the file, and closing the descriptor afterwards does not remove it.
  const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::close(fd);
  fs::current_path(back);
  ASSERT_EQ(bound, 0);
}

// The title goes into default.xbe, from where the reader takes it; a scan then names the target
// folder after it.
std::string ValidImage(const fs::path& path, const std::u16string& title) {
  return WriteTree({File("default.xbe", MakeXbe(title)), File("data.bin", std::string(5000, 'd'))})
      .Save(path);
}

}  // namespace

TEST_F(Jobs, FreeSpaceIsSummedPerVolume) {
  Volumes.Volumes = {{"/d/", {1, 10 * GiB}}, {"/e/", {2, 10 * GiB}}};
  const char* kFull = "There is not enough free space on disk";
  TxISOHolder list(&Volumes);
  list.AddJob(Job("/img/1.iso", "/d/one", 6 * GiB));
  // 6 GiB are already promised on this volume, so 4 GiB + 1 KiB more would come to 1 KiB over the
  // 10 GiB free. The refused job must not stay in the list.
  EXPECT_EQ(ErrorOf([&] { list.AddJob(Job("/img/2.iso", "/d/two", 4 * GiB + KiB)); }), kFull);
  EXPECT_EQ(list.Count(), 1);
  list.AddJob(Job("/img/3.iso", "/e/three", 4 * GiB + KiB));  // another volume: not summed
  list.AddJob(Job("/img/2.iso", "/d/two", 4 * GiB));          // equality passes
  EXPECT_EQ(list.Count(), 3);
  // 6 + 4 + 4 GiB and 1 KiB make 14680065 KiB; the refused job is not in the sum.
  EXPECT_EQ(list.TotalKB(), double((14 * GiB + KiB) / KiB));
  // /d is now promised to the last byte. Sizes are compared in whole KiB rounded down, so 1023
  // bytes count as 0 and still pass, while 1024 count as 1 and do not.
  EXPECT_EQ(ErrorOf([&] { list.AddJob(Job("/img/4.iso", "/d/four", 1023)); }), "");  // 0 KiB more
  EXPECT_EQ(ErrorOf([&] { list.AddJob(Job("/img/5.iso", "/d/five", 1024)); }), kFull);
  Config.RemoveISO = true;  // the image goes away after extraction: no check at all
  EXPECT_EQ(ErrorOf([&] { list.AddJob(Job("/img/6.iso", "/d/six", 100 * GiB)); }), "");
}

TEST_F(Jobs, DuplicateMessagesNameTheRightValue) {
  Volumes.Volumes = {{"/", {1, 1000 * GiB}}};
  TxISOHolder list(&Volumes);
  list.AddJob(Job("/games/demo.iso", "/out/Demo", 0));
  // Image and target are both compared without regard to case. AddJob names the value already in
  // the list, AddImage the one just passed in. None of these images exists, so AddImage must look
  // for duplicates before it opens the file, or the error would be about opening it.
  struct Case {
    std::string image, target;
    bool viaAddImage;
    std::string shown;
  } cases[] = {
      {"/GAMES/Demo.iso", "/out/x", false, "/games/demo.iso"},
      {"/GAMES/Demo.iso", "/out/x", true, "/GAMES/Demo.iso"},
      {"/games/other.iso", "/OUT/demo", false, "/out/Demo"},
      {"/games/other.iso", "/OUT/demo", true, "/OUT/demo"},
  };
  for (const auto& c : cases) {
    const std::string msg = ErrorOf([&] {
      if (c.viaAddImage)
        list.AddImage(c.image, c.target);
      else
        list.AddJob(Job(c.image, c.target, 0));
    });
    EXPECT_EQ(msg, "\"" + c.shown + "\" is allready selected!");
  }
  EXPECT_EQ(list.Count(), 1);

  // A queued image on a full volume: AddJob checks the space first, AddImage the duplicates first.
  Volumes.Volumes = {{"/", {1, 0}}};
  // The job is both a duplicate and too big, so the message shows which check ran first.
  EXPECT_EQ(ErrorOf([&] { list.AddJob(Job("/games/demo.iso", "/out/y", 2048)); }),
            "There is not enough free space on disk");
  EXPECT_EQ(ErrorOf([&] { list.AddImage("/GAMES/Demo.iso", "/out/y"); }),
            "\"/GAMES/Demo.iso\" is allready selected!");
}

TEST_F(Jobs, AddDeleteFindAndReport) {
  Volumes.Volumes = {{"/", {1, 1000 * GiB}}};
  TxISOHolder list(&Volumes);
  std::vector<std::string> added, removed, statuses;
  list.OnJobAdded = [&](TxISO* j) { added.push_back(j->ImageFile); };
  list.OnJobRemoved = [&](const std::string& f) { removed.push_back(f); };
  Config.AutoPatch = true;
  auto a = Job("/a.iso", "/t/a", 3 * GiB);
  // Set before the job is added, because adding it already reports "Waiting". The second job has
  // no handler, so its status shows only in the field.
  a->OnStatus = [&](const std::string& f, const std::string& s) { statuses.push_back(f + ":" + s); };
  list.AddJob(std::move(a));
  list.AddJob(Job("/b.iso", "/t/b", 2048));
  EXPECT_EQ(added, (std::vector<std::string>{"/a.iso", "/b.iso"}));
  EXPECT_EQ(statuses, (std::vector<std::string>{"/a.iso:Waiting"}));
  // The setting is copied into the job when it is added.
  EXPECT_TRUE(list.GetJob(0)->AutoPatch);
  EXPECT_EQ(list.GetJob(1)->Status, "Waiting");
  // 3 GiB are 3145728 KiB, and the 2048 bytes of the second job add 2.
  EXPECT_EQ(list.TotalKB(), double(3 * GiB / KiB + 2));
  EXPECT_EQ(list.FindByImage("/b.iso"), list.GetJob(1));
  // Unlike the duplicate check, which ignores case.
  EXPECT_EQ(list.FindByImage("/B.iso"), nullptr);  // case matters here
  // An unknown image is ignored: no error, and no call of OnJobRemoved.
  list.RemoveByImage("/nothing.iso");
  EXPECT_EQ(list.Count(), 2);
  list.RemoveByImage("/a.iso");
  EXPECT_EQ(removed, (std::vector<std::string>{"/a.iso"}));
  EXPECT_EQ(list.TotalKB(), 2.0);
  // One job is left, so index 1 is the first one past the end.
  EXPECT_EQ(ErrorOf([&] { list.GetJob(1); }), "List index out of bounds (1)");
  EXPECT_EQ(ErrorOf([&] { list.GetJob(-1); }), "List index out of bounds (-1)");
  list.Delete(0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.TotalKB(), 0.0);
  EXPECT_EQ(ErrorOf([&] { list.Delete(0); }), "List index out of bounds (0)");
}

TEST_F(Jobs, JobFiles) {
  Volumes.Volumes = {{"/", {1, 1000 * GiB}}};
  const auto dir = ScratchDir();
  const std::string img1 = ValidImage(dir / "one.iso", u"One");
  const std::string img3 = ValidImage(dir / "three.iso", u"Three");
  // Longer than the 67584 bytes that reach to the end of the descriptor, so it is refused for its
  // content and not for being short.
  WriteWholeFile(dir / "bad.iso", std::string(70000, 'x'));

  // A count of zero, a missing section and, below, a missing file all give the same message.
  for (const std::string& text : {std::string("[Jobcount]\r\ncount=0\r\n"), std::string("[Other]\nx=1\n")}) {
    WriteWholeFile(dir / "empty.ejf", text);
    TxISOHolder list(&Volumes);
    EXPECT_EQ(ErrorOf([&] { list.LoadFromFile((dir / "empty.ejf").string()); }), "No job's in the jobfile");
  }
  EXPECT_EQ(ErrorOf([&] { TxISOHolder(&Volumes).LoadFromFile((dir / "none.ejf").string()); }),
            "No job's in the jobfile");

  struct Case {
    std::string second;
    std::string error;
  } cases[] = {
      {(dir / "gone.iso").string(), "Cannot open file \"" + (dir / "gone.iso").string() + "\"."},
      {(dir / "bad.iso").string(), "\"" + (dir / "bad.iso").string() + "\" does not seem like a XISO-File"}};
  for (const auto& c : cases) {
    // Only the second job is bad. Loading adds jobs one by one and does not take back those
    // already added when a later one fails.
    WriteWholeFile(dir / "three.ejf",
                   "[Jobcount]\nCount=3\n[Job1]\nisoimage=" + img1 +
                       "\ntargetfolder=" + (dir / "t1").string() + "\n[Job2]\nisoimage=" + c.second +
                       "\ntargetfolder=/t2\n[Job3]\nisoimage=" + img3 + "\ntargetfolder=/t3\n");
    TxISOHolder list(&Volumes);
    const std::string msg = ErrorOf([&] { list.LoadFromFile((dir / "three.ejf").string()); });
    // Only the start is compared, because the reason given by the system may follow the file name.
    EXPECT_EQ(msg.substr(0, c.error.size()), c.error);
    ASSERT_EQ(list.Count(), 1);  // the first stays, the third is never read
    EXPECT_EQ(list.GetJob(0)->ImageFile, img1);
    EXPECT_EQ(list.GetJob(0)->TargetFolder, (dir / "t1").string());
    // The job file holds no title, so this one was read from the image.
    EXPECT_EQ(list.GetJob(0)->Title, "One");
  }

  // A path that holds a control character is refused naming the file and the key.
  WriteWholeFile(dir / "nul.ejf",
                 "[Jobcount]\nCount=1\n[Job1]\nisoimage=" + img1 + "\ntargetfolder=/t\x01x\n");
  // The image is a good one, so the refusal can only come from the target folder.
  TxISOHolder refused(&Volumes);
  EXPECT_EQ(
      ErrorOf([&] { refused.LoadFromFile((dir / "nul.ejf").string()); }),
      "\"" + (dir / "nul.ejf").string() +
          "\": the value of \"targetfolder\" in [Job1] holds a control character, which a path may not");
  EXPECT_EQ(refused.Count(), 0);

  // Saving two jobs over a file of five: the file holds the two and nothing of the five.
  const fs::path five = dir / "five.ejf";
  // The old file has more jobs than the new one, so leftover sections would show. config.ini keeps
  // its stale keys on a save, but a job file must not.
  std::string old = "[Jobcount]\nCount=5\n";
  for (int i = 1; i <= 5; ++i)
    old += "[Job" + std::to_string(i) + "]\nisoimage=/old" + std::to_string(i) + "\n";
  WriteWholeFile(five, old);
  {
    TxISOHolder list(&Volumes);
    list.AddImage(img1, (dir / "t1").string());
    list.AddImage(img3, (dir / "t3").string());
    list.SaveToFile(five.string());
  }
  TIniFile ini(five.string());
  EXPECT_EQ(ini.ReadInteger("Jobcount", "Count", -1), 2);
  EXPECT_EQ(ini.ReadString("Job2", "isoimage", ""), img3);
  EXPECT_EQ(ini.ReadString("Job2", "targetfolder", ""), (dir / "t3").string());
  EXPECT_FALSE(ini.SectionExists("Job3"));
  EXPECT_FALSE(ini.SectionExists("Job5"));
  TxISOHolder loaded(&Volumes);
  loaded.AddJob(Job("/already.iso", "/already", 0));
  loaded.LoadFromFile(five.string());
  ASSERT_EQ(loaded.Count(), 3);  // appended after what was there
  // Index 0 is the job that was there before; the two loaded ones follow in the order of the file.
  EXPECT_EQ(loaded.GetJob(2)->ImageFile, img3);
}

TEST_F(Jobs, AddImageRefusesWhatIsNoImage) {
  Volumes.Volumes = {{"/", {1, 1000 * GiB}}};
  const auto dir = ScratchDir();
  WriteWholeFile(dir / "plain.iso", "text");
  TxISOHolder list(&Volumes);
  EXPECT_EQ(ErrorOf([&] { list.AddImage((dir / "plain.iso").string(), "/t"); }),
            "\"" + (dir / "plain.iso").string() + "\" does not seem like a XISO-File");
  // Uses the same target as the refused image, which shows that the refusal left nothing behind
  // that counts as a duplicate.
  list.AddImage(ValidImage(dir / "ok.iso", u"Ok"), "/t");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetJob(0)->Status, "Waiting");

  // A pipe named like an image is refused at once instead of waiting for a writer.
  const std::string pipe = MakeFifo((dir / "pipe.iso").string());
  // Opening a pipe to read normally blocks until something writes to it, so Returned is the real
  // check. The target differs from the one in the list, so the duplicate check cannot be what
  // refuses it.
  const TFifoOutcome out = CallBesideFifo(pipe, [&] { list.AddImage(pipe, "/u"); });
  EXPECT_TRUE(out.Returned);
  EXPECT_EQ(out.Error, "Cannot open file \"" + pipe + "\". Not a regular file");
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(Jobs, ScanFindsImagesBelowAFolder) {
  Volumes.Volumes = {{"/", {1, 1000 * GiB}}};
  const auto dir = ScratchDir();
  const fs::path scan = dir / "scan";
  // A folder named like an image must be searched, not opened as one.
  fs::create_directories(scan / "x.iso" / "deeper");
  fs::create_directories(dir / "elsewhere");
  ValidImage(scan / "a.iso", u"Game");
  // The extension matches in any case, so this file is tried. As it is no image, the scan passes
  // over it without an error.
  WriteWholeFile(scan / "b.ISO", "not an image");
  ValidImage(scan / "x.iso" / "deeper" / "c.Iso", u"Other");
  // Without a title the target is named after the file, without its extension.
  ValidImage(scan / "untitled.iso", u"");
  // Used as a folder name, ".." would lead out of the scanned folder, so the file name is used
  // here as well.
  ValidImage(scan / "dots.iso", u"..");
  // A good image, but without the extension it is not looked at.
  ValidImage(scan / "readme.txt", u"NotScanned");
  ValidImage(dir / "elsewhere" / "linked.iso", u"Linked");
  fs::create_directory_symlink(dir / "elsewhere", scan / "link");
  // This link leads back to the top, so a scan that followed links to folders would go round in
  // circles.
  fs::create_directory_symlink(scan, scan / "x.iso" / "loop");
  MakeSocket(scan / "socket.iso");  // cannot be opened: were it tried, the scan would end in an error

  TxISOHolder list(&Volumes);
  list.ScanFolder(scan.string());
  // Keyed by file name, because the order in which a folder lists its files is not fixed.
  std::map<std::string, std::string> targets;
  for (int i = 0; i < list.Count(); ++i)
    targets[fs::path(list.GetJob(i)->ImageFile).filename().string()] = list.GetJob(i)->TargetFolder;
  EXPECT_EQ(targets, (std::map<std::string, std::string>{
                         {"a.iso", (scan / "Game").string()},
                         {"c.Iso", (scan / "x.iso" / "deeper" / "Other").string()},
                         {"untitled.iso", (scan / "untitled").string()},
                         {"dots.iso", (scan / "dots").string()},
                     }));
}

TEST_F(Jobs, ScanStopsAtTheFirstRefusal) {
  Volumes.Volumes = {{"/", {1, 1000 * GiB}}};
  const auto dir = ScratchDir();
  ValidImage(dir / "one.iso", u"Same");
  ValidImage(dir / "two.iso", u"Same");
  TxISOHolder list(&Volumes);
  // Both images have the same title and lie in one folder, so they ask for the same target.
  // Whichever is found first stays, and the other ends the scan with the error instead of being
  // passed over like a file that is no image.
  EXPECT_EQ(ErrorOf([&] { list.ScanFolder(dir.string()); }),
            "\"" + (dir / "Same").string() + "\" is allready selected!");
  EXPECT_EQ(list.Count(), 1);
}
