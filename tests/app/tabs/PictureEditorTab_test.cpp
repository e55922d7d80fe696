// The picture editor tab: open and save every format, the editing commands with their status panels
// and undo, zoom, the enabling of the buttons, and the refusals that leave everything as it was.
#include "support/ErrorOf.h"
#include "support/ModalDriver.h"
#include "support/PictureTestHelpers.h"
#include "support/QtTestMain.h"
#include "support/Screenshot.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBox.h"
#include "support/TempDir.h"
#include "support/TestPictures.h"

#include "app/dialogs/fResize.h"
#include "app/tabs/PictureEditorTab.h"
#include "app/widgets/PictureView.h"
#include "app/widgets/PopupMenu.h"
#include "app/widgets/UpDown.h"
#include "picture/PictureQt.h"

#include <QAction>
#include <QBuffer>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <cmath>
#include <filesystem>

using zt::picture::FromQImage;
using zt::picture::ToQImage;

namespace {

// Rounds to the nearest whole kilobyte, halves upward, as the size panel is expected to do: 1536
// bytes give "2 kb" and 500 bytes give "0 kb".
QString Kb(size_t bytes) {
  return QString::number(std::llround(double(bytes) / 1024)) + QStringLiteral(" kb");
}

// Colours compared loosely, for lossy encodings.
bool Near(QRgb a, QColor b) {
  // The limit is per channel and exclusive, so a difference of 40 in red alone fails. Alpha is not
  // compared.
  return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40 &&
         std::abs(qBlue(a) - b.blue()) < 40;
}

// A tab with its dialogs and boxes scripted, and files in a scratch folder.
struct TEditor {
  // The members are built in this order and destroyed in reverse, so the folder and the scripted
  // boxes and dialogs exist before the tab and outlive it.
  TTempDir dir{"picture-editor"};
  TScriptedMessageBox boxes;
  TScriptedDialogs dialogs;
  TPictureEditorTab tab;
  TEditor() {
    // Registering the formats fills the filter of the save dialog, which the save tests read. The
    // tab is shown because the zoom test gives a field the focus, which a hidden window cannot
    // hold.
    tab.RegisterPictureFormats();
    tab.ClearBuffers();
    tab.StartRubberBand();
    tab.resize(800, 480);
    tab.show();
  }
  QString Panel(int i) const { return tab.StatusPanels[i]->text(); }
  // Order of the panels: picture size, size in kb, extension with its dot, file name without
  // extension.
  QStringList Panels() const { return {Panel(0), Panel(1), Panel(2), Panel(3)}; }
  std::string Write(const std::string& name, const QImage& image) {
    const std::string ext = std::filesystem::path(name).extension().string();
    // The extension of the name picks the encoder, so a format that can be read but not written
    // cannot be made here; its bytes have to go through dir.Write.
    return dir.Write(name, FromQImage(image).Encode(ext));
  }
  // A click as a user makes it: the buttons were enabled when the program last went idle.
  void Click(QToolButton* button) {
    // QAbstractButton::click does nothing on a disabled button, so the states are refreshed first.
    // A press on a button that is rightly disabled is ignored without reaching its handler.
    Idle();
    button->click();
  }
  void Open(const std::string& path) {
    // The answer is queued before the click because the dialog runs inside it. With no answer
    // queued the dialog counts as cancelled.
    dialogs.answers << QString::fromStdString(path);
    Click(tab.btnOpen);
  }
  void SaveAs(const std::string& path) {
    // When the target exists, the answer to the overwrite question must be queued in boxes before
    // this call, since the question too comes up during the click.
    dialogs.answers << QString::fromStdString(path);
    Click(tab.btnSave);
  }
  QImage Shown() const { return tab.ImageSBox->Picture(); }
  // Runs Resize with the dialog answered by Ok (or Cancel) after typing the size.
  void Resize(int width, int height, bool ok = true) {
    // Armed before the click, which returns only after the modal dialog has closed. The child
    // names must match the dialog's own spelling, "eWitdh" and "eHeigth": findChild gives null for
    // another name and the call on it would crash.
    WhenModal<TfResize>([=](TfResize& d) {
      d.findChild<QSpinBox*>(QStringLiteral("eWitdh"))->setValue(width);
      d.findChild<QSpinBox*>(QStringLiteral("eHeigth"))->setValue(height);
      d.findChild<QPushButton*>(QString::fromLatin1(ok ? "btnOk" : "btnCancel"))->click();
    });
    Click(tab.btnResize);
  }
  // Calls the idle handler directly, so the enabled states are refreshed at a known moment instead
  // of when an event loop happens to go idle.
  void Idle() { tab.ApplicationIdle(); }
};

}  // namespace

