/*
 * Shows a mock console menu: two theme pictures on separate pages, with the project's games as
 * label rows over the first. The constructor sets a callback on the row holder, so each game that
 * Fill adds is placed by PlaceGameLabel, and Fill then selects the first row. Clicks on rows and
 * arrows arrive through eventFilter and end in Select, which repaints the rows and decides which
 * arrows show. No selected index is stored: the highlight lives in the labels themselves and
 * Highlighted reads it back.
 */
#include "app/dialogs/fPreview.h"

#include "app/dialogs/DialogFrame.h"
#include "app/dialogs/GameLabel.h"
#include "app/dialogs/PGameHolder.h"
#include "app/seams/LangText.h"
#include "multigame/DiscWriting.h"
#include "multigame/uMultigame.h"
#include "picture/PictureQt.h"
#include "platform/AppPaths.h"
#include "platform/NoCase.h"

#include "ui_fPreview.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <filesystem>
#include <system_error>

namespace {

const QColor kLime(0, 255, 0);
// The list shows the rows whose name tops lie in this band: four rows, 40 pixels apart.
constexpr int kRowPitch = 40;
// Rows 0 to 3 start with tops at -3, 37, 77 and 117, so a fifth row, at 157, lies past the band
// until the list scrolls.
constexpr int kFirstTop = -3;
constexpr int kLastTop = 117;

QPixmap LoadPicture(const std::string& file) {
  return QPixmap::fromImage(zt::picture::ToQImage(zt::picture::TPicture::LoadFromFile(file)));
}

// A lime arrow on a clear ground, pointing up or down.
QPixmap Arrow(int width, int height, bool up) {
  QPixmap arrow(width, height);
  arrow.fill(Qt::transparent);
  QPainter p(&arrow);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kLime);
  // The base reaches one height to either side of the middle: at 30 by 10, an up arrow has its tip
  // at (15, 1) and its base from x 5 to 25 at y 9.
  const int mid = width / 2, tip = up ? 1 : height - 1, base = up ? height - 1 : 1;
  p.drawPolygon(QPolygon({QPoint(mid, tip), QPoint(mid + height, base), QPoint(mid - height, base)}));
  return arrow;
}

// The background fill is also the selection mark that Highlighted looks for, so changing how a
// highlight is drawn means changing that test too.
void PaintRowLabel(QLabel* label, bool highlighted) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, highlighted ? Qt::black : kLime);
  palette.setColor(QPalette::Window, kLime);
  label->setPalette(palette);
  label->setAutoFillBackground(highlighted);
}

// The error_code overload gives false for a path that cannot be examined, where the other overload
// would throw.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

TfPreview::TfPreview(const AppPaths& paths, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfPreview>()), FPaths(paths) {
  ui->setupUi(this);
  setWindowFlags(kFixedDialogFrame);
  ui->iUp->setPixmap(Arrow(ui->iUp->width(), ui->iUp->height(), true));
  ui->iDown->setPixmap(Arrow(ui->iDown->width(), ui->iDown->height(), false));
  for (QWidget* arrow : {ui->iUp, ui->iDown}) {
    arrow->installEventFilter(this);
    arrow->setCursor(Qt::PointingHandCursor);
  }
  // The list keeps to its panel: a row scrolled out of the band is not drawn.
  ui->MyTransparentPanel1->setFrameShape(QFrame::NoFrame);

  // FormCreate.
  ApplyLanguage();
  FRows = std::make_unique<TPGameHolder>(ui->MyTransparentPanel1);
  // The callback must be set before the first AddGame in Fill, or the new rows would not be placed
  // in the panel or answer clicks.
  FRows->OnLabelAdded = [this](TGameLabel& row) { PlaceGameLabel(row); };
  rbMainClick(ui->rbMain);

  for (QAbstractButton* radio :
       {static_cast<QAbstractButton*>(ui->rbMain), static_cast<QAbstractButton*>(ui->rbLoading)})
    connect(radio, &QAbstractButton::clicked, this, [this, radio] { rbMainClick(radio); });
  connect(ui->btnViewClose, &QPushButton::clicked, this, [this] { accept(); });
}

TfPreview::~TfPreview() {
  // The rows' labels go before the panel that holds them.
  FRows.reset();
}

void TfPreview::ApplyLanguage() {
  ui->btnViewClose->setText(Tx("Close"));
  ui->rbMain->setText(Tx("View Main"));
  ui->rbLoading->setText(Tx("View Loading"));
}

int TfPreview::ShowProject(const uMultigame::TGameHolder& project) {
  Fill(project);
  return exec();
}

void TfPreview::Fill(const uMultigame::TGameHolder& project) {
  // Only the pointer is kept, so the project must outlive its use here. It is set first because
  // Select may call ThemePicture, which reads the theme through it.
  FProject = &project;
  for (int i = 0; i < project.Count(); ++i) {
    const uMultigame::TGame& game = project.GetGame(i);
    FRows->AddGame(QString::fromStdString(game.MenuName), QString::fromStdString(game.Description),
                   QString::fromStdString(game.Picture));
  }
  // A project without games shows the empty menu.
  if (FRows->Count() > 0) Select(FRows->GetLabel(0));
  ui->iScreen->setPixmap(LoadPicture(ThemePicture("screen.png")));
  ui->iWait->setPixmap(LoadPicture(ThemePicture("wait.png")));
}

