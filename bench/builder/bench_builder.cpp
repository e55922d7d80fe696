// Builds an image from a generated tree of a little over 1 GiB (a few thousand files of mixed
// sizes) and, in the same run, copies every source file into one file with cat. Prints both
// times and their ratio (goal: at most 1.25), and the builder's peak memory for a tree of the
// same shape with an eighth of the bytes and for the full tree (goal: about the same).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/builder/BenchTrees.h"
#include "core/XDFSMakerUnit.h"

namespace fs = std::filesystem;

namespace {

using bench::MakeTree;
using bench::PeakKiB;
using bench::Seconds;

double Build(const fs::path& tree, const fs::path& image) {
  const auto t = std::chrono::steady_clock::now();
  TXBOX_FILESYSTEM b;
  b.SetSource(tree);
  if (!b.CreateImage(image, tree, false).IsFinished()) throw std::runtime_error("build failed");
  ::sync();
  return Seconds(t);
}

double Cat(const fs::path& tree, const fs::path& out) {
  const auto t = std::chrono::steady_clock::now();
  const std::string cmd = "cd '" + tree.string() +
                          "' && find . -type f ! -name '.*' -print0 | xargs -0 cat > '" + out.string() +
                          "' && sync";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("cat failed");
  return Seconds(t);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::absolute(argc > 1 ? argv[1] : "bench-tmp/builder");
  const int files = 3000;
  const fs::path small = work / "small", large = work / "large";
  MakeTree(small, files, 8);
  MakeTree(large, files, 1);
  uintmax_t bytes = 0;
  for (auto& e : fs::recursive_directory_iterator(large))
    if (e.is_regular_file()) bytes += e.file_size();

  Build(small, work / "small.iso");
  const long smallPeak = PeakKiB();
  double bestBuild = 1e9, bestCat = 1e9;
  for (int round = 0; round < 3; ++round) {  // alternate, so both see the same cache state
    bestCat = std::min(bestCat, Cat(large, work / "cat.out"));
    bestBuild = std::min(bestBuild, Build(large, work / "large.iso"));
  }
  const long largePeak = PeakKiB();
  fs::remove(work / "cat.out");
  fs::remove(work / "large.iso");
  fs::remove(work / "small.iso");

  std::printf("image build: %d files, %.2f GiB\n", files, bytes / 1073741824.0);
  std::printf("  build %.3f s, cat %.3f s, ratio %.2f (goal <= 1.25)\n", bestBuild, bestCat,
              bestBuild / bestCat);
  std::printf("  peak RSS: %ld KiB after the 1/8 tree, %ld KiB after the full tree\n", smallPeak, largePeak);
  return 0;
}
