// Extraction against the copy floor, and opening images with many entries.
//
//   xiso_bench <scratch folder>      (emptied at the end)
//
// Extraction: the builder makes an image of a generated tree of 2 GiB in 3,600 files of mixed sizes;
// one extraction of it is kept as the reference tree. Then the extraction of the whole image (with a
// progress procedure that keeps a window's pace, as the progress windows do) and `cp -r` of the
// reference tree (the same bytes into the same files) run alternately, each into a new folder that is
// removed right after it (outside the timing), each starting once the kernel has written what earlier
// legs left dirty (nothing syncs), the image and the reference tree both in the page cache. Prints the median and spread of the per-pair ratio (goal: at most 1.0), and
// the peak memory of an extraction of this image and of one of an eighth of its bytes (goal: flat).
//
// Opening: images of 100,000 and 1,000,000 entries (folders of 1,000 empty files), written table by
// table, are opened 7 times each; prints the median open time (goal: 1,000,000 entries under 1 s) and
// the peak memory of one open in a process of its own (goal: under 100 MB for 1,000,000 entries).

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchCommon.h"
#include "core/XDFSMakerUnit.h"
#include "core/XdvdfsLayout.h"
#include "core/uISOExtract.h"
#include "platform/FileStream.h"
#include "platform/Work.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

void Build(const fs::path& source, const fs::path& image) {
  TXBOX_FILESYSTEM b;
  b.SetSource(source.string());
  b.SetImageFile(image.string());
  if (!b.CreateImage(image.string(), source.string(), false).IsFinished())
    throw std::runtime_error("build failed");
}

// A display as the progress windows are: keeps the values of each block, repaints at its pace.
struct TPacedDisplay : work::IWorkDisplay {
  uint64_t Calls = 0;
  work::TPaceKeeper Pace;
  work::TWorkProgress Last;
  std::string Name;

  void Progress(const work::TWorkProgress& p) override {
    ++Calls;
    if (Name != p.FileName) Name = p.FileName;
    Last = p;
    Last.FileName = Name;
  }
  void Pump(bool force) override { Pace.Due(force); }
};

void Extract(TxISO& iso, const fs::path& target, TPacedDisplay& display) {
  fs::create_directories(target);
  iso.TotalDone = 0;
  iso.ExtractFolder(0, target.string(), nullptr, display);
}

