/*
 * Edits one picture that lives in the view: commands read it out with Picture(), work on the copy
 * and put the result back with SetPicture. The status panels are part of the state, since the
 * third one holds the current format that Save, Convert and Undo read. Undo has one level, kept as
 * a picture or, after a conversion to PNG, also as the bytes of the earlier encoding.
 * RegisterPictureFormats fills the dialogs' filters, and AttachIdleHook must be called for the
 * buttons to follow the picture, the selection and the undo state.
 */
#include "app/tabs/PictureEditorTab.h"

#include "app/dialogs/ModalResult.h"
#include "app/dialogs/fResize.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/IdleHook.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/Label.h"
#include "app/widgets/PictureView.h"
#include "app/widgets/PopupMenu.h"
#include "app/widgets/UpDown.h"
#include "core/uTools2.h"
#include "picture/PictureQt.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/NumberText.h"
#include "platform/ReplacingFile.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStringList>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <system_error>

using namespace tabs;

TPictureEditorTab::TPictureEditorTab(QWidget* parent) : QWidget(parent) {
  PopupMenu1 = new TPopupMenu(QStringLiteral("PopupMenu1"), this);
  mnuActualSize = Action(PopupMenu1, "mnuActualSize", QStringLiteral("Actual size"));
  mnuFullpage = Action(PopupMenu1, "mnuFullpage", QStringLiteral("Full page"));
  mnuFittopage = Action(PopupMenu1, "mnuFittopage", QStringLiteral("Fit to page"));
  mnuFitWidth = Action(PopupMenu1, "mnuFitWidth", QStringLiteral("Fit Width"));
  mnuFitHeigth = Action(PopupMenu1, "mnuFitHeigth", QStringLiteral("Fit Height"));

  setObjectName(QStringLiteral("tabImageEditor"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 0);
  outer->setSpacing(4);
  auto* body = new QHBoxLayout;
  auto* tools = new QVBoxLayout;
  tools->setSpacing(3);
  auto speed = [this](const char* name, const char* caption) {
    auto* b = Named(new QToolButton(this), name);
    b->setText(QString::fromLatin1(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setAutoRaise(false);
    return b;
  };
  btnOpen = speed("btnOpen", "&Open");
  btnSave = speed("btnSave", "&Save As ...");
  // Starts disabled because there is no picture yet; ApplicationIdle enables it once the view has
  // one.
  btnSave->setEnabled(false);
  btnCopySelection = speed("btnCopySelection", "&Copy Selection");
  btnPastetoSelection = speed("btnPastetoSelection", "&Paste into Selection");
  btnCropToSelection = speed("btnCropToSelection", "C&rop to Selection");
  btnUndo = speed("btnUndo", "&Undo");
  btnConverttopng = speed("btnConverttopng", "Co&nvert to PNG");
  btnResize = speed("btnResize", "&Resize");
  for (auto* b : {btnOpen, btnSave, btnCopySelection, btnPastetoSelection, btnCropToSelection, btnUndo,
                  btnConverttopng, btnResize})
    tools->addWidget(b);

  gbView = Named(new QGroupBox(QStringLiteral("View"), this), "gbView");
  auto* viewLay = new QHBoxLayout(gbView);
  viewLay->setContentsMargins(8, 4, 8, 6);
  ZoomEdit = Named(new QLineEdit(QStringLiteral("100"), gbView), "ZoomEdit");
  // Three digits are enough for 999, the top of the range given to ZoomUpDown.
  ZoomEdit->setMaxLength(3);
  ZoomEdit->setFixedWidth(40);
  ZoomUpDown = Named(new TUpDown(ZoomEdit, 5, 999, 100, gbView), "ZoomUpDown");
  viewLay->addWidget(ZoomEdit);
  viewLay->addWidget(ZoomUpDown);
  viewLay->addWidget(new TLabel(QStringLiteral("%"), gbView));
  viewLay->addStretch(1);
  tools->addWidget(gbView);

  gbRotate = Named(new QGroupBox(QStringLiteral("Rotate"), this), "gbRotate");
  auto* rotLay = new QVBoxLayout(gbRotate);
  rotLay->setContentsMargins(8, 4, 8, 6);
  rotLay->setSpacing(2);
  rb90degree = Named(new QRadioButton(QStringLiteral(" 90 Degrees"), gbRotate), "rb90degree");
  rb180degree = Named(new QRadioButton(QStringLiteral("180 Degrees"), gbRotate), "rb180degree");
  rb270degree = Named(new QRadioButton(QStringLiteral("270 Degrees"), gbRotate), "rb270degree");
  // One button is checked from the start, so btnRotateClick finds a choice without the user making
  // one.
  rb90degree->setChecked(true);
  btnRotate = Named(new QToolButton(gbRotate), "btnRotate");
  btnRotate->setText(QStringLiteral("Ro&tate"));
  btnRotate->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  rotLay->addWidget(rb90degree);
  rotLay->addWidget(rb180degree);
  rotLay->addWidget(rb270degree);
  rotLay->addWidget(btnRotate);
  tools->addWidget(gbRotate);
  tools->addStretch(1);
  body->addLayout(tools);

  ImageSBox = Named(new TPictureView(this), "ImageSBox");
  ImageSBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ImageSBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ImageSBox->viewport()->setCursor(Qt::CrossCursor);
  ImageSBox->SetZoomMode(TPictureView::zmFullPage);
  PopupMenu1->Attach(ImageSBox);
  body->addWidget(ImageSBox, 1);
  outer->addLayout(body, 1);

  StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  const int widths[4] = {75, 75, 75, 200};
  for (int i = 0; i < 4; ++i) {
    StatusPanels[i] = new TLabel(QString(), StatusBar1);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    StatusPanels[i]->setFixedWidth(widths[i]);
    // A frame drawn on all four sides: a sunken panel's light lower edge vanishes on the bar.
    StatusPanels[i]->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    StatusBar1->addWidget(StatusPanels[i]);
  }
  outer->addWidget(StatusBar1);

  // Each command runs guarded; the buttons are enabled afresh after it, whatever its end.
  const auto command = [this](void (TPictureEditorTab::*handler)()) {
    return [this, handler] {
      Guarded([this, handler] { (this->*handler)(); });
      if (FIdleHook) FIdleHook->Kick();
    };
  };
  connect(btnOpen, &QToolButton::clicked, this, command(&TPictureEditorTab::btnOpenClick));
  connect(btnSave, &QToolButton::clicked, this, command(&TPictureEditorTab::btnSaveClick));
  connect(btnCopySelection, &QToolButton::clicked, this, command(&TPictureEditorTab::btnCopySelectionClick));
  connect(btnPastetoSelection, &QToolButton::clicked, this,
          command(&TPictureEditorTab::btnPastetoSelectionClick));
  connect(btnCropToSelection, &QToolButton::clicked, this,
          command(&TPictureEditorTab::btnCropToSelectionClick));
  connect(btnUndo, &QToolButton::clicked, this, command(&TPictureEditorTab::btnUndoClick));
  connect(btnConverttopng, &QToolButton::clicked, this, command(&TPictureEditorTab::btnConverttopngClick));
  connect(btnResize, &QToolButton::clicked, this, command(&TPictureEditorTab::btnResizeClick));
  connect(btnRotate, &QToolButton::clicked, this, command(&TPictureEditorTab::btnRotateClick));
  const std::pair<QAction*, TPictureView::TZoomMode> modes[] = {{mnuActualSize, TPictureView::zmActualSize},
                                                                {mnuFullpage, TPictureView::zmFullPage},
                                                                {mnuFittopage, TPictureView::zmFitToPage},
                                                                {mnuFitWidth, TPictureView::zmFitWidth},
                                                                {mnuFitHeigth, TPictureView::zmFitHeight}};
  // A structured binding cannot be captured by its name before C++20, so the mode is copied into a
  // capture of its own. The copy also outlives the local array, which is gone when the item is
  // chosen.
  for (const auto& [item, mode] : modes)
    connect(item, &QAction::triggered, this, [this, mode = mode] { ImageSBox->SetZoomMode(mode); });
  // textChanged fires for text set by code as well as for typing. That is why ImageSBoxZoomChange
  // blocks the field's signals while it writes.
  connect(ZoomEdit, &QLineEdit::textChanged, this, Guard([this] { ZoomEditChange(); }));
  // Once the typing is done the field shows the zoom in effect (a value held in range).
  connect(ZoomEdit, &QLineEdit::editingFinished, this, [this] {
    // ImageSBoxZoomChange returns at once while this flag is set, so it has to be false for the
    // field to be rewritten.
    FZoomFromEdit = false;
    ImageSBoxZoomChange(ImageSBox->Zoom());
  });
  connect(ImageSBox, &TPictureView::ZoomChanged, this, [this](double zoom) { ImageSBoxZoomChange(zoom); });
  connect(ImageSBox, &TPictureView::SelectionChanged, this, [this] {
    if (FIdleHook) FIdleHook->Kick();
  });
  SavePictureDialog1.OnTypeChange = [this](QString& typedName) { SavePictureDialog1TypeChange(typedName); };
}

namespace {

using zt::picture::TPicture;

// A new picture may hold this many pixels, as many as the picture layer decodes at most.
constexpr int64_t kMaxPixels = int64_t(10000) * 10000;

// With the error code a path that cannot be examined counts as no file instead of throwing. A
// folder is not a regular file and gives false too.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// A picture-dialog filter: every format first under one entry, then one entry per format.
QString PictureFilter(bool writing) {
  QStringList patterns, entries;
  for (const auto& f : zt::picture::PictureFormats()) {
    // The save filter leaves out formats that can only be read, and the open filter those that can
    // only be written.
    if (writing ? !f.CanWrite : !f.CanRead) continue;
    QString pattern = QStringLiteral("*.") + QString::fromStdString(f.Extension);
    patterns << pattern;
    entries << QString::fromStdString(f.Description) + QStringLiteral(" (") + pattern + QStringLiteral(")|") +
                   pattern;
  }
  QString all = patterns.join(QLatin1Char(';'));
  entries.prepend(QStringLiteral("All (") + all + QStringLiteral(")|") + all);
  return entries.join(QLatin1Char('|'));
}

}  // namespace

// Must run before the dialogs are used: btnSaveClick and SavePictureDialog1TypeChange take the
// filter apart to find the extension.
void TPictureEditorTab::RegisterPictureFormats() {
  OpenPictureDialog1.Filter = PictureFilter(false);
  SavePictureDialog1.Filter = PictureFilter(true);
}

// With these buffers empty, Undo and Paste change nothing until another command fills them.
void TPictureEditorTab::ClearBuffers() {
  FUndoPicture = zt::picture::TPicture();
  FPastePicture = zt::picture::TPicture();
  FUndoStream.clear();
}

// Keeps a pointer to the hook and gives it a function that holds the tab, so neither may be used
// through the other after it is destroyed.
void TPictureEditorTab::AttachIdleHook(TIdleHook& hook) {
  FIdleHook = &hook;
  hook.OnIdle = [this] { ApplicationIdle(); };
}

void TPictureEditorTab::StartRubberBand() {
  ImageSBox->SetRubberBandActive(true);
}

// Cuts out the part that starts at a position counted from 1 and moves the position past the bar.
// For "All|*.a|B|*.b" the calls return "All", "*.a", "B" and "*.b", and the position goes 1, 5, 9,
// 11, 14. As 14 is beyond the 13 characters, a loop that tests the position against the size stops
// there. A position out of range gives an empty string and is not moved.
QString TPictureEditorTab::NextFilterPart(const QString& filter, int& position) {
  if (position < 1 || position > filter.size()) return {};
  const qsizetype from = position - 1;
  const qsizetype bar = filter.indexOf(QLatin1Char('|'), from);
  if (bar < 0) {
    position = int(filter.size()) + 1;
    return filter.mid(from);
  }
  position = int(bar) + 2;
  return filter.mid(from, bar - from);
}

// Converts the view's image anew at each call, so callers get a picture of their own that later
// edits do not change. This is what makes it fit for use as the undo copy.
TPicture TPictureEditorTab::Picture() const {
  return zt::picture::FromQImage(ImageSBox->Picture());
}

void TPictureEditorTab::SetPicture(const TPicture& picture) {
  ImageSBox->SetPicture(zt::picture::ToQImage(picture));
}

QString TPictureEditorTab::Format() const {
  // The text of the third panel is the only record of the current format. A command that changes
  // the format must set this panel, and an empty text means that there is none.
  return StatusPanels[2]->text();
}

void TPictureEditorTab::ShowSize(const char* separator) {
  const QImage& p = ImageSBox->Picture();
  StatusPanels[0]->setText(QString::number(p.width()) + QLatin1String(separator) +
                           QString::number(p.height()));
}

void TPictureEditorTab::ShowEncodedSize(size_t bytes) {
  // Rounds to the nearest whole number, halves upward: 1536 bytes show as 2 kb and 500 bytes as 0
  // kb.
  const auto kb = static_cast<int64_t>(std::llround(double(bytes) / 1024));
  StatusPanels[1]->setText(QString::fromStdString(FormatThousands(kb)) + QStringLiteral(" kb"));
}

// Encodes the whole picture in its current format only to count the bytes, so the cost grows with
// the picture. A format that is unknown or cannot be written has no size to show, and the panel is
// emptied.
void TPictureEditorTab::ShowPictureEncodedSize() {
  const zt::picture::TPictureFormat* format = zt::picture::FindPictureFormat(Format().toStdString());
  if (format && format->CanWrite)
    ShowEncodedSize(Picture().Encode(format->Extension).size());
  else
    StatusPanels[1]->clear();
}

void TPictureEditorTab::Repaint() {
  ImageSBox->viewport()->update();
}

void TPictureEditorTab::btnOpenClick() {
  if (OpenPictureDialog1.Execute(this)) {
    const std::string path = OpenPictureDialog1.FileName.toStdString();
    // Reading and decoding come before any change to the editor. If either throws, the old
    // picture, its name and its panels are still in place.
    const std::string bytes = TFileStream::ReadAll(path);
    const std::string extension = zt::picture::PictureExtension(path);
    TPicture picture = TPicture::Decode(bytes, extension, path);
    // Only a picture that could be read takes the editor's file name.
    FPictureFile = path;
    ImageSBox->ClearSelection();
    SetPicture(picture);
    ShowEncodedSize(bytes.size());
    StatusPanels[2]->setText(QString::fromStdString(extension));
  }
  // From here on the code also runs when the dialog was cancelled: the panels are written again
  // from the current picture and file, and the zoom returns to full page.
  ShowSize(" x ");
  const QString file = QString::fromStdString(FPictureFile);
  QString name = QFileInfo(file).fileName();
  const QString extension = ExtensionOf(file);
  if (!extension.isEmpty()) {
    const qsizetype at = name.indexOf(extension);
    if (at >= 0) name.remove(at, extension.size());
  }
  StatusPanels[3]->setText(name);
  ImageSBox->SetZoomMode(TPictureView::zmFullPage);
  Repaint();
}

void TPictureEditorTab::btnSaveClick() {
  const QString format = Format();
  // Proposes the opened file's name with the current format's extension, so "photo.bmp" is offered
  // as "photo.png" after a conversion to PNG.
  SavePictureDialog1.FileName = ChangeFileExt(QString::fromStdString(FPictureFile), format);
  if (!format.isEmpty()) {
    const QString& filter = SavePictureDialog1.Filter;
    QStringList parts;
    // Splits the filter into texts and patterns by turns. NextFilterPart moves the position
    // itself, so the loop has no step of its own.
    for (int position = 1; position <= filter.size();) parts << NextFilterPart(filter, position);
    // No entry of the format (one that can only be read): the entry of every format.
    SavePictureDialog1.FilterIndex = 1;
    // Entries count from 1, as FilterIndex does, and the pattern of entry i is part 2 * i - 1:
    // entry 2 has its pattern in parts[3]. Taking the star from "*.png" leaves ".png", the form
    // the format panel uses. A joined pattern such as "*.png;*.bmp" still holds a semicolon and
    // matches no format.
    for (int i = 1; 2 * i <= parts.size(); ++i) {
      QString pattern = parts[2 * i - 1];
      const qsizetype star = pattern.indexOf(QLatin1Char('*'));
      if (star >= 0) pattern.remove(star, 1);
      if (pattern.compare(format, Qt::CaseInsensitive) == 0) {
        SavePictureDialog1.FilterIndex = i;
        SavePictureDialog1.DefaultExt = pattern;
        break;
      }
    }
  }
  if (!SavePictureDialog1.Execute(this)) {
    Repaint();
    return;
  }
  const std::string path = SavePictureDialog1.FileName.toStdString();
  // Any answer but yes ends the command before the picture is encoded or the file touched.
  if (FileExists(path) && ShowMessageBox(Quoted(path) + " already exists overwrite?", TMsgKind::Confirmation,
                                         mbYes | mbNo) != idYes)
    return;
  // Encoded first, then written beside the file and put in its place: a failure leaves the old file.
  const std::string bytes = Picture().Encode(zt::picture::PictureExtension(path));
  TReplacingFile out = TReplacingFile::Create(path);
  out.Stream().Write(bytes.data(), bytes.size());
  out.Commit();
  Repaint();
}

void TPictureEditorTab::SavePictureDialog1TypeChange(QString& typedName) {
  QString pattern = FilterPattern(SavePictureDialog1.Filter, SavePictureDialog1.FilterIndex);
  // Several patterns joined by semicolons name no single extension, so the typed name and the
  // default extension stay. With one pattern, "*.png" turns a typed "photo.bmp" into "photo.png".
  if (pattern.contains(QLatin1Char(';'))) return;
  const qsizetype star = pattern.indexOf(QLatin1Char('*'));
  if (star >= 0) pattern.remove(star, 1);
  SavePictureDialog1.DefaultExt = pattern;
  if (!typedName.isEmpty()) typedName = ChangeFileExt(typedName, pattern);
}

void TPictureEditorTab::btnCopySelectionClick() {
  const QImage region = ImageSBox->SelectedRegion();
  QGuiApplication::clipboard()->setImage(region);
  // The same pixels the clipboard got, without a round trip through another program's copy.
  FPastePicture = zt::picture::FromQImage(region);
  Repaint();
}

void TPictureEditorTab::btnPastetoSelectionClick() {
  // Paste takes its pixels from FPastePicture, which only Copy Selection fills, so an image
  // another program put on the clipboard is not used.
  if (FPastePicture.Empty()) return;
  // The undo copy must be taken before DrawIntoSelection, which changes the picture held by the
  // view.
  FUndoPicture = Picture();
  ImageSBox->DrawIntoSelection(zt::picture::ToQImage(FPastePicture));
  Repaint();
}

void TPictureEditorTab::btnCropToSelectionClick() {
  // Taken first, since cropping replaces the picture; both size panels are then worked out from
  // what is left.
  FUndoPicture = Picture();
  ImageSBox->CropToSelection();
  ShowPictureEncodedSize();
  ShowSize(" : ");
  Repaint();
}

void TPictureEditorTab::btnResizeClick() {
  const TPicture picture = Picture();
  int height = picture.Height(), width = picture.Width();
  // The dialog takes the height before the width and writes the user's numbers into both
  // variables, so they must be passed in this order.
  const int result = ShowResizeDialog(height, width, window());
  // Accepting the size the picture already has ends here, and the undo copy of the last real
  // change is kept.
  if (result == mrOk && height == picture.Height() && width == picture.Width()) return;
  if (result == mrOk) {
    const auto refuse = [&] {
      throw EZevroError("A picture cannot be resized to " + std::to_string(width) + " x " +
                        std::to_string(height));
    };
    // The product is formed in 64 bits: 50000 x 50000 is 2,500,000,000, more than a 32-bit int
    // holds, and is refused as over the limit. Both refusals come before the undo state or the
    // picture is touched.
    if (width < 1 || height < 1 || int64_t(width) * height > kMaxPixels) refuse();
    QImage resized =
        zt::picture::ToQImage(picture).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Qt gives an empty picture when the pixels cannot be had.
    if (resized.isNull()) refuse();
    FUndoPicture = picture;
    SetPicture(zt::picture::FromQImage(std::move(resized)));
    ShowPictureEncodedSize();
    ShowSize(" x ");
    // Undo prefers the stored encoding to the stored picture. Without clearing it, Undo after a
    // resize would go back to the picture from before an earlier PNG conversion.
    FUndoStream.clear();
    FUndoFormat.clear();
  }
  Repaint();
}

void TPictureEditorTab::btnRotateClick() {
  FUndoPicture = Picture();
  double angle = 90.0;
  if (rb90degree->isChecked())
    angle = 90.0;
  else if (rb180degree->isChecked())
    angle = 180.0;
  else if (rb270degree->isChecked())
    angle = 270.0;
  // Quarter turns clockwise, as the picture is seen; exact, without resampling.
  SetPicture(
      zt::picture::FromQImage(zt::picture::ToQImage(FUndoPicture).transformed(QTransform().rotate(angle))));
  Repaint();
  ShowSize(" x ");
}

void TPictureEditorTab::btnConverttopngClick() {
  // Set even when the old encoding is kept as well, because ApplicationIdle enables Undo by
  // looking at this picture alone.
  FUndoPicture = Picture();
  // The format must be read before the panel is changed to ".png" below, or Undo could not bring
  // the old one back.
  FUndoFormat = Format().toStdString();
  // A format the picture layer only reads keeps no encoding; Undo then restores the picture itself.
  const zt::picture::TPictureFormat* format = zt::picture::FindPictureFormat(FUndoFormat);
  FUndoStream = format && format->CanWrite ? FUndoPicture.Encode(FUndoFormat) : std::string();
  const std::string png = FUndoPicture.EncodePng();
  // Shows the picture decoded from the PNG bytes, so that what is on screen is what the new
  // encoding holds and the size shown belongs to it.
  SetPicture(TPicture::Decode(png, ".png", FPictureFile));
  ShowEncodedSize(png.size());
  ShowSize(" : ");
  StatusPanels[2]->setText(QStringLiteral(".png"));
  Repaint();
}

// Goes back one step. The encoding from a PNG conversion comes first, then the plain picture;
// whichever is used, the buffers are emptied, so a second Undo finds nothing and only repaints.
void TPictureEditorTab::btnUndoClick() {
  if (!FUndoStream.empty()) {
    SetPicture(TPicture::Decode(FUndoStream, FUndoFormat, FPictureFile));
    ShowEncodedSize(FUndoStream.size());
    ShowSize(" : ");
    if (!FUndoFormat.empty()) StatusPanels[2]->setText(QString::fromStdString(FUndoFormat));
    FUndoFormat.clear();
    FUndoStream.clear();
    FUndoPicture = TPicture();
  } else if (!FUndoPicture.Empty()) {
    SetPicture(FUndoPicture);
    FUndoPicture = TPicture();
    // The old format must be back in the panel before ShowPictureEncodedSize runs, because that
    // method reads the panel to choose the encoding it measures.
    if (!FUndoFormat.empty()) StatusPanels[2]->setText(QString::fromStdString(FUndoFormat));
    FUndoFormat.clear();
    ShowPictureEncodedSize();
    ShowSize(" : ");
  }
  Repaint();
}

void TPictureEditorTab::ZoomEditChange() {
  bool whole = false;
  const int percent = ZoomEdit->text().toInt(&whole);
  // The field's own text stays while it drives the zoom, so typing is not overwritten halfway.
  FZoomFromEdit = true;
  try {
    // Text that is not a whole number, such as an empty field, counts as 100 percent, so clearing
    // the field to type a new value shows the picture at 100 meanwhile.
    ImageSBox->SetZoomPercent(whole ? percent : 100);
  } catch (...) {
    // The flag must be cleared on a throw as well; left set, it would stop the field from
    // following later zoom changes.
    FZoomFromEdit = false;
    throw;
  }
  FZoomFromEdit = false;
}

void TPictureEditorTab::ImageSBoxZoomChange(double zoom) {
  if (FZoomFromEdit) return;
  // Without the block the new text would run ZoomEditChange and set the zoom from the rounded
  // number: a fitted zoom of 66.7 would be written as 67 and then become 67.
  const QSignalBlocker detached(ZoomEdit);
  ZoomEdit->setText(QString::number(static_cast<int>(RoundHalfEven(zoom))));
}

// Works out every command's state from the picture, the selection and the undo copy, so no command
// has to enable buttons itself. Order matters: btnSave is set before the three buttons that read
// its state, and btnCopySelection before Paste and Crop.
void TPictureEditorTab::ApplicationIdle() {
  btnSave->setEnabled(!ImageSBox->Picture().isNull());
  btnResize->setEnabled(btnSave->isEnabled());
  btnRotate->setEnabled(btnSave->isEnabled());
  btnConverttopng->setEnabled(btnSave->isEnabled() && Format() != QStringLiteral(".png"));
  btnCopySelection->setEnabled(ImageSBox->RubberBandActive() && ImageSBox->HasSelection());
  // Depends on the selection only, not on whether anything was copied; btnPastetoSelectionClick
  // returns early when there is nothing to paste.
  btnPastetoSelection->setEnabled(btnCopySelection->isEnabled());
  btnCropToSelection->setEnabled(btnCopySelection->isEnabled());
  btnUndo->setEnabled(!FUndoPicture.Empty());
}
