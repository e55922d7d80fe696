// The creation job list: checks on add and edit, totals and procedures, the ".cjf" job file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/uConfig.h"
#include "core/uISOCreate.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "support/BuildHelpers.h"
#include "support/ErrorOf.h"

namespace {

// Decimal, so 3 * GB is 3,000,000,000 bytes, under the 4,294,967,296 at which the file size rule
// starts.
constexpr uint64_t GB = 1000ull * 1000 * 1000;

// Volumes named by the first component below "/vol/": "/vol/d/x" lies on volume "d".
struct TFakeVolumes : IVolumeFacts {
  std::map<std::string, uint64_t> Free;
  std::map<std::string, std::string> Type;

  // For "/vol/d/x" the name starts at 5 and the next slash is at 6, giving "d". For "/vol/d" no
  // slash follows, so the length comes out huge and substr stops at the end of the string. A path
  // without "/vol/" gives "".
  static std::string Name(const std::string& path) {
    const size_t at = path.find("/vol/");
    if (at == std::string::npos) return "";
    const size_t from = at + 5;
    return path.substr(from, path.find('/', from) - from);
  }
  // A volume that no test has set reports 0 bytes, so set Free before adding a job there.
  uint64_t FreeBytes(const std::string& p) override { return Free[Name(p)]; }
  // A volume that was never set counts as "ext4", while one set to "" returns "". The 4 GiB cases
  // need that difference.
  std::string FileSystemType(const std::string& p) override {
    auto it = Type.find(Name(p));
    return it == Type.end() ? "ext4" : it->second;
  }
  // Equal names give equal keys, which is what makes two target folders share one volume. Setting
  // the low bit keeps the key from ever being 0.
  uint64_t VolumeKey(const std::string& p) override { return std::hash<std::string>()(Name(p)) | 1; }
};

// The list holds the address of vol, so vol must stay declared before it: members are built in
// this order and destroyed in reverse.
struct CreationList : ::testing::Test {
  TTempDir tmp;
  TFakeVolumes vol;
  TcISOHolder list{&vol};

  // A local source holding `bytes` bytes (sparse, so large sizes cost nothing).
  std::string Source(const std::string& name, uint64_t bytes) {
    MakeSparse(tmp / (name + "/data"), bytes);
    return tmp / name;
  }
  // Config outlives the test, so a RemoveSource left on would switch off the free-space check in
  // later tests. TearDown runs even when an assertion has ended the test early.
  void TearDown() override { Config.RemoveSource = false; }
};

}  // namespace

TEST_F(CreationList, AddMeasuresAndReports) {
  std::vector<std::string> events;
  list.OnSizeChanged = [&](long double kb) {
    events.push_back("kb " + std::to_string(static_cast<long long>(kb)));
  };
  list.OnJobAdded = [&](TcISO* j) { events.push_back("added " + j->ImageName); };
  list.OnJobRemoved = [&](const std::string& s) { events.push_back("removed " + s); };
  vol.Free["d"] = 10 * GB;
  tmp.Write("src/a", std::string(3000, 'a'));
  tmp.Write("src/sub/b", std::string(2000, 'b'));
  // Just the last extension is swapped, so "game.tar.gz" becomes "game.tar.iso", and the target
  // folder gains a closing slash.
  list.AddJob(tmp / "src", "/vol/d/out", "game.tar.gz", false);
  TcISO* job = list.GetJob(0);
  EXPECT_EQ(ErrorOf([&] { list.GetJob(1); }), "List index out of bounds (1)");
  EXPECT_EQ(ErrorOf([&] { list.Delete(7); }), "List index out of bounds (7)");  // was passed over
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(job->ImageName, "game.tar.iso");
  EXPECT_EQ(job->TargetFolder, "/vol/d/out/");
  EXPECT_EQ(job->Status, "Waiting");
  EXPECT_EQ(job->TotalSize, 5000u);
  EXPECT_EQ(job->FileCount, 2u);
  EXPECT_EQ(list.TotalFiles, 2u);
  // The byte sum is divided once and cut: 5000 / 1024 gives 4. Cutting each file on its own would
  // give 2 + 1 = 3.
  EXPECT_EQ(list.TotalKB, 4);

  std::vector<std::string> statuses;
  // The callback receives the job's source and the new status. It is set after the add, so the
  // initial "Waiting" is not collected.
  job->OnStatus = [&](const std::string& s, const std::string& st) { statuses.push_back(s + "=" + st); };
  job->SetStatus("Active");
  EXPECT_EQ(statuses, std::vector<std::string>{tmp / "src" + "=Active"});

  list.RemoveBySource(tmp / "src");
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.TotalFiles, 0u);
  EXPECT_EQ(list.TotalKB, 0);
  // The size event comes before the added or removed event, so a listener to the latter has
  // already been given the new total.
  EXPECT_EQ(events,
            (std::vector<std::string>{"kb 4", "added game.tar.iso", "kb 0", "removed " + tmp / "src"}));
}

