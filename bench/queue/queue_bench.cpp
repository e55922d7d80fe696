// The queues through the real queue window, offscreen, against the plain tools and the core alone:
//
//   queue_bench <scratch folder>
//
// Makes a tree of a little under 2 GiB (3000 files of mixed sizes in 280 folders) and one of an
// eighth of the bytes, and images of both. Extraction: the window's extraction of the large image, the
// core's extraction of it without a window, and `cp -r` of a tree the core extracted (the same bytes
// into the same files). Creation: the window's build of the large tree, the builder alone, and `cat`
// of every source file into one file. Each leg starts with no leg's output left and after a sync, and
// writes into the page cache; the legs take turns at going first, round by round. Printed: the
// median per-round ratios of the window to its tool (goal: at most 1.1), of the core to the tool and
// of the window to the core, in wall time and in processor time (steadier where the kernel's page
// handling varies from run to run); and the window's peak memory after the small and the large image
// (goal: about the same). A scratch folder on tmpfs (/dev/shm) gives steadier wall times than a disk.

#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/progress/fISOProgress.h"
#include "bench/builder/BenchTrees.h"
#include "core/XDFSMakerUnit.h"
#include "core/uISOCreate.h"
#include "core/uISOExtract.h"
#include "platform/MessageBox.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 9;

// Answers the finish message, as the user would; an error ends the benchmark.
struct TQuietBox : IMessageBoxUI {
  int Show(const std::string& text, TMsgKind kind, unsigned, const std::string&) override {
    if (kind == TMsgKind::Error) {
      std::fprintf(stderr, "error: %s\n", text.c_str());
      std::exit(1);
    }
    return idOK;
  }
};

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what);
    std::exit(1);
  }
}

void Shell(const std::string& command) {
  Check(std::system(command.c_str()) == 0, command.c_str());
}

std::string Q(const fs::path& p) {
  return "'" + p.string() + "'";
}

