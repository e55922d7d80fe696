// Image building against the copy floor: the builder makes an image of a generated tree of 2 GiB in
// 3,600 files of mixed sizes, and `cat` copies every source file of the same tree into one file (with
// the kernel's copy_file_range, file by file); a third leg builds with the file data through the
// image's buffer instead. The legs run alternately, each writing a new file that is removed right
// after it (outside the timing), each starting once the kernel has written what earlier legs left
// dirty (nothing syncs), with the source in the page cache for both. Prints the median and spread of
// the per-pair ratio (goal: building at most 0.75 times cat), and the builder's peak memory for the
// tree and for one of an eighth of its bytes (goal: flat in the image size).
//
//   bench_builder <scratch folder>      (emptied at the end)

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/BenchCommon.h"
#include "core/XDFSMakerUnit.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

void Build(const fs::path& tree, const fs::path& image, bool kernelCopy = true) {
  TXBOX_FILESYSTEM b;
  b.KernelCopy = kernelCopy;
  b.SetSource(tree.string());
  b.SetImageFile(image.string());
  if (!b.CreateImage(image.string(), tree.string(), false).IsFinished())
    throw std::runtime_error("build failed");
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::absolute(argc > 1 ? argv[1] : "bench-tmp/builder");
  const int files = 3600, rounds = 7;
  fs::remove_all(work);
  fs::create_directories(work);
  const fs::path large = work / "large", small = work / "small";
  Phase("making the source trees");
  MakeTree(large, files, 1);
  MakeTree(small, files, 8);
  uint64_t bytes = 0;
  for (auto& e : fs::recursive_directory_iterator(large))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') bytes += e.file_size();
  // cat gets the files as one list made beforehand, so its leg is the copy alone.
  Run("cd " + Quote(large) + " && find . -type f ! -name '.*' -print0 | sort -z > " + Quote(work / "files"));
  WarmTree(large);
  Phase("waiting for the kernel to write what is dirty");
  SettleWriteback(30);  // the trees just written reach the disk before the first leg
  Phase("build, cat and buffered build, alternately");

  const fs::path image = work / "image.iso", catOut = work / "cat.out";
  uint64_t imageBytes = 0;
  const auto t = Alternate(
      rounds,
      {{"build", [&] { Build(large, image); },
        [&] {
          imageBytes = fs::file_size(image);
          fs::remove(image);
        }},
       {"cat",
        [&] {
          Run("cd " + Quote(large) + " && xargs -0 -a " + Quote(work / "files") + " cat > " + Quote(catOut));
        },
        [&] { fs::remove(catOut); }},
       // The same build with the file data through the image's buffer instead of the kernel's copy.
       {"buffered build", [&] { Build(large, image, false); }, [&] { fs::remove(image); }}});

  Phase("peak memory of builds");
  const TPeak smallPeak = PeakOf([&] { Build(small, work / "small.iso"); });
  fs::remove(work / "small.iso");
  const TPeak largePeak = PeakOf([&] { Build(large, image); });
  fs::remove(image);

  std::printf("== image build: %d files, %.2f GiB of data, image %.2f GiB ==\n", files, bytes / 1073741824.0,
              imageBytes / 1073741824.0);
  const bool met = PrintRatio("build", t[0], "cat", t[1], 0.75);
  PrintRatio("buffered build", t[2], "cat", t[1], 0.75);
  const bool flat = largePeak.PeakKiB - smallPeak.PeakKiB < 1024;
  std::printf(
      "  peak RSS of a build: %ld KiB for the 1/8 tree, %ld KiB for the full tree (%+ld KiB; %ld KiB "
      "resident before either); goal: flat: %s\n",
      smallPeak.PeakKiB, largePeak.PeakKiB, largePeak.PeakKiB - smallPeak.PeakKiB, largePeak.StartKiB,
      flat ? "met" : "NOT MET");
  std::printf("builder goals: %s\n", met && flat ? "all met" : "NOT all met");
  fs::remove_all(work);
  return 0;
}