// An image of `folders` folders of `files` empty files each, named like real game files, written table
// by table: the root at sector 33, then each folder's table.
void WriteManyEntries(const fs::path& path, int folders, int files) {
  auto name = [](const char* stem, int i) {
    char b[32];
    std::snprintf(b, sizeof b, "%s%06d.bin", stem, i);
    return std::string(b);
  };
  auto tableBytes = [](const std::vector<std::string>& names) {
    uint64_t pos = 0;
    for (const auto& n : names) pos = xdvdfs::AfterEntry(xdvdfs::PlaceEntry(pos, n.size()), n.size());
    return xdvdfs::RoundUpToSector(pos);
  };
  auto table = [](const std::vector<std::string>& names, const std::vector<uint32_t>& sectors,
                  const std::vector<uint32_t>& sizes, bool foldersTable, std::vector<uint8_t>& out) {
    std::fill(out.begin(), out.end(), xdvdfs::kPadByte);
    uint64_t pos = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      pos = xdvdfs::PlaceEntry(pos, names[i].size());
      TDirEntry e;
      e.SetName(names[i]);
      e.Attributes = foldersTable ? xdvdfs::kAttrDirectory : xdvdfs::kAttrArchive;
      e.StartSector = sectors[i];
      e.FileSize = sizes[i];
      xdvdfs::EncodeDirEntry(e, out, static_cast<size_t>(pos));
      pos = xdvdfs::AfterEntry(pos, names[i].size());
    }
  };
  std::vector<std::string> folderNames, fileNames;
  for (int d = 0; d < folders; ++d) folderNames.push_back(name("folder_", d));
  for (int f = 0; f < files; ++f) fileNames.push_back(name("file_", f));
  const uint64_t rootBytes = tableBytes(folderNames), folderBytes = tableBytes(fileNames);
  std::vector<uint32_t> sectors, sizes;
  uint32_t next = static_cast<uint32_t>(33 + rootBytes / 2048);
  for (int d = 0; d < folders; ++d) {
    sectors.push_back(next);
    sizes.push_back(static_cast<uint32_t>(folderBytes));
    next += static_cast<uint32_t>(folderBytes / 2048);
  }
  TFileStream f = TFileStream::Create(path.string());
  std::vector<uint8_t> head(33 * 2048, 0);
  xdvdfs::TVolumeDescriptor d;
  d.RootSector = 33;
  d.RootSize = static_cast<uint32_t>(rootBytes);
  xdvdfs::EncodeVolumeDescriptor(d, std::span<uint8_t>(head.data() + 32 * 2048, 2048));
  f.Write(head.data(), head.size());
  std::vector<uint8_t> root(rootBytes);
  table(folderNames, sectors, sizes, true, root);
  f.Write(root.data(), root.size());
  std::vector<uint8_t> folder(folderBytes);
  table(fileNames, std::vector<uint32_t>(files, 0), std::vector<uint32_t>(files, 0), false, folder);
  for (int k = 0; k < folders; ++k) f.Write(folder.data(), folder.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xiso_bench <scratch folder>\n");
    return 2;
  }
  const fs::path tmp = fs::absolute(argv[1]);
  const int rounds = 7;
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  bool met = true;

  // ---- extraction ------------------------------------------------------------------------------
  Phase("making the source trees and their images");
  MakeTree(tmp / "src", 3600, 1);
  Build(tmp / "src", tmp / "big.iso");
  MakeTree(tmp / "src-small", 3600, 8);
  Build(tmp / "src-small", tmp / "small.iso");
  fs::remove_all(tmp / "src");
  fs::remove_all(tmp / "src-small");
  Run("cat " + Quote(tmp / "big.iso") + " > /dev/null");  // in the page cache for every leg

  TxISO iso;
  iso.Open((tmp / "big.iso").string());
  TPacedDisplay progress;
  Extract(iso, tmp / "ref", progress);  // the tree cp copies, now in the page cache too
  Phase("waiting for the kernel to write what is dirty");
  SettleWriteback(30);  // and on the disk, before the first leg
  Phase("extraction and cp -r, alternately");
  TPacedDisplay timed;
  const auto t = Alternate(
      rounds, {{"extract", [&] { Extract(iso, tmp / "out", timed); }, [&] { fs::remove_all(tmp / "out"); }},
               {"cp -r", [&] { Run("cp -r " + Quote(tmp / "ref") + " " + Quote(tmp / "copy")); },
                [&] { fs::remove_all(tmp / "copy"); }}});
  fs::remove_all(tmp / "ref");
  Phase("peak memory of extractions");
  const TPeak smallPeak = PeakOf([&] {
    TxISO small;
    small.Open((tmp / "small.iso").string());
    TPacedDisplay pr;
    Extract(small, tmp / "peak", pr);
  });
  fs::remove_all(tmp / "peak");
  const TPeak largePeak = PeakOf([&] {
    TxISO large;
    large.Open((tmp / "big.iso").string());
    TPacedDisplay pr;
    Extract(large, tmp / "peak", pr);
  });
  fs::remove_all(tmp / "peak");

  std::printf("== extraction: image %.2f GiB, %d files, %d folders, %.2f GiB of file data ==\n",
              double(fs::file_size(tmp / "big.iso")) / (1 << 30), iso.FileCount, iso.FolderCount,
              double(iso.TotalSize) / (1 << 30));
  met &= PrintRatio("extract", t[0], "cp -r", t[1], 1.0);
  // What the display's side of those calls costs, alone: the same number of blocks reported.
  TPacedDisplay alone;
  const uint64_t perRun = timed.Calls / rounds;
  const std::string name = (tmp / "out/some/file.bin").string();
  const double displaySeconds = Seconds([&] {
    for (uint64_t i = 0; i < perRun; ++i) {
      alone.Progress({name, 1, 2, int64_t(i), int64_t(i), 2048});
      alone.Pump(false);
    }
  });
  std::printf(
      "  the display's part: %llu block calls take %.1f ms alone, %.2f%% of an extraction (goal: well "
      "under 1%%)\n",
      static_cast<unsigned long long>(perRun), displaySeconds * 1000, 100 * displaySeconds / Median(t[0]));
  std::printf("  per extraction %llu progress calls, %d repaints, %d clock reads (%.1f calls a read)\n",
              static_cast<unsigned long long>(timed.Calls / rounds), timed.Pace.Repaints() / rounds,
              timed.Pace.ClockReads() / rounds, double(timed.Calls) / std::max(1, timed.Pace.ClockReads()));
  const bool flat = largePeak.PeakKiB - smallPeak.PeakKiB < 1024;
  met &= flat;
  std::printf(
      "  peak RSS of an extraction: %ld KiB for the 1/8 image, %ld KiB for the full one (%+ld KiB); goal: "
      "flat: %s\n",
      smallPeak.PeakKiB, largePeak.PeakKiB, largePeak.PeakKiB - smallPeak.PeakKiB, flat ? "met" : "NOT MET");
  fs::remove(tmp / "big.iso");
  fs::remove(tmp / "small.iso");

  // ---- opening ---------------------------------------------------------------------------------
  std::printf("== opening images with many entries ==\n");
  double perEntry[2] = {};
  int k = 0;
  for (int folders : {100, 1000}) {
    const fs::path image = tmp / "many.iso";
    Phase(folders == 100 ? "opening 100,000 entries" : "opening 1,000,000 entries");
    WriteManyEntries(image, folders, 999);
    const TPeak peak = PeakOf([&] {
      TxISO many;
      many.Open(image.string());
    });
    std::vector<double> times;
    size_t entries = 0;
    for (int round = 0; round < 7; ++round) {
      TxISO many;
      times.push_back(Seconds([&] { many.Open(image.string()); }));
      entries = many.Entries.size();
    }
    const double t = Median(times);
    perEntry[k++] = t / double(entries);
    std::printf(
        "%zu entries: open %.1f ms (median of 7, %.3f us per entry), peak RSS %ld KiB (%ld KiB above "
        "the process's start)\n",
        entries, t * 1000, t * 1e6 / double(entries), peak.PeakKiB, peak.PeakKiB - peak.StartKiB);
    if (entries >= 1000000) {
      const bool fast = t < 1.0, light = peak.PeakKiB - peak.StartKiB < 100 * 1000;
      std::printf("  goals for 1,000,000 entries: open under 1 s: %s; peak memory under 100 MB: %s\n",
                  fast ? "met" : "NOT MET", light ? "met" : "NOT MET");
      met &= fast && light;
    }
    fs::remove(image);
  }
  std::printf("time per entry, 1,000,000 vs 100,000 entries: %.2fx (linear: about 1)\n",
              perEntry[1] / perEntry[0]);
  fs::remove_all(tmp);
  std::printf("xiso goals: %s\n", met ? "all met" : "NOT all met");
  return 0;
}