// The processor time of this process and of the children it waited for, in seconds.
double ProcessorSeconds() {
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  const auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return s(self.ru_utime) + s(self.ru_stime) + s(children.ru_utime) + s(children.ru_stime);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The three legs of one comparison (window, core, tool). Before each, every leg's output is removed
// and the disk synced, so each starts from the same state.
struct TLegs {
  std::vector<std::function<void()>> Legs;
  std::function<void()> Clean;
  std::vector<double> Wall[3], Processor[3];

  // One round; the first leg moves on by one each round, so no leg always follows the same other.
  void Round(int round) {
    for (size_t i = 0; i < 3; ++i) {
      const size_t leg = (i + static_cast<size_t>(round)) % 3;
      Clean();
      ::sync();
      const double cpu = ProcessorSeconds();
      const auto t = std::chrono::steady_clock::now();
      Legs[leg]();
      Wall[leg].push_back(bench::Seconds(t));
      Processor[leg].push_back(ProcessorSeconds() - cpu);
    }
  }

  // The median of the per-round ratios of leg a to leg b.
  static double Ratio(const std::vector<double> (&of)[3], size_t a, size_t b) {
    std::vector<double> r;
    for (size_t i = 0; i < of[a].size(); ++i) r.push_back(of[a][i] / of[b][i]);
    return Median(r);
  }

  void Print(const char* tool) const {
    std::printf("wall: window %.3f s, core %.3f s, %s %.3f s (medians)\n", Median(Wall[0]), Median(Wall[1]),
                tool, Median(Wall[2]));
    std::printf("  window / %s: %.2f (goal <= 1.10); core / %s: %.2f; window / core: %.2f\n", tool,
                Ratio(Wall, 0, 2), tool, Ratio(Wall, 1, 2), Ratio(Wall, 0, 1));
    std::printf("processor: window %.3f s, core %.3f s, %s %.3f s (medians)\n", Median(Processor[0]),
                Median(Processor[1]), tool, Median(Processor[2]));
    std::printf("  window / %s: %.2f; core / %s: %.2f; window / core: %.2f\n", tool, Ratio(Processor, 0, 2),
                tool, Ratio(Processor, 1, 2), Ratio(Processor, 0, 1));
  }
};

void BuildImage(const fs::path& tree, const fs::path& image) {
  TXBOX_FILESYSTEM b;
  b.SetSource(tree);
  Check(b.CreateImage(image, tree, false).IsFinished(), "build");
}

void ExtractAlone(const fs::path& image, const fs::path& target) {
  TxISO iso;
  iso.Open(image);
  fs::create_directories(target);
  Check(iso.RunExtraction(0, target.string() + "/", nullptr, work::NullDisplay()).IsFinished(),
        "core extraction");
}

void ExtractInWindow(const fs::path& image, const fs::path& target) {
  TxISOHolder list;
  auto job = std::make_unique<TxISO>();
  job->Open(image);
  job->SetTarget(target.string() + "/");
  list.AddJob(std::move(job));
  Check(RunExtractJobs(list) == 1, "window extraction");
}

void CreateInWindow(const fs::path& tree, const fs::path& folder, const std::string& name) {
  TcISOHolder list;
  list.AddJob(tree, folder, name, false);
  Check(RunCreateJobs(list) == 1, "window build");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: queue_bench <scratch folder>\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The offscreen platform says at every window that it cannot size it by hints.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    if (!text.contains(QStringLiteral("propagateSizeHints"))) std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  TQuietBox box;
  InstallMessageBoxUI(&box);
  TProgressWindow::DefaultStartDelayMs = 0;

  const fs::path work = fs::absolute(argv[1]);
  const fs::path small = work / "small", large = work / "large";
  bench::MakeTree(small, 3000, 8);
  bench::MakeTree(large, 3000, 1);
  uintmax_t bytes = 0;
  for (auto& e : fs::recursive_directory_iterator(large))
    if (e.is_regular_file()) bytes += e.file_size();
  BuildImage(small, work / "small.iso");
  BuildImage(large, work / "large.iso");
  Shell("cat " + Q(work / "large.iso") + " > /dev/null");  // warm the page cache

  std::printf("== extraction: %.2f GiB in 3000 files ==\n", double(bytes) / (1 << 30));
  fs::remove_all(work / "out-small");
  ExtractInWindow(work / "small.iso", work / "out-small");
  fs::remove_all(work / "out-small");
  const long peakSmall = bench::PeakKiB();
  // cp copies a tree the core extracted once: the same bytes into the same files.
  ExtractAlone(work / "large.iso", work / "reference");
  TLegs extraction{{[&] { ExtractInWindow(work / "large.iso", work / "out-window"); },
                    [&] { ExtractAlone(work / "large.iso", work / "out-core"); },
                    [&] { Shell("cp -r " + Q(work / "reference") + " " + Q(work / "copy")); }},
                   [&] {
                     for (const char* out : {"out-window", "out-core", "copy"}) fs::remove_all(work / out);
                   }};
  for (int round = 0; round < kRounds; ++round) extraction.Round(round);
  const long peakLarge = bench::PeakKiB();
  for (const char* out : {"out-window", "out-core", "copy", "reference"}) fs::remove_all(work / out);
  extraction.Print("cp");
  std::printf("peak RSS: %ld KiB after the 1/8 image, %ld KiB after the full one\n", peakSmall, peakLarge);

  std::printf("== creation: the same tree ==\n");
  fs::create_directories(work / "images");
  TLegs creation{{[&] { CreateInWindow(large, work / "images", "window.iso"); },
                  [&] { BuildImage(large, work / "images/core.iso"); },
                  [&] {
                    Shell("cd " + Q(large) + " && find . -type f ! -name '.*' -print0 | xargs -0 cat > " +
                          Q(work / "cat.out"));
                  }},
                 [&] {
                   for (const char* out : {"images/window.iso", "images/core.iso", "cat.out"})
                     fs::remove(work / out);
                 }};
  for (int round = 0; round < kRounds; ++round) creation.Round(round);
  for (const char* out : {"images/window.iso", "images/core.iso", "cat.out", "small.iso", "large.iso"})
    fs::remove(work / out);
  creation.Print("cat");
  std::printf("peak RSS at the end: %ld KiB\n", bench::PeakKiB());
  InstallMessageBoxUI(nullptr);
  return 0;
}