TEST_F(CreationList, DuplicatesAreRefusedAndTheListStays) {
  vol.Free["d"] = 10 * GB;
  tmp.Write("Src/a", "a");
  tmp.Write("other/a", "a");
  list.AddJob(tmp / "Src", "/vol/d", "Game", false);
  // Names are compared after the extension is normalised and without regard to case: "GAME.ISO"
  // turns into "GAME.iso", which clashes with "Game.iso". The message keeps the case that was
  // typed.
  EXPECT_EQ(ErrorOf([&] { list.AddJob(tmp / "other", "/vol/d", "GAME.ISO", false); }),
            "Filename \"GAME.iso\" is allready selected!");
  EXPECT_EQ(ErrorOf([&] { list.AddJob(tmp / "other", "/vol/d", "game", false); }),
            "Filename \"game.iso\" is allready selected!");
  // Despite its name, this ends up ending in "SRC". It differs from the queued "Src" by case
  // alone, and the image name "two" is new, so the source check is the one that answers.
  std::string lower = tmp / "src";
  lower.replace(lower.size() - 3, 3, "SRC");
  EXPECT_EQ(ErrorOf([&] { list.AddJob(lower, "/vol/d", "two", false); }),
            "Source Folder \"" + lower + "\" is allready selected!");
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.TotalFiles, 1u);
}

// The limit is exact: 4294967296 bytes are refused and one byte less passes. An unknown file
// system (an empty type) is treated like FAT, while ext4 passes although the message speaks of
// NTFS.
TEST_F(CreationList, FourGiBRuleByFileSystem) {
  struct Case {
    uint64_t bytes;
    const char* fs;
    bool refused;
  };
  const std::vector<Case> cases = {
      {4294967296ull, "vfat", true},  {4294967296ull, "msdos", true}, {4294967296ull, "", true},
      {4294967295ull, "vfat", false}, {4294967296ull, "ext4", false}, {4294967296ull, "ntfs3", false},
  };
  const std::string src = Source("big", 4294967296ull);
  const std::string below = Source("below", 4294967295ull);
  // Ample room, so a refusal here cannot come from the free-space check.
  vol.Free["d"] = 100 * GB;
  for (const Case& c : cases) {
    // A new list for each case, since the same image name and source would be refused as
    // duplicates in a shared one.
    TcISOHolder l(&vol);
    vol.Type["d"] = c.fs;
    const std::string err =
        ErrorOf([&] { l.AddJob(c.bytes == 4294967296ull ? src : below, "/vol/d", "x", false); });
    EXPECT_EQ(err, c.refused ? "Non-NTFS partition and 4GB filesize!" : "") << c.fs << " " << c.bytes;
  }
}

