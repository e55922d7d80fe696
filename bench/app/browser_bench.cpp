// The image browser showing images of 100,000 entries our builder wrote, in three shapes: a thousand
// folders of files, ten thousand folders (more than the tree makes at once), and twelve folders of
// over eight thousand files (about the widest folder our builder makes). Each round
// times the reader's open alone and the open as the Explore ISO button makes it (the reader, the tree
// and the root's list, painted), alternating the two legs with a warm page cache; the medians and
// their difference are printed. The goal: the tree shown in under a second. Then the tree nodes made
// at once against those made when every folder is opened, with the memory each takes.
//
//   browser_bench <scratch folder>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

#include "app/seams/FileDialogs.h"
#include "app/tabs/ImageBrowserTab.h"
#include "app/widgets/ImageList.h"
#include "app/widgets/ListView.h"
#include "core/XDFSMakerUnit.h"
#include "core/uISOExtract.h"
#include "platform/FileStream.h"
#include "support/GameImages.h"

namespace fs = std::filesystem;

namespace {

double Milliseconds(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Heap bytes in use (large blocks the allocator maps apart included), in KiB.
long HeapKiB() {
  const struct mallinfo2 m = mallinfo2();
  return long((m.uordblks + m.hblkhd) / 1024);
}

// The open dialog answers the image.
struct TAnswer : IFileDialogs {
  QString Image;
  QString OpenFile(QWidget*, const QString&, int&, const QString&, const QString&) override { return Image; }
  QString SaveFile(QWidget*, const QString&, int&, const QString&, const QString&) override { return {}; }
  QString BrowseFolder(QWidget*, const QString&, const QString&) override { return {}; }
};

struct TShape {
  const char* Name;
  int Folders, SubFolders, Files;  // folders in the root, sub-folders in each, files in each leaf
};

// Empty files only: the tables are what the open reads.
int MakeTree(const fs::path& root, const TShape& s) {
  int entries = 0;
  auto files = [&](const fs::path& dir) {
    fs::create_directories(dir);
    for (int i = 0; i < s.Files; ++i)
      TFileStream::Create((dir / ("file" + std::to_string(i) + ".dat")).string());
    entries += s.Files;
  };
  if (s.Folders == 0) files(root);
  for (int d = 0; d < s.Folders; ++d) {
    const fs::path dir = root / ("folder" + std::to_string(d));
    ++entries;
    if (s.SubFolders == 0) files(dir);
    for (int k = 0; k < s.SubFolders; ++k, ++entries) files(dir / ("sub" + std::to_string(k)));
  }
  return entries;
}

// Opens every folder of the tree, depth first.
void OpenAll(QTreeWidgetItem* node) {
  node->setExpanded(true);
  for (int i = 0; i < node->childCount(); ++i) OpenAll(node->child(i));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: browser_bench <scratch folder>\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const fs::path tmp = argv[1];
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  TAnswer answer;
  InstallFileDialogs(&answer);

  const TShape shapes[] = {{"1,000 folders of 99 files", 1000, 0, 99},
                           {"100 folders of 100 sub-folders of 9 files", 100, 100, 9},
                           {"12 folders of 8,333 files", 12, 0, 8333}};
  bool met = true;
  for (const TShape& s : shapes) {
    const fs::path src = tmp / "src", image = tmp / "image.iso";
    const int entries = MakeTree(src, s);
    BuildImageOf(src.string(), image.string());
    fs::remove_all(src);
    answer.Image = QString::fromStdString(image.string());
    std::vector<char> warm(fs::file_size(image));
    TFileStream::OpenRead(image.string()).PRead(warm.data(), warm.size(), 0);

    std::vector<double> readerMs, shownMs, listMs;
    int nodes = 0, rows = 0;
    for (int round = 0; round < 7; ++round) {
      TxISO alone;
      readerMs.push_back(Milliseconds([&] { alone.Open(image.string()); }));
      TxISO browsed;
      TImageList pictures = MakeImageList1();
      TImageBrowserTab tab(browsed, pictures);
      tab.resize(640, 420);
      tab.show();
      QApplication::processEvents();
      shownMs.push_back(Milliseconds([&] {
        tab.btnExpLoadISO->click();
        tab.repaint();
        QApplication::processEvents();
      }));
      nodes = tab.NodeCount();
      // A click on the first folder lists it.
      QTreeWidgetItem* first = tab.tvExplore->topLevelItem(0)->child(0);
      listMs.push_back(Milliseconds([&] {
        tab.tvExplore->setCurrentItem(first);
        emit tab.tvExplore->itemClicked(first, 0);
        tab.repaint();
        QApplication::processEvents();
      }));
      rows = tab.lvExplore->Count();
    }
    const double reader = Median(readerMs), shown = Median(shownMs);
    met = met && shown < 1000;
    std::printf(
        "%s (%d entries): reader %.0f ms, shown %.0f ms (the view %.0f ms), %d tree nodes;\n"
        "  a click lists the first folder's %d rows in %.0f ms\n",
        s.Name, entries, reader, shown, shown - reader, nodes, rows, Median(listMs));

    // What the view holds: the nodes made at once, then every folder opened.
    TxISO browsed;
    TImageList pictures = MakeImageList1();
    TImageBrowserTab tab(browsed, pictures);
    const long before = HeapKiB();
    tab.btnExpLoadISO->click();
    QApplication::processEvents();
    const long opened = HeapKiB();
    const int atOnce = tab.NodeCount();
    const double openAllMs = Milliseconds([&] { OpenAll(tab.tvExplore->topLevelItem(0)); });
    const long all = HeapKiB();
    std::printf(
        "  nodes at once %d (+%ld KiB with the image), every folder opened %d (+%ld KiB more, %.0f ms)\n",
        atOnce, opened - before, tab.NodeCount(), all - opened, openAllMs);
    fs::remove(image);
  }
  std::printf("tree shown in under a second for every shape: %s\n", met ? "yes" : "NO");
  fs::remove_all(tmp);
  InstallFileDialogs(nullptr);
  return met ? 0 : 1;
}