std::string TfPreview::ThemePicture(const std::string& name) const {
  const std::string& theme = FProject->Skin;
  std::string folder = FPaths.MediaDir();
  if (!uMultigame::IsDefaultTheme(theme)) {
    // A name that cannot be a folder name is never joined into a path.
    folder = uMultigame::ThemeFolder(FPaths, theme);
    if (folder.empty()) return uMultigame::ExpectedThemeFolder(FPaths, theme) + "/" + name;
  }
  // The caller gets a path even when the lookup finds nothing, so it is the caller that meets the
  // missing file: Select tests for it, while Fill lets the load error out.
  const std::string found = ResolveNoCase(folder, name);
  return found.empty() ? folder + "/" + name : found;
}

void TfPreview::PlaceGameLabel(TGameLabel& row) {
  for (QLabel* label : {row.NameLabel, row.DescriptionLabel}) {
    // Qt hides a widget when its parent changes, hence the show() at the end of the loop.
    label->setParent(ui->MyTransparentPanel1);
    label->installEventFilter(this);
    PaintRowLabel(label, false);
    label->show();
  }
  // Row 4 gets 4 * 40 - 3 = 157. This assumes an unscrolled list, which holds while Fill is adding
  // rows.
  row.NameLabel->move(1, row.Index * kRowPitch + kFirstTop);
  row.DescriptionLabel->move(1, row.NameLabel->y() + 16);
}

void TfPreview::Select(TGameLabel& row) {
  // All rows are cleared first, so exactly one is highlighted afterwards.
  for (int i = 0; i < FRows->Count(); ++i)
    for (QLabel* label : {FRows->GetLabel(i).NameLabel, FRows->GetLabel(i).DescriptionLabel})
      PaintRowLabel(label, false);
  const std::string picture =
      row.Picture.trimmed().isEmpty() ? ThemePicture("icon1.png") : row.Picture.toStdString();
  // A picture that is missing or cannot be read leaves the one shown before.
  if (IsFile(picture)) {
    try {
      ui->iGameImage->setPixmap(LoadPicture(picture));
    } catch (const std::exception&) {}
  }
  PaintRowLabel(row.NameLabel, true);
  PaintRowLabel(row.DescriptionLabel, true);
  const int count = FRows->Count();
  // The arrows follow the rows' present positions. With five unscrolled rows the last top is 157,
  // so only the down arrow shows; after one step the tops run from -43 to 117 and only the up
  // arrow does.
  ui->iDown->setVisible(count > 0 && FRows->GetLabel(count - 1).NameLabel->y() > kLastTop);
  ui->iUp->setVisible(count > 0 && FRows->GetLabel(0).NameLabel->y() < kFirstTop);
  ui->MyTransparentPanel1->SetTransparent(false);
  ui->MyTransparentPanel1->SetTransparent(true);
}

int TfPreview::Highlighted() const {
  for (int i = 0; i < FRows->Count(); ++i)
    if (FRows->GetLabel(i).NameLabel->autoFillBackground()) return i;
  return -1;
}

void TfPreview::ScrollRows(int dy) {
  for (int i = 0; i < FRows->Count(); ++i)
    for (QLabel* label : {FRows->GetLabel(i).NameLabel, FRows->GetLabel(i).DescriptionLabel})
      label->move(label->x(), label->y() + dy);
}

void TfPreview::iDownClick() {
  const int i = Highlighted();
  // Covers both no highlighted row (-1) and the last row, which has nothing below it.
  if (i < 0 || i + 1 >= FRows->Count()) return;
  // Scrolling comes before Select, which works out the arrows from the new positions. Going from
  // row 3 at 117 to row 4 at 157 moves all rows up 40, so row 4 lands on 117.
  if (FRows->GetLabel(i + 1).NameLabel->y() > kLastTop) ScrollRows(-kRowPitch);
  Select(FRows->GetLabel(i + 1));
}

void TfPreview::iUpClick() {
  const int i = Highlighted();
  if (i <= 0) return;
  // The mirror case: a previous row at -43 is brought back to -3 before it is selected.
  if (FRows->GetLabel(i - 1).NameLabel->y() < kFirstTop) ScrollRows(kRowPitch);
  Select(FRows->GetLabel(i - 1));
}

void TfPreview::SomeThing(QObject* sender) {
  if (TGameLabel* row = FRows->FindByControl(sender)) Select(*row);
}

void TfPreview::rbMainClick(QAbstractButton* sender) {
  // A click has already checked the button, but the constructor calls this directly and needs it
  // done here.
  sender->setChecked(true);
  if (ui->rbMain->isChecked())
    ui->Notebook1->setCurrentWidget(ui->Screen);
  else if (ui->rbLoading->isChecked())
    ui->Notebook1->setCurrentWidget(ui->Wait);
}

bool TfPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == ui->iUp) {
      iUpClick();
      return true;
    }
    if (watched == ui->iDown) {
      iDownClick();
      return true;
    }
    // The arrows get this filter before FRows exists, so the pointer is tested first.
    if (FRows && FRows->FindByControl(watched)) {
      SomeThing(watched);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

int ShowMenuPreview(const uMultigame::TGameHolder& project, const AppPaths& paths, const QString& caption,
                    QWidget* parent) {
  TfPreview preview(paths, parent);
  preview.setWindowTitle(caption);
  return preview.ShowProject(project);
}
