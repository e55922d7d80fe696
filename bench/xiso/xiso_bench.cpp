// Extraction speed against cp, open time against the number of entries, and memory.
//
//   xiso_bench <scratch folder>
//
// Builds a source tree of about 1.2 GiB (a few thousand small files, some larger ones, one file over
// 512 MiB, empty files and folders), makes an image of it with the builder, then with a warm page
// cache times the extraction of the whole image against `cp -r` of the extracted tree (the same bytes
// into the same number of files). Then times opening images of 10,000 and 100,000 entries and counts
// the table reads. The scratch folder is emptied at the end.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/XDFSMakerUnit.h"
#include "core/uISOExtract.h"
#include "platform/FileStream.h"

namespace fs = std::filesystem;

namespace {

double Seconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

long PeakRssKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

std::string Q(const fs::path& p) {
  return "'" + p.string() + "'";
}

// A file of `size` bytes of a cheap pattern, written in 1 MiB pieces.
void MakeFile(const fs::path& p, uint64_t size, unsigned seed) {
  TFileStream f = TFileStream::Create(p.string());
  std::vector<uint8_t> chunk(1 << 20);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>((i * 2654435761u + seed) >> 13);
  for (uint64_t done = 0; done < size;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - done));
    chunk[0] = static_cast<uint8_t>(done >> 20);
    f.Write(chunk.data(), n);
    done += n;
  }
}

uint64_t MakeSourceTree(const fs::path& root) {
  uint64_t total = 0;
  unsigned seed = 1;
  auto add = [&](const fs::path& p, uint64_t size) {
    MakeFile(p, size, seed++);
    total += size;
  };
  fs::create_directories(root / "media");
  add(root / "big.bin", 600ull << 20);  // one file over 512 MiB
  for (int d = 0; d < 40; ++d) {
    const fs::path dir = root / ("data" + std::to_string(d)) / ("sub" + std::to_string(d % 3));
    fs::create_directories(dir);
    for (int i = 0; i < 70; ++i)
      add(dir / ("small" + std::to_string(i) + ".dat"), 512 + (i * 7919u) % (60 << 10));
    for (int i = 0; i < 5; ++i)
      add(dir / ("mid" + std::to_string(i) + ".dat"), (1u << 20) + (i * 777777u) % (3u << 20));
    for (int i = 0; i < 3; ++i) add(dir / ("empty" + std::to_string(i)), 0);
    fs::create_directories(root / ("data" + std::to_string(d)) / "emptyfolder");
  }
  return total;
}

void MakeManyEntriesTree(const fs::path& root, int folders, int filesPerFolder) {
  for (int d = 0; d < folders; ++d) {
    const fs::path dir = root / ("folder" + std::to_string(d));
    fs::create_directories(dir);
    for (int i = 0; i < filesPerFolder; ++i)
      TFileStream::Create((dir / ("f" + std::to_string(i) + ".x")).string());
  }
}

void Build(const fs::path& source, const fs::path& image) {
  TXBOX_FILESYSTEM b;
  b.SetSource(source.string());
  b.SetImageFile(image.string());
  if (!b.CreateImage(image.string(), source.string(), false).IsFinished()) {
    std::fprintf(stderr, "build failed\n");
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xiso_bench <scratch folder>\n");
    return 2;
  }
  const fs::path tmp = argv[1];
  fs::remove_all(tmp);
  fs::create_directories(tmp);

  std::printf("== extraction of a large image ==\n");
  const uint64_t bytes = MakeSourceTree(tmp / "src");
  const double build = Seconds([&] { Build(tmp / "src", tmp / "big.iso"); });
  fs::remove_all(tmp / "src");
  Run("cat " + Q(tmp / "big.iso") + " > /dev/null");  // warm the page cache

  TxISO iso;
  iso.Open((tmp / "big.iso").string());
  const long rssOpened = PeakRssKiB();
  std::printf("image: %.2f GiB, %d files, %d folders (built in %.2f s)\n",
              double(fs::file_size(tmp / "big.iso")) / (1 << 30), iso.FileCount, iso.FolderCount, build);

  double bestExtract = 1e9, bestCp = 1e9;
  uint64_t calls = 0;
  for (int round = 0; round < 2; ++round) {
    fs::remove_all(tmp / "out");
    fs::remove_all(tmp / "copy");
    fs::create_directories(tmp / "out");
    Run("sync");
    calls = 0;
    iso.TotalDone = 0;
    struct TCounter : work::IWorkDisplay {
      uint64_t& Calls;
      explicit TCounter(uint64_t& calls) : Calls(calls) {}
      void Progress(const work::TWorkProgress&) override { ++Calls; }
    } counter(calls);
    bestExtract = std::min(bestExtract,
                           Seconds([&] { iso.ExtractFolder(0, (tmp / "out").string(), nullptr, counter); }));
    Run("sync");
    bestCp = std::min(bestCp, Seconds([&] { Run("cp -r " + Q(tmp / "out") + " " + Q(tmp / "copy")); }));
  }
  const long rssExtracted = PeakRssKiB();
  std::printf("extract: %.3f s (%.0f MiB/s), %llu progress calls for %llu bytes\n", bestExtract,
              double(bytes) / (1 << 20) / bestExtract, static_cast<unsigned long long>(calls),
              static_cast<unsigned long long>(bytes));
  std::printf("cp -r:   %.3f s (%.0f MiB/s)\n", bestCp, double(bytes) / (1 << 20) / bestCp);
  std::printf("ratio extract / cp: %.2f (goal: at most 1.25)\n", bestExtract / bestCp);
  std::printf("peak RSS: %ld KiB after open, %ld KiB after extraction\n", rssOpened, rssExtracted);
  fs::remove_all(tmp / "out");
  fs::remove_all(tmp / "copy");
  fs::remove(tmp / "big.iso");

  std::printf("== opening images with many entries ==\n");
  double perEntry[2] = {};
  int k = 0;
  for (const auto& [folders, files] : std::vector<std::pair<int, int>>{{100, 99}, {1000, 99}}) {
    const fs::path src = tmp / "many", image = tmp / "many.iso";
    MakeManyEntriesTree(src, folders, files);
    Build(src, image);
    fs::remove_all(src);
    double best = 1e9;
    TxISO many;
    for (int round = 0; round < 3; ++round)
      best = std::min(best, Seconds([&] { many.Open(image.string()); }));
    // The same walk again, counting the reads it makes.
    TFileStream f = TFileStream::OpenRead(image.string());
    size_t reads = 0;
    TxISO counted;
    counted.WalkTree(
        [&](uint32_t sector, uint32_t size) {
          ++reads;
          std::vector<uint8_t> t(size);
          t.resize(f.PRead(t.data(), t.size(), uint64_t(sector) * 2048));
          return t;
        },
        33,
        [&] {
          std::vector<uint8_t> d(2048);
          f.PRead(d.data(), d.size(), 65536);
          return xdvdfs::DecodeVolumeDescriptor(d)->RootSize;
        }());
    perEntry[k++] = best / double(many.Entries.size());
    std::printf("%zu entries: open %.1f ms (%.2f us per entry), %zu table reads for %d folders + root\n",
                many.Entries.size(), best * 1000, best * 1e6 / double(many.Entries.size()), reads,
                many.FolderCount);
    fs::remove(image);
  }
  std::printf("time per entry, 100,000 vs 10,000 entries: %.2fx (linear: about 1)\n",
              perEntry[1] / perEntry[0]);
  std::printf("peak RSS at the end: %ld KiB\n", PeakRssKiB());
  fs::remove_all(tmp);
  return 0;
}
