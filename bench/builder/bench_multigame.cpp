// Builds a multigame image (a small menu root, two game folders and one game image, a little over
// 1 GiB in all) as the multigame writers do, reporting to a display paced like the build window,
// and in the same run copies the same sources (the folders' files and the whole game image) into
// one file with cat. Runs alternate; prints the median ratio (goal: at most 1.25) and the peak memory
// for sources of an eighth of the bytes and for the full ones (goal: about the same).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/builder/BenchTrees.h"
#include "core/XDFSMakerUnit.h"
#include "multigame/MultigameBuild.h"

namespace fs = std::filesystem;

namespace {

// Paces repaints as the window does and counts what a window would draw.
struct TPacedDisplay : work::IWorkDisplay {
  work::TPaceKeeper Pace;
  int Repaints = 0, Labels = 0;
  void SetLabel(std::string_view, const std::string&) override { ++Labels; }
  void Pump(bool force) override {
    if (Pace.Due(force)) ++Repaints;
  }
};

struct TSources {
  fs::path Root, FolderA, FolderB, Image;
};

// The menu root, two game folders and a game image built from a third tree, at 1/`scale` of the bytes.
TSources MakeSources(const fs::path& work, const std::string& tag, int scale) {
  TSources s{work / (tag + "-root"), work / (tag + "-game-a"), work / (tag + "-game-b"),
             work / (tag + "-game-c.iso")};
  bench::MakeTree(s.Root, 40, scale);
  bench::MakeTree(s.FolderA, 1000, scale);
  bench::MakeTree(s.FolderB, 1000, scale);
  if (!fs::exists(s.Image)) {
    const fs::path tree = work / (tag + "-game-c");
    bench::MakeTree(tree, 1000, scale);
    TXBOX_FILESYSTEM b;
    b.SetSource(tree);
    if (!b.CreateImage(s.Image, tree, false).IsFinished()) throw std::runtime_error("game image not built");
    fs::remove_all(tree);
  }
  return s;
}

double Build(const TSources& s, const fs::path& image, TPacedDisplay& display) {
  const auto t = std::chrono::steady_clock::now();
  const work::TWorkOutcome o =
      uMultigame::BuildMultigameImage({s.FolderA.string(), s.FolderB.string(), s.Image.string()},
                                      s.Root.string(), image.string(), nullptr, nullptr, display);
  if (!o.IsFinished()) throw std::runtime_error("build failed: " + o.Message);
  ::sync();
  return bench::Seconds(t);
}

double Cat(const TSources& s, const fs::path& out) {
  const auto t = std::chrono::steady_clock::now();
  const std::string cmd = "{ cat '" + s.Image.string() + "'; find '" + s.Root.string() + "' '" +
                          s.FolderA.string() + "' '" + s.FolderB.string() +
                          "' -type f ! -name '.*' -print0 | xargs -0 cat; } > '" + out.string() + "' && sync";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("cat failed");
  return bench::Seconds(t);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::absolute(argc > 1 ? argv[1] : "bench-tmp/multigame");
  fs::create_directories(work);
  const TSources small = MakeSources(work, "small", 8), large = MakeSources(work, "large", 1);
  uintmax_t bytes = fs::file_size(large.Image);
  for (const fs::path& tree : {large.Root, large.FolderA, large.FolderB})
    for (auto& e : fs::recursive_directory_iterator(tree))
      if (e.is_regular_file() && e.path().filename().string()[0] != '.') bytes += e.file_size();

  TPacedDisplay display;
  Build(small, work / "small.iso", display);
  const long smallPeak = bench::PeakKiB();
  std::vector<double> ratios, builds, cats;
  for (int round = 0; round < 5; ++round) {  // alternate, so both see the same cache state
    cats.push_back(Cat(large, work / "cat.out"));
    builds.push_back(Build(large, work / "large.iso", display));
    ratios.push_back(builds.back() / cats.back());
  }
  const long largePeak = bench::PeakKiB();
  for (const char* f : {"cat.out", "large.iso", "small.iso"}) fs::remove(work / f);
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };

  std::printf("multigame image build: 2 game folders and 1 game image, %.2f GiB\n", bytes / 1073741824.0);
  std::printf("  build %.3f s, cat %.3f s (medians), median ratio %.2f (goal <= 1.25)\n", median(builds),
              median(cats), median(ratios));
  std::printf("  %d repaints, %d label changes in the last build\n", display.Repaints, display.Labels);
  std::printf("  peak RSS: %ld KiB after the 1/8 sources, %ld KiB after the full ones\n", smallPeak,
              largePeak);
  return 0;
}