// Qt Test runs the private slots in the order of their declaration. The class has no data members,
// and the tests that need a tab build their own, so a test can be moved or added without
// disturbing the others.
class TPictureEditorTabTest : public QObject {
  Q_OBJECT
 private slots:
  // Crosses the format table with itself: a file of each format is opened, then saved as each
  // format. A fresh editor per source format gives an empty folder, on which the file count at the
  // end depends.
  void opensEveryFormatAndSavesEveryWritableOne() {
    for (const zt::picture::TPictureFormat& format : zt::picture::PictureFormats()) {
      TEditor e;
      const std::string name = "menu." + format.Extension;
      std::string file;
      QSize size(64, 32);
      // Three ways to get a source file: the program's own encoder where it can write, fixed bytes
      // for gif, which Qt reads but does not write, and QImageWriter for the rest. The expected
      // size changes with the source: 64 x 32, 1 x 1 or 32 x 32.
      if (format.CanWrite) {
        file = e.Write(name, Quarters(64, 32));
      } else if (format.Extension == "gif") {
        file = e.dir.Write(name, kOnePixelGif);
        size = QSize(1, 1);
      } else {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A new read-only format that Qt cannot write either fails here under its name and needs
        // fixed bytes of its own, like gif.
        QVERIFY2(QImageWriter(&buffer, format.Extension.c_str()).write(Quarters(32, 32)), name.c_str());
        file = e.dir.Write(name, bytes.toStdString());
        size = QSize(32, 32);
      }
      e.Open(file);
      QVERIFY2(e.boxes.Boxes().empty(), name.c_str());
      const QString ext = QStringLiteral(".") + QString::fromStdString(format.Extension);
      // Opening, resizing and rotating show the size as "64 x 32", while converting, cropping and
      // undoing show "64 : 32"; the tests hold to both forms. After opening, the kb panel gives
      // the size of the file on disk, not of a new encoding.
      QCOMPARE(e.Panels(), (QStringList{QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()),
                                        Kb(std::filesystem::file_size(file)), ext, QStringLiteral("menu")}));
      QCOMPARE(e.tab.PictureFile(), file);
      QCOMPARE(e.tab.ImageSBox->ZoomMode(), TPictureView::zmFullPage);
      e.Idle();
      QVERIFY(e.tab.btnSave->isEnabled());
      QCOMPARE(e.tab.btnConverttopng->isEnabled(), format.Extension != "png");

      for (const zt::picture::TPictureFormat& to : zt::picture::PictureFormats()) {
        const std::string out = e.dir / ("saved." + to.Extension);
        // Without this the boxes of an earlier refusal would make the next writable format fail
        // its check for no boxes.
        e.boxes.Clear();
        e.SaveAs(out);
        if (!to.CanWrite) {
          QCOMPARE(e.boxes.Last().text,
                   "Graphic files of ." + to.Extension + " format are not supported or not registered");
          // The refusal has to come before the target is created; not even an empty file may
          // remain.
          QVERIFY(!std::filesystem::exists(out));
          continue;
        }
        QVERIFY2(e.boxes.Boxes().empty(), out.c_str());
        const QImage saved = ToQImage(zt::picture::TPicture::LoadFromFile(out));
        QCOMPARE(saved.size(), size);
        // Jpeg on either side makes the round trip lossy. Then one pixel is compared loosely: (60,
        // 30) lies in the bottom right quarter, which is yellow and starts at (32, 16).
        const bool lossless = to.Extension != "jpg" && to.Extension != "jpeg" && format.Extension != "jpg" &&
                              format.Extension != "jpeg";
        // Sources that are only read do not hold the 64 x 32 quarters, so the size check above is
        // their whole test. The conversion to RGB32 is needed because images of different pixel
        // formats compare as unequal.
        if (lossless && format.CanWrite)
          QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), Quarters(64, 32));
        else if (format.CanWrite)
          QVERIFY(Near(saved.pixel(60, 30), Qt::yellow));
      }
      // Nothing is left beside the saved files.
      int files = 0;
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(e.dir.Path())) ++files;
      int writable = 0;
      // CanWrite counts as 0 or 1. The folder must hold the source plus one saved file per
      // writable format, so a leftover temporary file would raise the count and fail the test.
      for (const auto& f : zt::picture::PictureFormats()) writable += f.CanWrite;
      QCOMPARE(files, 1 + writable);
    }
  }

  void saveAsProposesTheNameAndAsksBeforeReplacing() {
    TEditor e;
    const std::string file = e.Write("menu.jpg", Quarters(64, 32));
    e.Open(file);
    // The proposal is set on the dialog before it runs, so it can be read even though the dialog
    // was cancelled.
    e.Click(e.tab.btnSave);  // cancelled
    QCOMPARE(e.tab.SavePictureDialog1.FileName, QString::fromStdString(file));
    QCOMPARE(FilterPattern(e.tab.SavePictureDialog1.Filter, e.tab.SavePictureDialog1.FilterIndex),
             QStringLiteral("*.jpg"));
    QCOMPARE(e.tab.SavePictureDialog1.DefaultExt, QStringLiteral(".jpg"));
    e.Click(e.tab.btnConverttopng);
    e.Click(e.tab.btnSave);
    // Converting changes the format but writes no file, so the proposal keeps the folder and base
    // name and takes the new extension.
    QCOMPARE(e.tab.SavePictureDialog1.FileName, QString::fromStdString(e.dir / "menu.png"));
    QCOMPARE(FilterPattern(e.tab.SavePictureDialog1.Filter, e.tab.SavePictureDialog1.FilterIndex),
             QStringLiteral("*.png"));

    // An existing file: No leaves it, Yes replaces it.
    const std::string target = e.dir.Write("taken.png", "old bytes");
    e.boxes.Answer(idNo);
    e.SaveAs(target);
    QCOMPARE(e.boxes.Last().text, "\"" + target + "\" already exists overwrite?");
    QCOMPARE(e.boxes.Last().kind, TMsgKind::Confirmation);
    QCOMPARE(ReadWholeFile(target), std::string("old bytes"));
    e.boxes.Answer(idYes);
    e.SaveAs(target);
    QCOMPARE(ToQImage(zt::picture::TPicture::LoadFromFile(target)).size(), QSize(64, 32));
    // A format that cannot be written leaves the file it would have replaced.
    const std::string gif = e.dir.Write("taken.gif", "old gif");
    e.boxes.Answer(idYes);
    e.SaveAs(gif);
    QCOMPARE(e.boxes.Last().text,
             std::string("Graphic files of .gif format are not supported or not registered"));
    QCOMPARE(ReadWholeFile(gif), std::string("old gif"));

    // A picture of a format that can only be read proposes the entry of every format.
    TEditor g;
    g.Open(g.dir.Write("dot.gif", kOnePixelGif));
    g.Click(g.tab.btnSave);
    // FilterIndex counts from 1, and entry 1 covers the writable formats together. Gif has no
    // entry of its own, but the proposed name keeps its extension.
    QCOMPARE(g.tab.SavePictureDialog1.FilterIndex, 1);
    QCOMPARE(g.tab.SavePictureDialog1.FileName, QString::fromStdString(g.dir / "dot.gif"));
  }

  void saveDialogTypeChangeFollowsTheEntry() {
    TPictureEditorTab tab;
    tab.RegisterPictureFormats();
    TFileDialog& d = tab.SavePictureDialog1;
    const QStringList patterns = [&] {
      QStringList out;
      // FilterPattern counts from 1 and gives an empty string past the last entry, which ends the
      // loop.
      for (int i = 1; !FilterPattern(d.Filter, i).isEmpty(); ++i) out << FilterPattern(d.Filter, i);
      return out;
    }();
    QCOMPARE(patterns.first(), QStringLiteral("*.png;*.jpg;*.jpeg;*.tif;*.tiff;*.bmp"));
    struct Case {
      QString pattern, typed, renamed, defaultExt;
    };
    // The cases share one dialog and run in order: the last one expects the ".png" that the case
    // before it left as default extension. An empty name stays empty and does not become ".png".
    const Case cases[] = {
        {QStringLiteral("*.bmp"), QStringLiteral("menu.png"), QStringLiteral("menu.bmp"),
         QStringLiteral(".bmp")},
        {QStringLiteral("*.tiff"), QStringLiteral("menu"), QStringLiteral("menu.tiff"),
         QStringLiteral(".tiff")},
        {QStringLiteral("*.png"), QString(), QString(), QStringLiteral(".png")},
        // The entry of every format changes nothing.
        {patterns.first(), QStringLiteral("menu.jpg"), QStringLiteral("menu.jpg"), QStringLiteral(".png")},
    };
    for (const Case& c : cases) {
      // Turns the list index, from 0, into a filter index, from 1: the first pattern, at 0, is
      // entry 1.
      d.FilterIndex = int(patterns.indexOf(c.pattern)) + 1;
      // OnTypeChange renames the string in place, so it gets a copy and the case stays as written.
      QString typed = c.typed;
      d.OnTypeChange(typed);
      QCOMPARE(typed, c.renamed);
      QCOMPARE(d.DefaultExt, c.defaultExt);
    }
  }

  void nextFilterPartWalksTheFilter() {
    const QString filter = QStringLiteral("All|*.a;*.b|B|*.b");
    // Positions count from 1 and the filter has 17 characters. A call returns the text up to the
    // next "|" and moves past it; after the last part the position is 18, where further calls
    // return an empty string and do not move.
    int position = 1;
    QStringList parts;
    while (position <= filter.size()) parts << TPictureEditorTab::NextFilterPart(filter, position);
    QCOMPARE(parts, (QStringList{"All", "*.a;*.b", "B", "*.b"}));
    QCOMPARE(position, int(filter.size()) + 1);
    QCOMPARE(TPictureEditorTab::NextFilterPart(filter, position), QString());
    QCOMPARE(position, int(filter.size()) + 1);
    position = 5;
    QCOMPARE(TPictureEditorTab::NextFilterPart(filter, position), QStringLiteral("*.a;*.b"));
    // The part fills positions 5 to 11 and its "|" is at 12, so the next part begins at 13.
    QCOMPARE(position, 13);
    position = 4;  // right on a "|": an empty part
    QCOMPARE(TPictureEditorTab::NextFilterPart(filter, position), QString());
    QCOMPARE(position, 5);
  }

  void convertAndUndoBringBackTheFormerEncoding() {
    TEditor e;
    const std::string file = e.Write("menu.jpg", Quarters(64, 32));
    e.Open(file);
    const QStringList opened = e.Panels();
    e.Click(e.tab.btnConverttopng);
    // The kb panel after a conversion is the size of the PNG encoding in memory, since no file has
    // been written. It is worked out here while the converted picture is still shown.
    const std::string png = FromQImage(e.Shown()).EncodePng();
    QCOMPARE(e.Panels(), (QStringList{"64 : 32", Kb(png.size()), ".png", "menu"}));
    QVERIFY(e.tab.HasUndoStream());
    e.Idle();
    QVERIFY(!e.tab.btnConverttopng->isEnabled());
    QVERIFY(e.tab.btnUndo->isEnabled());
    const std::string jpeg = FromQImage(e.Shown()).Encode(".jpg");
    e.Click(e.tab.btnUndo);
    QCOMPARE(e.Panel(2), QStringLiteral(".jpg"));
    QCOMPARE(e.Panel(0), QStringLiteral("64 : 32"));
    // Undo uses up what it restores: stream, picture and format are emptied together, which is
    // what disables the button afterwards.
    QVERIFY(!e.tab.HasUndoStream());
    QVERIFY(e.tab.UndoPicture().Empty());
    QVERIFY(e.tab.UndoFormat().empty());
    e.Idle();
    QVERIFY(e.tab.btnConverttopng->isEnabled());
    QVERIFY(!e.tab.btnUndo->isEnabled());
    // Undo twice: the second changes nothing.
    const QStringList afterUndo = e.Panels();
    const QImage shown = e.Shown();
    // The button is already disabled, so this press must leave the panels and the picture alone.
    e.Click(e.tab.btnUndo);
    QCOMPARE(e.Panels(), afterUndo);
    QCOMPARE(e.Shown(), shown);
    QCOMPARE(opened[2], QStringLiteral(".jpg"));
    (void)jpeg;

    // A format that is only read keeps the picture itself for Undo.
    TEditor g;
    g.Open(g.dir.Write("dot.gif", kOnePixelGif));
    g.Click(g.tab.btnConverttopng);
    QCOMPARE(g.Panel(2), QStringLiteral(".png"));
    QVERIFY(g.boxes.Boxes().empty());
    g.Click(g.tab.btnUndo);
    QCOMPARE(g.Panel(2), QStringLiteral(".gif"));
    // The picture came back without encoded bytes to measure, so the kb panel is blank.
    QCOMPARE(g.Panel(1), QString());
    QCOMPARE(g.Shown().size(), QSize(1, 1));
  }

  void resizeAfterConvertUndoesTheResizeOnly() {
    TEditor e;
    e.Open(e.Write("menu.jpg", Quarters(64, 32)));
    e.Click(e.tab.btnConverttopng);
    const QImage converted = e.Shown();
    e.Resize(32, 16);
    QCOMPARE(e.Shown().size(), QSize(32, 16));
    QCOMPARE(e.Panel(0), QStringLiteral("32 x 16"));
    QCOMPARE(e.Panel(1), Kb(FromQImage(e.Shown()).EncodePng().size()));
    // There is one level of Undo. The resize replaces what the conversion had kept, including its
    // stream and format; a leftover ".jpg" would turn the PNG back into a jpeg on Undo.
    QVERIFY(!e.tab.HasUndoStream());
    QVERIFY(e.tab.UndoFormat().empty());
    e.Click(e.tab.btnUndo);
    QCOMPARE(e.Shown(), converted);
    QCOMPARE(e.Panel(2), QStringLiteral(".png"));
    QCOMPARE(e.Panel(0), QStringLiteral("64 : 32"));
  }

  void resizeUnchangedOrCancelledChangesNothing() {
    TEditor e;
    e.Open(e.Write("menu.png", Quarters(64, 32)));
    // The turn gives 32 x 64 and leaves the 64 wide picture for Undo. That makes the later checks
    // sharp: a resize that wrongly stored its picture would leave a width of 32 there.
    e.tab.btnRotateClick();
    const QImage rotated = e.Shown();
    const QStringList panels = e.Panels();
    e.Resize(32, 64);  // the size it has
    e.Resize(10, 10, false);
    QCOMPARE(e.Shown(), rotated);
    QCOMPARE(e.Panels(), panels);
    QCOMPARE(e.tab.UndoPicture().Width(), 64);
    // A size beyond what a picture may hold is refused before anything changes.
    e.Resize(20000, 20000);
    QCOMPARE(e.boxes.Last().text, std::string("A picture cannot be resized to 20000 x 20000"));
    QCOMPARE(e.Shown(), rotated);
    QCOMPARE(e.tab.UndoPicture().Width(), 64);
    // A resize to the other size keeps the picture before it for Undo.
    e.Resize(100, 50);
    QCOMPARE(e.Shown().size(), QSize(100, 50));
    e.Click(e.tab.btnUndo);
    QCOMPARE(e.Shown(), rotated);
  }

  void cropRotatePasteAndUndo() {
    TEditor e;
    e.Open(e.Write("menu.png", Quarters(64, 32)));
    const QImage original = e.Shown();
    TPictureView* view = e.tab.ImageSBox;

    // This covers x 24 to 39 and y 8 to 23, around the centre at (32, 16), so all four colours are
    // in the crop and a wrong offset would show.
    view->SetSelection(QRect(24, 8, 16, 16));
    e.Idle();
    QVERIFY(e.tab.btnCropToSelection->isEnabled());
    e.Click(e.tab.btnCropToSelection);
    QCOMPARE(e.Shown(), original.copy(24, 8, 16, 16));
    QCOMPARE(e.Panels(),
             (QStringList{"16 : 16", Kb(FromQImage(e.Shown()).EncodePng().size()), ".png", "menu"}));
    e.Click(e.tab.btnUndo);
    QCOMPARE(e.Shown(), original);
    QCOMPARE(e.Panel(0), QStringLiteral("64 : 32"));

    // Quarter turns clockwise: the red top-left quarter goes to the top right, then further round.
    struct Turn {
      QRadioButton* button;
      QSize size;
      QPoint red;
    };
    // The probe points follow the red corner. In a quarter turn (x, y) goes to (31 - y, x), so (2,
    // 1) lands on (30, 2); a half turn takes (1, 1) to (62, 30); three quarters take (1, 2) to (2,
    // 62).
    const Turn turns[] = {{e.tab.rb90degree, {32, 64}, {30, 2}},
                          {e.tab.rb180degree, {64, 32}, {62, 30}},
                          {e.tab.rb270degree, {32, 64}, {2, 62}}};
    for (const Turn& t : turns) {
      t.button->setChecked(true);
      e.Click(e.tab.btnRotate);
      QCOMPARE(e.Shown().size(), t.size);
      QCOMPARE(QColor(e.Shown().pixel(t.red)), QColor(Qt::red));
      QCOMPARE(e.Panel(0), QStringLiteral("%1 x %2").arg(t.size.width()).arg(t.size.height()));
      // Undone after each turn so that the next one starts from the original; otherwise the angles
      // would add up.
      e.Click(e.tab.btnUndo);
      QCOMPARE(e.Shown(), original);
    }

    // Copy the yellow quarter, paste it stretched over the top half; the panels stay.
    view->SetSelection(QRect(32, 16, 32, 16));
    e.Click(e.tab.btnCopySelection);
    QCOMPARE(ToQImage(e.tab.PastePicture()), original.copy(32, 16, 32, 16));
    view->SetSelection(QRect(0, 0, 64, 16));
    const QStringList panels = e.Panels();
    e.Click(e.tab.btnPastetoSelection);
    // The two points lie near opposite corners of the target, so the 32 wide copy must have been
    // stretched to 64. The third point, at y 20, is below the target and has to keep its blue.
    QCOMPARE(QColor(e.Shown().pixel(1, 1)), QColor(Qt::yellow));
    QCOMPARE(QColor(e.Shown().pixel(62, 14)), QColor(Qt::yellow));
    QCOMPARE(QColor(e.Shown().pixel(1, 20)), QColor(Qt::blue));
    QCOMPARE(e.Panels(), panels);
    e.Click(e.tab.btnUndo);
    QCOMPARE(e.Shown(), original);

    // Nothing copied yet: Paste does nothing.
    TEditor f;
    f.Open(f.Write("menu.png", Quarters(8, 8)));
    f.tab.ImageSBox->SetSelection(QRect(0, 0, 4, 4));
    // A selection alone enables Paste, as the button test shows, so the handler itself has to cope
    // with nothing copied. The empty UndoPicture shows that it stopped before keeping anything for
    // Undo.
    f.tab.btnPastetoSelectionClick();
    QVERIFY(f.tab.UndoPicture().Empty());
  }

  void zoomFieldAndMenuDriveTheView() {
    TEditor e;
    e.Open(e.Write("menu.png", Quarters(64, 32)));
    TPictureView* view = e.tab.ImageSBox;
    struct Case {
      QString typed;
      double zoom;
      QString shownAfter;
    };
    // Text that is not a number, or no text, counts as 100, and 0 is raised to the minimum of 5.
    const Case cases[] = {{QStringLiteral("250"), 250, QStringLiteral("250")},
                          {QStringLiteral("abc"), 100, QStringLiteral("100")},
                          {QStringLiteral("0"), 5, QStringLiteral("5")},
                          {QStringLiteral("999"), 999, QStringLiteral("999")},
                          {QString(), 100, QStringLiteral("100")}};
    for (const Case& c : cases) {
      // The view follows the text at once, but the field is corrected only when editing ends.
      // Rewriting it earlier would disturb the user halfway through a number.
      e.tab.ZoomEdit->setFocus();
      e.tab.ZoomEdit->selectAll();
      e.tab.ZoomEdit->setText(c.typed);
      QCOMPARE(view->Zoom(), c.zoom);
      QCOMPARE(e.tab.ZoomEdit->text(), c.typed);  // left alone while typed
      // setText does not emit this signal, so the end of the editing is signalled by hand.
      emit e.tab.ZoomEdit->editingFinished();
      QCOMPARE(e.tab.ZoomEdit->text(), c.shownAfter);
    }
    // The up-down steps the field.
    e.tab.ZoomEdit->setText(QStringLiteral("100"));
    e.tab.ZoomUpDown->Step(1);
    QCOMPARE(view->Zoom(), 101.0);
    // The menu's modes; the field shows the zoom they give.
    view->resize(300, 300);
    e.tab.mnuFitWidth->trigger();
    QCOMPARE(view->ZoomMode(), TPictureView::zmFitWidth);
    // The field holds a whole number while the view may have a fractional zoom, so the expected
    // text is rounded in the same way.
    QCOMPARE(e.tab.ZoomEdit->text(), QString::number(std::nearbyint(view->Zoom())));
    e.tab.mnuActualSize->trigger();
    QCOMPARE(e.tab.ZoomEdit->text(), QStringLiteral("100"));
    e.tab.mnuFittopage->trigger();
    QCOMPARE(view->ZoomMode(), TPictureView::zmFitToPage);
    e.tab.mnuFitHeigth->trigger();
    QCOMPARE(view->ZoomMode(), TPictureView::zmFitHeight);
    e.tab.mnuFullpage->trigger();
    QCOMPARE(view->ZoomMode(), TPictureView::zmFullPage);
    // A 64 x 32 picture fits the 300 x 300 view with room to spare, yet this mode leaves it at 100
    // and does not enlarge it.
    QCOMPARE(e.tab.ZoomEdit->text(), QStringLiteral("100"));
    QCOMPARE(e.tab.PopupMenu1->actions().size(), 5);
  }

  void buttonsFollowThePictureSelectionAndUndo() {
    TEditor e;
    // Gives one digit per button, 1 for enabled, in the order save, resize, rotate, convert, copy,
    // paste, crop, undo. Refreshing first keeps stale states out of the string.
    auto enabled = [&] {
      e.Idle();
      QString s;
      for (QToolButton* b :
           {e.tab.btnSave, e.tab.btnResize, e.tab.btnRotate, e.tab.btnConverttopng, e.tab.btnCopySelection,
            e.tab.btnPastetoSelection, e.tab.btnCropToSelection, e.tab.btnUndo})
        s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
      return s;
    };
    QCOMPARE(enabled(), QStringLiteral("00000000"));
    e.Open(e.Write("menu.png", Quarters(64, 32)));
    QCOMPARE(enabled(), QStringLiteral("11100000"));
    e.tab.ImageSBox->SetSelection(QRect(0, 0, 10, 10));
    QCOMPARE(enabled(), QStringLiteral("11101110"));
    e.Click(e.tab.btnRotate);
    // From 11101110 to 11100001: the rotation drops the selection, turning off copy, paste and
    // crop, and gives Undo something to restore. Convert stays 0 because the picture is a PNG
    // already.
    QCOMPARE(enabled(), QStringLiteral("11100001"));
    e.Click(e.tab.btnUndo);
    QCOMPARE(enabled(), QStringLiteral("11100000"));
    e.Open(e.Write("menu.bmp", Quarters(64, 32)));
    QCOMPARE(enabled(), QStringLiteral("11110000"));
    // Without the rubber band no selection counts.
    e.tab.ImageSBox->SetSelection(QRect(0, 0, 10, 10));
    e.tab.ImageSBox->SetRubberBandActive(false);
    QCOMPARE(enabled(), QStringLiteral("11110000"));
  }

  void unreadablePicturesAreRefusedAndNothingChanges() {
    TEditor e;
    const std::string good = e.Write("good.png", Quarters(64, 32));
    e.Open(good);
    const QStringList panels = e.Panels();
    const QImage shown = e.Shown();
    struct Case {
      std::string name, bytes, message;
    };
    // The failures come at different points: bytes that are no picture, a jpeg cut off after 20
    // bytes, and an extension that is not in the format table.
    const Case cases[] = {
        {"broken.png", "not a picture at all", "\"%1\" cannot be read as a picture of its type"},
        {"truncated.jpg", FromQImage(Quarters(64, 32)).Encode("jpg").substr(0, 20),
         "\"%1\" cannot be read as a picture of its type"},
        {"notes.txt", "text", "\"%1\" Graphic files of .txt format are not supported or not registered"},
    };
    for (const Case& c : cases) {
      const std::string path = e.dir.Write(c.name, c.bytes);
      e.boxes.Clear();
      e.Open(path);
      QCOMPARE(e.boxes.Boxes().size(), size_t(1));
      const QString expected = QString::fromStdString(c.message).arg(QString::fromStdString(path));
      // Only the start is compared, which leaves room for further detail after the fixed part of
      // the message.
      QVERIFY2(QString::fromStdString(e.boxes.Last().text).startsWith(expected), e.boxes.Last().text.c_str());
      QCOMPARE(e.boxes.Last().kind, TMsgKind::Error);
      // The picture, its name, the panels: as before; the file is only read.
      QCOMPARE(e.tab.PictureFile(), good);
      QCOMPARE(e.Panels(), panels);
      QCOMPARE(e.Shown(), shown);
      QCOMPARE(ReadWholeFile(path), c.bytes);
    }
    e.boxes.Clear();
    e.Open(e.dir / "missing.png");
    QVERIFY(e.boxes.Last().text.find("missing.png") != std::string::npos);
    QCOMPARE(e.tab.PictureFile(), good);
    // The selection commands without a selection say so.
    QCOMPARE(ErrorOf([&] { e.tab.btnCropToSelectionClick(); }), std::string("A region is not selected"));
    QCOMPARE(ErrorOf([&] { e.tab.btnCopySelectionClick(); }), std::string("A region is not selected"));
    QCOMPARE(e.Shown(), shown);
  }

  void statusPanelsShowTheirWholeFrame() {
    TEditor e;
    const QImage bar = e.tab.StatusBar1->grab().toImage();
    // The grey level of the bar's background, against which the frame pixels are measured.
    const int ground = qGray(e.tab.StatusBar1->palette().color(QPalette::Window).rgb());
    for (QLabel* panel : e.tab.StatusPanels) {
      const QRect r = panel->geometry();
      // Checked before the pixels are read: a panel reaching outside the bar would have its frame
      // cut off and its edge points outside the grabbed image.
      QVERIFY2(e.tab.StatusBar1->rect().contains(r), qPrintable(panel->objectName()));
      // Each edge, in the middle of its side, stands out from the bar.
      const QPoint edges[] = {{r.center().x(), r.top()},
                              {r.center().x(), r.bottom()},
                              {r.left(), r.center().y()},
                              {r.right(), r.center().y()}};
      // QRect's right and bottom are the last pixels inside the rectangle, so the points lie on
      // the frame itself. A difference under 24 of the 256 grey levels counts as no visible edge.
      for (const QPoint& at : edges)
        QVERIFY2(qAbs(qGray(bar.pixel(at)) - ground) >= 24,
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(panel->objectName()).arg(at.x()).arg(at.y())));
    }
  }

  void screenshot() {
    TEditor e;
    QImage picture(640, 480, QImage::Format_RGB32);
    {
      // The inner block ends the painter before the picture is encoded; an image should not be
      // used elsewhere while a painter is still active on it.
      QPainter p(&picture);
      QLinearGradient g(0, 0, 640, 480);
      g.setColorAt(0, QColor(30, 60, 140));
      g.setColorAt(1, QColor(230, 160, 40));
      p.fillRect(picture.rect(), g);
      p.setPen(Qt::white);
      p.setFont(QFont(QStringLiteral("Sans"), 40, QFont::Bold));
      p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("MENU"));
    }
    e.Open(e.Write("menu.png", picture));
    e.tab.resize(800, 480);
    e.tab.ImageSBox->SetSelection(QRect(200, 160, 240, 160));
    // Refreshes the buttons for the new selection, so that the screenshot shows copy, paste and
    // crop enabled.
    e.Idle();
    SaveScreenshot(e.tab, QStringLiteral("tab-image-editor"));
  }
};

// The test class has Q_OBJECT in a source file, so its moc output must be included below, after
// the class is complete.
ZT_QTEST(TPictureEditorTabTest)

#include "PictureEditorTab_test.moc"
