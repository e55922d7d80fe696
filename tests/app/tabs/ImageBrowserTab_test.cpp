// The image browser: images our builder wrote and discs in the virtual drive shown as tree, list and
// totals; extraction of a folder and of chosen rows; replacing a file; drops; failed opens that keep
// the view; hostile images shown as they are without anything escaping the target.
#include "support/AspiVirtual.h"
#include "support/BuildHelpers.h"
#include "support/DialogScript.h"
#include "support/GameImages.h"
#include "support/ImageFixture.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/SharedTableImage.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

#include "app/progress/ProgressWindow.h"
#include "app/tabs/ImageBrowserTab.h"
#include "app/widgets/ExDragDrop.h"
#include "app/widgets/ImageList.h"
#include "app/widgets/ListView.h"
#include "app/widgets/PopupMenu.h"
#include "core/XdvdfsLayout.h"
#include "core/uISOExtract.h"
#include "drive/DriveDiscovery.h"
#include "platform/NumberText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The tab over a reader of its own, as the main window holds them.
struct TBrowser {
  TxISO Image;
  TImageList Pictures = MakeImageList1();
  TImageBrowserTab Tab{Image, Pictures};
  TBrowser() { Tab.resize(640, 420); }

  QTreeWidgetItem* Root() const { return Tab.tvExplore->topLevelItem(0); }
  // The first node of that caption, depth first.
  QTreeWidgetItem* Node(const QString& caption) const {
    std::vector<QTreeWidgetItem*> open{Root()};
    while (!open.empty()) {
      QTreeWidgetItem* n = open.back();
      open.pop_back();
      if (!n) continue;
      if (n->text(0) == caption) return n;
      for (int i = n->childCount() - 1; i >= 0; --i) open.push_back(n->child(i));
    }
    return nullptr;
  }
  QTreeWidgetItem* Row(const QString& caption) const { return Tab.lvExplore->FindCaption(caption); }
  QStringList Rows() const {
    QStringList out;
    for (int i = 0; i < Tab.lvExplore->Count(); ++i) out << Tab.lvExplore->Row(i)->text(0);
    return out;
  }
  QStringList Children(QTreeWidgetItem* node) const {
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i) out << node->child(i)->text(0);
    return out;
  }
  // A click on a node, as the user makes it.
  void Click(QTreeWidgetItem* node) {
    Tab.tvExplore->setCurrentItem(node);
    emit Tab.tvExplore->itemClicked(node, 0);
  }
  void Select(const QStringList& captions) {
    Tab.lvExplore->clearSelection();
    for (const QString& c : captions) Row(c)->setSelected(true);
  }
  // The popup as a right click on View prepares it.
  void Popup(QAbstractScrollArea* view) {
    emit view->customContextMenuRequested(QPoint(4, 4));
    Tab.pmExplore->hide();
  }
  void Open(TScriptedDialogs& dialogs, const std::string& image) {
    dialogs.answers << QString::fromStdString(image);
    Tab.btnExpLoadISO->click();
  }
};

std::string Bytes(const std::string& path, uint64_t offset, size_t n) {
  const std::string all = ReadWholeFile(path);
  return all.substr(size_t(offset), n);
}

// A hostile image: the named entries in the root, each a 3-byte file, beside a plain "ok.txt".
std::string SaveNamesImage(const fs::path& path, const std::vector<std::string>& names) {
  TImageFixture img(40);
  img.Descriptor(33, 2048);
  std::vector<TEntryDef> entries;
  for (const std::string& n : names) entries.push_back({n, 0x20, 36, 3});
  entries.push_back({"ok.txt", 0x20, 36, 3});
  img.Table(33, entries);
  img.Put(36 * 2048, "abc");
  return img.Save(path);
}

}  // namespace

class TImageBrowserTabTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { TProgressWindow::DefaultStartDelayMs = 0; }

  void showsABuilderImage() {
    TTempDir dir("browse");
    TScriptedMessageBox boxes;
    TScriptedDialogs dialogs;
    const std::string source = MakeGameFolder(dir / "src", u"Browse <b>Game</b>", 300000);
    const std::string image = BuildImageOf(source, dir / "My.Game.iso");
    TBrowser b;
    b.Open(dialogs, image);
    QVERIFY2(boxes.Boxes().empty(), boxes.Boxes().empty() ? "" : boxes.Last().text.c_str());
    QCOMPARE(dialogs.asked.front(), QStringLiteral("open ISO-Files (*.iso)|*.iso at "));

    // The root is the image's name without folder and extension, with every folder below it.
    QCOMPARE(b.Root()->text(0), QStringLiteral("My.Game"));
    QVERIFY(b.Root()->isExpanded());
    QVERIFY(b.Root()->isSelected());
    QCOMPARE(b.Children(b.Root()), QStringList{"media"});
    QCOMPARE(b.Children(b.Node("media")), QStringList{"empty"});
    QVERIFY(b.Node("media")->isExpanded());
    QCOMPARE(TImageBrowserTab::FolderIdOf(b.Root()), 0);
    QVERIFY(TImageBrowserTab::FolderIdOf(b.Node("media")) > 0);
    QCOMPARE(TImageBrowserTab::FolderIdOf(b.Node("empty")), -1);

    // The root's entries, with sector, size, attributes and right offset.
    QStringList root = b.Rows();
    root.sort();
    QCOMPARE(root, (QStringList{"big.bin", "default.xbe", "empty.txt", "even.bin", "media", "odd.bin"}));
    QTreeWidgetItem* odd = b.Row("odd.bin");
    const TDirEntry* e = b.Tab.EntryOf(odd);
    QVERIFY(e);
    QCOMPARE(TListView::SubItem(odd, 0), QString::number(e->StartSector));
    QCOMPARE(TListView::SubItem(odd, 1), QStringLiteral("5000"));
    QCOMPARE(TListView::SubItem(odd, 3), QString::number(e->RightOffset));
    QCOMPARE(Bytes(image, uint64_t(e->StartSector) * 2048, 5000), Pattern("srcodd", 5000));
    QVERIFY(TListView::SubItem(b.Row("media"), 2).contains(QLatin1Char('D')));
    QCOMPARE(odd->textAlignment(2) & Qt::AlignRight, int(Qt::AlignRight));

    // The totals; the title is shown as it is, never as markup.
    QCOMPARE(b.Tab.lExpXBETitleShow->text(), QStringLiteral("Browse <b>Game</b>"));
    QCOMPARE(b.Tab.lExpXBETitleShow->textFormat(), Qt::PlainText);
    QCOMPARE(b.Tab.lExpFilesShow->text(), QStringLiteral("7"));
    QCOMPARE(b.Tab.lExpFoldersShow->text(), QStringLiteral("2"));
    QCOMPARE(b.Tab.lExpTotalSizeShow->text(),
             QString::fromStdString(FormatMb(double(b.Image.TotalSize) / 1048576)));
    QVERIFY(!b.Tab.pExpUnread->isVisibleTo(&b.Tab));

    // A click lists a folder; an empty folder lists nothing.
    b.Click(b.Node("media"));
    QStringList media = b.Rows();
    media.sort();
    QCOMPARE(media, (QStringList{"a.xmv", "b.wav", "empty"}));
    b.Click(b.Node("empty"));
    QCOMPARE(b.Tab.lvExplore->Count(), 0);
    b.Click(b.Root());
    QCOMPARE(b.Tab.lvExplore->Count(), 6);

    b.Tab.show();
    b.Click(b.Node("media"));
    b.Row("a.xmv")->setSelected(true);
    SaveScreenshot(b.Tab, QStringLiteral("image-browser"));

    // A folder shows the open picture only while it is selected, whether it is expanded or not ("empty"
    // is expanded, having been opened, and holds nothing).
    const TImageList pictures = MakeImageList1();
    const auto picture = [](const QIcon& icon, QIcon::Mode mode, QIcon::State state) {
      return icon.pixmap(QSize(16, 16), mode, state).toImage();
    };
    const QImage closed = picture(pictures.Icon(TPicture1::Folder), QIcon::Normal, QIcon::Off);
    const QImage open = picture(pictures.Icon(TPicture1::FolderOpen), QIcon::Normal, QIcon::Off);
    QVERIFY(closed != open);
    for (const char* name : {"media", "empty"}) {
      const QIcon icon = b.Node(name)->icon(0);
      for (QIcon::State state : {QIcon::Off, QIcon::On}) {
        QVERIFY2(picture(icon, QIcon::Normal, state) == closed, name);
        QVERIFY2(picture(icon, QIcon::Selected, state) == open, name);
      }
    }
  }

  void popupOffersWhatTheSelectionAllows() {
    TTempDir dir("popup");
    TScriptedMessageBox boxes;
    TScriptedDialogs dialogs;
    TBrowser b;
    // Nothing open: nothing to extract or replace.
    b.Popup(b.Tab.lvExplore);
    QVERIFY(!b.Tab.mnuExtractFolderFile->isEnabled());
    QVERIFY(!b.Tab.mnuReplaceFile->isEnabled());

    b.Open(dialogs, BuildImageOf(MakeGameFolder(dir / "src", u"Popup"), dir / "popup.iso"));
    b.Popup(b.Tab.tvExplore);
    QVERIFY(b.Tab.mnuExtractFolder->isVisible());
    QVERIFY(b.Tab.mnuExtractFolder->isEnabled());
    QVERIFY(!b.Tab.mnuExtractFolderFile->isVisible());
    QVERIFY(!b.Tab.mnuReplaceFile->isVisible());

    struct Case {
      QStringList rows;
      bool extract, replace;
    } cases[] = {{{}, false, false},
                 {{"odd.bin"}, true, true},
                 {{"odd.bin", "even.bin"}, true, false},
                 {{"media"}, true, false}};
    for (const Case& c : cases) {
      b.Select(c.rows);
      b.Popup(b.Tab.lvExplore);
      QVERIFY(!b.Tab.mnuExtractFolder->isVisible());
      QVERIFY(b.Tab.mnuExtractFolderFile->isVisible());
      QVERIFY(b.Tab.mnuReplaceFile->isVisible());
      QCOMPARE(b.Tab.mnuExtractFolderFile->isEnabled(), c.extract);
      QCOMPARE(b.Tab.mnuReplaceFile->isEnabled(), c.replace);
    }
    QVERIFY(boxes.Boxes().empty());
  }

  void replacesAFileOfTheSameSizeOnly() {
    TTempDir dir("replace");
    TScriptedMessageBox boxes;
    TScriptedDialogs dialogs;
    TBrowser b;
    const std::string image = BuildImageOf(MakeGameFolder(dir / "src", u"Replace"), dir / "replace.iso");
    b.Open(dialogs, image);
    b.Select({"odd.bin"});
    const TDirEntry* e = b.Tab.EntryOf(b.Row("odd.bin"));
    const uint64_t at = uint64_t(e->StartSector) * 2048;
    const std::string before = ReadWholeFile(image);

    // Another size: "Different Filesizes", the image unchanged.
    dialogs.answers << QString::fromStdString(dir.Write("other/odd.bin", std::string(5001, 'x')));
    b.Tab.mnuReplaceFile->trigger();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Different Filesizes"});
    QCOMPARE(boxes.Last().kind, TMsgKind::Error);
    QVERIFY(ReadWholeFile(image) == before);
    // Only files of exactly that name are offered.
    QVERIFY2(dialogs.asked.back().startsWith(QStringLiteral("open odd.bin|odd.bin")),
             qPrintable(dialogs.asked.back()));

    // The same size: written over the old bytes, nothing else changes.
    boxes.Clear();
    const std::string fresh = Pattern("fresh", 5000);
    dialogs.answers << QString::fromStdString(dir.Write("new/odd.bin", fresh));
    b.Tab.mnuReplaceFile->trigger();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Replace File Finished"});
    QCOMPARE(boxes.Last().kind, TMsgKind::Information);
    std::string after = ReadWholeFile(image);
    QCOMPARE(after.size(), before.size());
    QVERIFY(after.substr(size_t(at), 5000) == fresh);
    after.replace(size_t(at), 5000, before.substr(size_t(at), 5000));
    QVERIFY(after == before);

    // A cancelled dialog does nothing.
    boxes.Clear();
    b.Tab.mnuReplaceFile->trigger();
    QVERIFY(boxes.Boxes().empty());
  }

  void extractsTheRootAFolderAndChosenRows() {
    TTempDir dir("extract");
    TScriptedMessageBox boxes;
    TScriptedDialogs dialogs;
    TBrowser b;
    const std::string source = MakeGameFolder(dir / "src", u"Extract");
    b.Open(dialogs, BuildImageOf(source, dir / "extract.iso"));
    const auto tree = TreeOf(source);

    // The root node: the whole image straight into the chosen folder.
    fs::create_directories(dir / "all");
    dialogs.answers << QString::fromStdString(dir / "all");
    b.Tab.tvExplore->setCurrentItem(b.Root());
    b.Tab.mnuExtractFolder->trigger();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Finished"});
    QVERIFY(TreeOf(dir / "all") == tree);

    // A folder node: its content.
    boxes.Clear();
    fs::create_directories(dir / "media");
    dialogs.answers << QString::fromStdString(dir / "media");
    b.Tab.tvExplore->setCurrentItem(b.Node("media"));
    b.Tab.mnuExtractFolder->trigger();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Finished"});
    QCOMPARE(TreeOf(dir / "media"),
             (std::map<std::string, std::string>{
                 {"a.xmv", tree.at("media/a.xmv")}, {"b.wav", tree.at("media/b.wav")}, {"empty/", ""}}));

    // A folder row and two file rows: the folder as target/name, the files as target/name.
    boxes.Clear();
    fs::create_directories(dir / "rows");
    b.Click(b.Root());
    b.Select({"media", "odd.bin", "big.bin"});
    dialogs.answers << QString::fromStdString(dir / "rows");
    b.Tab.mnuExtractFolderFile->trigger();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Finished"});
    QCOMPARE(TreeOf(dir / "rows"),
             (std::map<std::string, std::string>{{"big.bin", tree.at("big.bin")},
                                                 {"media/", ""},
                                                 {"media/a.xmv", tree.at("media/a.xmv")},
                                                 {"media/b.wav", tree.at("media/b.wav")},
                                                 {"media/empty/", ""},
                                                 {"odd.bin", tree.at("odd.bin")}}));

    // No folder chosen: nothing happens.
    boxes.Clear();
    b.Tab.mnuExtractFolderFile->trigger();
    QVERIFY(boxes.Boxes().empty());
  }

  void browsesAndExtractsADiscInTheVirtualDrive() {
    for (TVirtualLayout layout : {TVirtualLayout::Burned, TVirtualLayout::Pressed}) {
      TTempDir dir("disc");
      TScriptedMessageBox boxes;
      TScriptedDialogs dialogs;
      const std::string source = MakeGameFolder(dir / "src", u"Disc Game");
      const std::string image = BuildImageOf(source, dir / "disc.iso");
      std::unique_ptr<TCDROM> drive = VirtualDriveFactory(image, layout)();
      const std::vector<TCDDrives> drives = ScanSCSIBus(*drive);
      QCOMPARE(int(drives.size()), 1);
      TBrowser b;
      b.Tab.ShowDrives(drive.get(), drives);
      QVERIFY(b.Tab.btnExpExploreCD->isVisibleTo(&b.Tab));
      b.Tab.btnExpExploreCD->click();
      QVERIFY2(boxes.Boxes().empty(), boxes.Boxes().empty() ? "" : boxes.Last().text.c_str());
      QCOMPARE(b.Root()->text(0), QStringLiteral("XDVD"));
      QCOMPARE(b.Image.SourceKind, uint8_t(0));
      QCOMPARE(b.Tab.lExpXBETitleShow->text(), QStringLiteral("Disc Game"));
      QCOMPARE(b.Children(b.Root()), QStringList{"media"});
      QCOMPARE(b.Tab.lvExplore->Count(), 6);

      // Never Replace File on a disc.
      b.Select({"odd.bin"});
      b.Popup(b.Tab.lvExplore);
      QVERIFY(!b.Tab.mnuReplaceFile->isEnabled());

      // The whole disc, then chosen rows, read from the drive.
      fs::create_directories(dir / "all");
      dialogs.answers << QString::fromStdString(dir / "all");
      b.Tab.tvExplore->setCurrentItem(b.Root());
      b.Tab.mnuExtractFolder->trigger();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"Finished"});
      QVERIFY(TreeOf(dir / "all") == TreeOf(source));
      boxes.Clear();
      fs::create_directories(dir / "rows");
      b.Select({"odd.bin", "media"});
      dialogs.answers << QString::fromStdString(dir / "rows");
      b.Tab.mnuExtractFolderFile->trigger();
      QCOMPARE(boxes.Texts(), std::vector<std::string>{"Finished"});
      QCOMPARE(ReadWholeFile(dir / "rows/odd.bin"), ReadWholeFile(source + "/odd.bin"));
      QCOMPARE(ReadWholeFile(dir / "rows/media/a.xmv"), ReadWholeFile(source + "/media/a.xmv"));
      if (layout == TVirtualLayout::Pressed) {
        b.Tab.show();
        SaveScreenshot(b.Tab, QStringLiteral("image-browser-disc"));
      }
    }
  }

  void aFailedOpenKeepsTheImageAndItsView() {
    TTempDir dir("failed");
    TScriptedMessageBox boxes;
    TScriptedDialogs dialogs;
    TBrowser b;
    const std::string good = BuildSmallImage(dir, "good");
    b.Open(dialogs, good);
    QCOMPARE(b.Tab.lvExplore->Count(), 2);
    const std::string notImage = dir.Write("bad.iso", std::string(70000, 'x'));

    b.Open(dialogs, notImage);
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + notImage + "\" does not seem like a XISO-File"});
    b.Open(dialogs, dir / "missing.iso");
    QCOMPARE(int(boxes.Boxes().size()), 2);
    QVERIFY(boxes.Last().text.rfind("Cannot open file \"" + dir / "missing.iso" + "\".", 0) == 0);
    // The image held is still the one shown, and Replace File writes into it only.
    QCOMPARE(b.Image.ImageFile, good);
    QVERIFY(b.Image.Valid);
    QCOMPARE(b.Root()->text(0), QStringLiteral("good"));
    QCOMPARE(b.Tab.lvExplore->Count(), 2);
    QVERIFY(b.Tab.EntryOf(b.Row("a.bin")));

    // A disc without the file system: the warning, and the view stays.
    boxes.Clear();
    std::unique_ptr<TCDROM> drive = VirtualDriveFactory(notImage, TVirtualLayout::Burned)();
    const std::vector<TCDDrives> drives = ScanSCSIBus(*drive);
    b.Tab.ShowDrives(drive.get(), drives);
    b.Tab.btnExpExploreCD->click();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"The disc doesn't have XBox Filesystem"});
    QCOMPARE(boxes.Last().kind, TMsgKind::Warning);
    QCOMPARE(b.Image.ImageFile, good);
    QCOMPARE(b.Image.SourceKind, uint8_t(1));
    QCOMPARE(b.Root()->text(0), QStringLiteral("good"));
  }

  void dropsOpenTheFirstImage() {
    TTempDir dir("drop");
    TScriptedMessageBox boxes;
    TBrowser b;
    b.Tab.show();
    const std::string text = dir.Write("notes.txt", "text");
    const std::string image = BuildSmallImage(dir, "dropped");
    const std::string caps = dir / "DROPPED.ISO";
    fs::rename(image, caps);
    const std::string bad = dir.Write("bad.iso", "x");

    auto drop = [&](const std::vector<std::string>& paths) {
      auto* data = new QMimeData;
      QList<QUrl> urls;
      for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
      data->setUrls(urls);
      QWidget* viewport = b.Tab.lvExplore->viewport();
      // A drop comes after the drag that entered the list.
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &enter);
      QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
      delete data;
    };
    // The text file is passed over; the image, its extension in capitals, is opened.
    drop({text, caps, bad});
    QVERIFY(boxes.Boxes().empty());
    QCOMPARE(b.Image.ImageFile, caps);
    QCOMPARE(b.Root()->text(0), QStringLiteral("DROPPED"));
    // The first image that is none ends the drop with its error; the view stays.
    drop({bad, caps});
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"\"" + bad + "\" does not seem like a XISO-File"});
    QCOMPARE(b.Image.ImageFile, caps);
  }

  void hostileImagesAreShownAsTheyAreAndEscapeNothing() {
    TTempDir dir("hostile");
    TScriptedMessageBox boxes;
    TScriptedDialogs dialogs;
    TBrowser b;

    // Names that are no file names, a name with a NUL and one that reads as markup.
    const std::string nul("n\0l", 3);
    const std::string names = SaveNamesImage(dir / "names.iso", {"..", "a/b", nul, "<b>bold", "."});
    b.Open(dialogs, names);
    QVERIFY2(boxes.Boxes().empty(), boxes.Boxes().empty() ? "" : boxes.Last().text.c_str());
    QCOMPARE(b.Rows(), (QStringList{"..", "a/b", "n?l", "<b>bold", ".", "ok.txt"}));
    QVERIFY(b.Children(b.Root()).isEmpty());
    // Each chosen row that cannot be a file name stops the run with an error naming it; nothing is
    // written outside the target.
    const fs::path out = dir / "deep/out";
    fs::create_directories(out);
    for (const QString& row :
         {QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("n?l"), QStringLiteral(".")}) {
      boxes.Clear();
      b.Select({row});
      dialogs.answers << QString::fromStdString(out.string());
      b.Tab.mnuExtractFolderFile->trigger();
      QCOMPARE(int(boxes.Boxes().size()), 1);
      QCOMPARE(boxes.Last().kind, TMsgKind::Error);
      QVERIFY2(boxes.Last().text.find("cannot be used as a file name") != std::string::npos,
               boxes.Last().text.c_str());
    }
    QVERIFY(fs::is_empty(out));
    QCOMPARE(TreeOf(dir / "deep"), (std::map<std::string, std::string>{{"out/", ""}}));
    // The markup name is an ordinary file name.
    boxes.Clear();
    b.Select({"<b>bold", "ok.txt"});
    dialogs.answers << QString::fromStdString(out.string());
    b.Tab.mnuExtractFolderFile->trigger();
    QCOMPARE(boxes.Texts(), std::vector<std::string>{"Finished"});
    QCOMPARE(ReadWholeFile(out / "<b>bold"), std::string("abc"));
    // The whole image stops at its first unsafe name, inside the target.
    boxes.Clear();
    const fs::path whole = dir / "whole/out";
    fs::create_directories(whole);
    dialogs.answers << QString::fromStdString(whole.string());
    b.Tab.tvExplore->setCurrentItem(b.Root());
    b.Tab.mnuExtractFolder->trigger();
    QCOMPARE(int(boxes.Boxes().size()), 1);
    QCOMPARE(boxes.Last().kind, TMsgKind::Error);
    QCOMPARE(TreeOf(dir / "whole"), (std::map<std::string, std::string>{{"out/", ""}}));
    b.Tab.show();
    SaveScreenshot(b.Tab, QStringLiteral("image-browser-hostile-names"));
    b.Tab.hide();

    // A table that holds itself and its parent: shown once, and the tab says what was not read.
    boxes.Clear();
    TImageFixture loop(36);
    loop.Descriptor(33, 2048);
    loop.Table(33, {{"self", 0x10, 34, 2048}, {"file", 0x20, 0, 0}});
    loop.Table(34, {{"loop", 0x10, 34, 2048}, {"up", 0x10, 33, 2048}, {"x", 0x20, 0, 0}});
    const std::string loopImage = loop.Save(dir / "cycle.iso");
    b.Open(dialogs, loopImage);
    QVERIFY2(boxes.Boxes().empty(), boxes.Boxes().empty() ? "" : boxes.Last().text.c_str());
    QCOMPARE(b.Children(b.Root()), QStringList{"self"});
    QCOMPARE(b.Children(b.Node("self")), (QStringList{"loop", "up"}));
    QVERIFY(b.Children(b.Node("loop")).isEmpty());
    QVERIFY(b.Children(b.Node("up")).isEmpty());
    QVERIFY(b.Tab.pExpUnread->isVisibleTo(&b.Tab));
    QCOMPARE(b.Tab.lExpUnreadShow->text(),
             QString::fromStdString("\"" + loopImage +
                                    "\" could not be read whole: the folder \"self/loop\" was not read whole "
                                    "(its table belongs to another folder as well) (and 1 more)"));
    b.Click(b.Node("up"));
    QCOMPARE(b.Tab.lvExplore->Count(), 0);
    b.Tab.show();
    SaveScreenshot(b.Tab, QStringLiteral("image-browser-cut-walk"));
    b.Tab.hide();

    // Two folders on one table: the second is named; extracting it does not end "Finished".
    boxes.Clear();
    const std::string shared = SaveSharedTableImage(dir / "shared.iso");
    b.Open(dialogs, shared);
    QCOMPARE(b.Children(b.Root()), (QStringList{"a", "b"}));
    QVERIFY(b.Tab.lExpUnreadShow->text().contains(QStringLiteral("the folder \"b\" was not read whole")));
    fs::create_directories(dir / "shared-out");
    b.Select({"b"});
    dialogs.answers << QString::fromStdString(dir / "shared-out");
    b.Tab.mnuExtractFolderFile->trigger();
    QCOMPARE(int(boxes.Boxes().size()), 1);
    QCOMPARE(boxes.Last().kind, TMsgKind::Error);
    QVERIFY(boxes.Last().text.find("the folder \"b\" was not read whole") != std::string::npos);

    // A good image after them: the warning goes.
    b.Open(dialogs, BuildSmallImage(dir, "fine"));
    QVERIFY(!b.Tab.pExpUnread->isVisibleTo(&b.Tab));
  }

  void aLargeTreeGrowsAsItsFoldersOpen() {
    TTempDir dir("large");
    TScriptedMessageBox boxes;
    TScriptedDialogs dialogs;
    // 60 folders of 60 folders each: more than the tree makes at once.
    std::vector<TNode> root;
    for (int i = 0; i < 60; ++i) {
      std::vector<TNode> sub;
      for (int j = 0; j < 60; ++j) sub.push_back(Dir("d" + std::to_string(j), {File("f", "x")}));
      root.push_back(Dir("top" + std::to_string(i), std::move(sub)));
    }
    const std::string image = WriteTree(root).Save(dir / "large.iso");
    TBrowser b;
    b.Open(dialogs, image);
    QVERIFY(boxes.Boxes().empty());
    QCOMPARE(b.Image.FolderCount, 60 + 60 * 60);
    // The root and its folders only, each showing that it holds more.
    QCOMPARE(b.Tab.NodeCount(), 1 + 60);
    QTreeWidgetItem* top = b.Node("top7");
    QVERIFY(top);
    QCOMPARE(top->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QCOMPARE(top->childCount(), 0);
    top->setExpanded(true);
    QCOMPARE(top->childCount(), 60);
    QCOMPARE(b.Tab.NodeCount(), 1 + 60 + 60);
    QCOMPARE(top->child(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    b.Click(top->child(3));
    QCOMPARE(b.Rows(), QStringList{"f"});
  }
};

ZT_QTEST(TImageBrowserTabTest)

#include "ImageBrowserTab_test.moc"