TEST_F(CreationList, FreeSpaceIsSharedPerVolume) {
  const std::string a = Source("a", 3 * GB), b = Source("b", 3 * GB);
  vol.Free["d"] = 5 * GB;
  vol.Free["e"] = 5 * GB;
  list.AddJob(a, "/vol/d/x", "a", false);
  // Both folders lie on "d", so the sizes add up: 3 + 3 = 6 GB against 5 GB free.
  EXPECT_EQ(ErrorOf([&] { list.AddJob(b, "/vol/d/y", "b", false); }),
            "There is not enough free space on disk");
  EXPECT_EQ(ErrorOf([&] { list.AddJob(b, "/vol/e/y", "b", false); }), "");  // another volume

  // Removing the source after the build lets local jobs skip the check.
  TcISOHolder skip(&vol);
  Config.RemoveSource = true;
  skip.AddJob(a, "/vol/d/x", "a", false);
  EXPECT_EQ(ErrorOf([&] { skip.AddJob(b, "/vol/d/y", "b", false); }), "");

  // Equality passes: exactly the KB needed.
  TcISOHolder exact(&vol);
  Config.RemoveSource = false;
  // Evaluated left to right, this rounds down to a whole KB: 2929687 * 1024 = 2,999,999,488, which
  // is 512 bytes less than the source. It still passes because the check compares whole KB.
  vol.Free["f"] = 3 * GB / 1024 * 1024;
  EXPECT_EQ(ErrorOf([&] { exact.AddJob(a, "/vol/f", "a", false); }), "");
}

TEST_F(CreationList, EditCountsTheJobOnceAndChecksTheName) {
  const std::string a = Source("a", 3 * GB), b = Source("b", 1 * GB);
  // Each volume has room for exactly its own job, so any double counting shows up as a refusal.
  vol.Free["d"] = 3 * GB;
  vol.Free["e"] = 1 * GB;
  list.AddJob(a, "/vol/d/x", "a", false);
  list.AddJob(b, "/vol/e/x", "b", false);
  TcISO* job = list.FindBySource(a);
  // Counting the job's old size beside its new one would need 6 GB of the 3 GB on "d".
  EXPECT_EQ(ErrorOf([&] { list.EditJob(job, "/vol/d/x", "renamed"); }), "");
  EXPECT_EQ(job->ImageName, "renamed.iso");
  EXPECT_EQ(ErrorOf([&] { list.EditJob(job, "/vol/d/x", "B"); }), "Filename \"B.iso\" is allready selected!");
  // "e" has 1 GB in all, already claimed by "b", so the 3 GB job cannot move there.
  EXPECT_EQ(ErrorOf([&] { list.EditJob(job, "/vol/e", "moved"); }), "There is not enough free space on disk");
  // A refused edit changes neither name nor folder, so the checks have to run before anything is
  // assigned.
  EXPECT_EQ(job->ImageName, "renamed.iso");
  EXPECT_EQ(job->TargetFolder, "/vol/d/x/");
}

TEST_F(CreationList, JobFileRoundTripAppends) {
  vol.Free["d"] = 10 * GB;
  tmp.Write("one/a", "1");
  tmp.Write("two/a", "22");
  list.AddJob(tmp / "one", "/vol/d/x", "first", false);
  list.AddJob(tmp / "two", "/vol/d/y", "second", false);
  const std::string file = tmp / "jobs.cjf";
  list.SaveToFile(file);
  TIniFile ini(file);
  // Sections count from 1 while the list counts from 0, so Job2 is GetJob(1). The values are saved
  // in their normalised form, with the extension and the closing slash.
  EXPECT_EQ(ini.ReadString("Job2", "isoname", ""), "second.iso");
  EXPECT_EQ(ini.ReadString("Job2", "targetdir", ""), "/vol/d/y/");
  EXPECT_EQ(ini.ReadString("Job2", "local", ""), "1");

  TcISOHolder again(&vol);
  tmp.Write("three/a", "333");
  again.AddJob(tmp / "three", "/vol/d/z", "third", false);
  // Loading appends: "third" stays at index 0 and the two jobs of the file follow at 1 and 2.
  again.LoadFromFile(file);
  ASSERT_EQ(again.Count(), 3u);
  EXPECT_EQ(again.GetJob(1)->Source, tmp / "one");
  EXPECT_EQ(again.GetJob(2)->ImageName, "second.iso");
  EXPECT_EQ(again.TotalFiles, 3u);
  // Loading the same file again stops at its first job, a duplicate; nothing more is added.
  EXPECT_NE(ErrorOf([&] { again.LoadFromFile(file); }), "");
  EXPECT_EQ(again.Count(), 3u);
}

TEST_F(CreationList, JobFileEdges) {
  vol.Free["d"] = 10 * GB;
  tmp.Write("missing.cjf", "[Other]\nx=1\n");
  EXPECT_EQ(ErrorOf([&] { list.LoadFromFile(tmp / "missing.cjf"); }), "There are no jobs in this file");
  tmp.Write("src/a", "a");
  // Section and key names are matched without regard to case, and a job without a "local" key is
  // taken as local. In the expression, / binds tighter than +, so the path is complete before the
  // text is joined.
  tmp.Write("nolocal.cjf",
            "[Jobcount]\nCount=1\n[job1]\nISONAME=x\ntargetdir=/vol/d\nsource=" + tmp / "src" + "\n");
  list.LoadFromFile(tmp / "nolocal.cjf");
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_FALSE(list.GetJob(0)->FromFtp);
  EXPECT_EQ(list.GetJob(0)->ImageName, "x.iso");
  tmp.Write("nosource.cjf", "[Jobcount]\ncount=1\n[Job1]\nisoname=y\ntargetdir=/vol/d\n");
  EXPECT_EQ(ErrorOf([&] { list.LoadFromFile(tmp / "nosource.cjf"); }), "Select source folder");
  // A negative count loads nothing and is no error, unlike a file with no count at all.
  tmp.Write("negative.cjf", "[Jobcount]\ncount=-2\n");
  EXPECT_EQ(ErrorOf([&] { list.LoadFromFile(tmp / "negative.cjf"); }), "");
  EXPECT_EQ(list.Count(), 1u);

  // A local source cut by a NUL would be measured as its parent at every level, for ever.
  tmp.Write("nul.cjf", "[Jobcount]\ncount=1\n[Job1]\nisoname=z\ntargetdir=/vol/d\nlocal=1\nsource=" +
                           tmp / "src" + std::string(1, '\0') + "x\n");
  EXPECT_EQ(ErrorOf([&] { list.LoadFromFile(tmp / "nul.cjf"); }),
            "\"" + tmp / "nul.cjf" +
                "\": the value of \"source\" in [Job1] holds a control character, which a "
                "path may not");
  EXPECT_EQ(list.Count(), 1u);
}

TEST_F(CreationList, UnmeasurableSourceIsRefused) {
  vol.Free["d"] = 10 * GB;
  EXPECT_NE(ErrorOf([&] { list.AddJob(tmp / "nowhere", "/vol/d", "x", false); }), "");
  EXPECT_EQ(list.Count(), 0u);
}

TEST_F(CreationList, ChecksComeInTheirOrder) {
  // Each case fails two checks; the earlier one speaks.
  vol.Free["d"] = 10 * GB;
  vol.Free["f"] = 1 * GB;
  vol.Type["f"] = "vfat";
  tmp.Write("queued/a", "a");
  list.AddJob(tmp / "queued", "/vol/d", "queued", false);
  // The job stays in the list with its folder gone, so a check that measured first would report an
  // I/O error instead of the duplicate.
  std::filesystem::remove_all(tmp / "queued");  // a second measuring would now fail
  // 4 GiB is too large for vfat and also exceeds the 1 GB free on "f", so this source fails both
  // of the last two checks.
  const std::string big = Source("big", 4294967296ull);
  struct Case {
    std::string source, target, name, error;
  } cases[] = {
      // the name before the source
      {tmp / "queued", "/vol/d", "QUEUED", "Filename \"QUEUED.iso\" is allready selected!"},
      // the source before measuring it
      {tmp / "queued", "/vol/f", "new", "Source Folder \"" + tmp / "queued" + "\" is allready selected!"},
      // measuring before the file-system and free-space checks
      {tmp / "nowhere", "/vol/f", "new", "I/O error "},
      // the 4 GiB rule before free space
      {big, "/vol/f", "new", "Non-NTFS partition and 4GB filesize!"},
  };
  for (const Case& c : cases) {
    const std::string err = ErrorOf([&] { list.AddJob(c.source, c.target, c.name, false); });
    // The expected text is a prefix, as the I/O message goes on with details. If nothing was
    // refused, err is empty and the comparison still fails.
    EXPECT_EQ(err.substr(0, c.error.size()), c.error) << err;
  }
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.TotalFiles, 1u);
}
