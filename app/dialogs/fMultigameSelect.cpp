/*
 * Edits one game entry held in four strings, which Execute loads into the controls and writes back
 * when the dialog ends. Execute serves both variants and FImageVariant tells the Ok handler which
 * path field must be filled. A path is picked in a browse dialog and handed to an AfterDialog
 * handler, which checks it and throws before it changes any field. The image handler uses FImage,
 * which exists only while Execute runs, so it must not be called outside that time.
 */
#include "app/dialogs/fMultigameSelect.h"

#include "app/dialogs/DialogFrame.h"
#include "app/dialogs/ModalResult.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/FileDialogs.h"
#include "app/seams/LangText.h"
#include "core/uConfig.h"
#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "multigame/uMultigame.h"
#include "picture/Picture.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"

#include "ui_fMultigameSelect.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// The picture filter, one entry per format; "All" holds every pattern of the others.
QString MakePictureFilter() {
  const char* const entries[][2] = {
      {"Portable Network Graphic (*.png)", "*.png"},
      {"JPEG (*.jpeg)", "*.jpeg"},
      {"JPEG (*.jpg)", "*.jpg"},
      {"Truevision Targa (*.afi)", "*.afi"},
      {"Truevision Vista (*.vst)", "*.vst"},
      {"Truevision Targa (*.tga)", "*.tga"},
      {"DCX file (*.dcx)", "*.dcx"},
      {"ZSoft PC Paintbrush (*.pcc)", "*.pcc"},
      {"ZSoft PC Paintbrush (*.pcx)", "*.pcx"},
      {"TIFF file (*.tiff)", "*.tiff"},
      {"TIFF file (*.tif)", "*.tif"},
      {"CompuServe GIF Image (*.gif)", "*.gif"},
      {"JPEG Image File (*.jpg)", "*.jpg"},
      {"JPEG Image File (*.jpeg)", "*.jpeg"},
      {"Bitmaps (*.bmp)", "*.bmp"},
      {"Icons (*.ico)", "*.ico"},
      {"Enhanced Metafiles (*.emf)", "*.emf"},
      {"Metafiles (*.wmf)", "*.wmf"},
  };
  // Each table entry becomes a caption and a pattern parted by a bar. The first two entries alone
  // would give "All (*.png;*.jpeg)|*.png;*.jpeg|Portable Network Graphic (*.png)|*.png|JPEG
  // (*.jpeg)|*.jpeg".
  QStringList patterns, rows;
  for (const auto& e : entries) {
    patterns << QString::fromLatin1(e[1]);
    rows << QString::fromLatin1(e[0]) + QLatin1Char('|') + QString::fromLatin1(e[1]);
  }
  const QString all = patterns.join(QLatin1Char(';'));
  return QStringLiteral("All (") + all + QStringLiteral(")|") + all + QLatin1Char('|') +
         rows.join(QLatin1Char('|'));
}

}  // namespace

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid.
const QString& TfMultigameSelect::PictureFilter() {
  static const QString filter = MakePictureFilter();
  return filter;
}

TfMultigameSelect::TfMultigameSelect(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfMultigameSelect>()) {
  ui->setupUi(this);
  setWindowFlags(kFixedDialogFrame);
  // Each field is filled through its dialog only, and takes a pick only once it is checked.
  ui->deSelectGameFolder->SetKind(TPathEdit::Folder);
  ui->feSelectGameISO->SetKind(TPathEdit::File);
  ui->feSelectGameISO->Filter = QStringLiteral("ISO File (*.iso)|*.iso");
  ui->feGameMenuImage->SetKind(TPathEdit::File);
  ui->feGameMenuImage->Filter = PictureFilter();
  // With typing and the fields' own dialogs off, the click handlers connected below are the way a
  // user's pick gets in, and none can skip its check.
  for (TPathEdit* field : {ui->deSelectGameFolder, ui->feSelectGameISO, ui->feGameMenuImage}) {
    field->SetTypingAllowed(false);
    field->SetOwnDialog(false);
  }

  // FormCreate.
  ApplyLanguage();
  // Matters only while the picture field is empty; otherwise browsing starts from the picture it
  // holds.
  ui->feGameMenuImage->InitialDir = QString::fromStdString(Config.Multigame.ImageDir);

  connect(ui->deSelectGameFolder, &TPathEdit::ButtonClicked, this, Guard([this] {
            const QString start = ui->deSelectGameFolder->text();
            const QString chosen = FileDialogs().BrowseFolder(this, start, QString());
            if (!chosen.isEmpty()) deSelectGameFolderAfterDialog(chosen);
          }));
  // Connects a file field's button to the handler for its pick. The inner lambda copies the field
  // and the member pointer because it runs long after this constructor and its locals are gone.
  auto pick = [this](TPathEdit* field, void (TfMultigameSelect::*after)(const QString&)) {
    connect(field, &TPathEdit::ButtonClicked, this, Guard([this, field, after] {
              int index = 1;
              const QString start = field->text().isEmpty() ? field->InitialDir : field->text();
              const QString chosen = FileDialogs().OpenFile(this, field->Filter, index, start, QString());
              // An empty result means the browse was cancelled, and the field keeps its value.
              if (!chosen.isEmpty()) (this->*after)(chosen);
            }));
  };
  pick(ui->feSelectGameISO, &TfMultigameSelect::feSelectGameISOAfterDialog);
  pick(ui->feGameMenuImage, &TfMultigameSelect::feGameMenuImageAfterDialog);
  connect(ui->btnClearImage, &QPushButton::clicked, this, [this] { btnClearImageClick(); });
  connect(ui->btnOk, &QPushButton::clicked, this, Guard([this] { btnOkClick(); }));
  connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TfMultigameSelect::~TfMultigameSelect() = default;

void TfMultigameSelect::ApplyLanguage() {
  setWindowTitle(Tx("Selection"));
  ui->btnOk->setText(Tx("Ok"));
  ui->btnCancel->setText(Tx("Cancel"));
  ui->btnClearImage->setText(Tx("Remove image"));
  // The English text of this caption ends in its colon already.
  QString folderCaption = Tx("Select game-folder");
  // Added only when missing: a translation without a colon gains one, and the English text does
  // not end up with two.
  if (!folderCaption.endsWith(QLatin1Char(':'))) folderCaption += QLatin1Char(':');
  ui->lselectGamefolder->setText(folderCaption);
  ui->lGameMenuName->setText(TxColon("Name"));
  ui->lGamediscription->setText(TxColon("Discription"));
  ui->lGameMenuImage->setText(TxColon("Select menu-image"));
  ui->lSelectGameISO->setText(Tx("Select an ISO-File!"));
}

int TfMultigameSelect::ExecuteFolder(bool editMode, std::string& folder, std::string& name,
                                     std::string& description, std::string& picture) {
  return Execute(false, editMode, folder, name, description, picture);
}

// The folder string carries the path of the image file here.
int TfMultigameSelect::ExecuteImage(bool editMode, std::string& folder, std::string& name,
                                    std::string& description, std::string& picture) {
  return Execute(true, editMode, folder, name, description, picture);
}

// Runs the dialog for either variant. The strings are written back on Cancel too: after picking
// another game and cancelling, they hold the new game's values, so a caller must look at the
// result before it uses them.
int TfMultigameSelect::Execute(bool image, bool editMode, std::string& folder, std::string& name,
                               std::string& description, std::string& picture) {
  FImageVariant = image;
  // Must exist before exec, because a pick made while the dialog runs opens its file through it.
  if (image) FImage = std::make_unique<TxISO>();
  // Only the panel of this variant is shown; the window shrinks by the other one.
  ui->pISOSelect->setVisible(image);
  ui->pFolderSelect->setVisible(!image);
  // From here on both variants share the same code, through this pointer to the path field in use.
  TPathEdit* path = image ? ui->feSelectGameISO : ui->deSelectGameFolder;
  path->setText(QString::fromStdString(folder));
  ui->feGameMenuImage->setText(QString::fromStdString(picture));
  ui->eGameMenuName->setText(QString::fromStdString(name));
  ui->eGamediscription->setText(QString::fromStdString(description));
  // A disabled field cannot be browsed, which fixes the path in edit mode and also keeps a pick
  // from replacing the name and description.
  path->setEnabled(!editMode);
  ui->eGameMenuName->setFocus();
  const int result = exec();
  folder = path->text().toStdString();
  picture = ui->feGameMenuImage->text().toStdString();
  name = ui->eGameMenuName->text().toStdString();
  description = ui->eGamediscription->text().toStdString();
  // The image object is dropped once the dialog ends; only its title was wanted, and that is
  // already in the fields.
  FImage.reset();
  return result;
}

// The title is read before any field is set, so a failure there leaves the old entry whole. An
// accepted pick replaces the name and the description, even ones the user typed.
void TfMultigameSelect::deSelectGameFolderAfterDialog(const QString& chosen) {
  const std::string folder = chosen.toStdString();
  if (!HasDefaultXbe(folder))
    throw EZevroError("\"" + WithSlash(folder) + "DEFAULT.XBE \"" + Lang.Text("does not exists!"));
  const QString title = QString::fromStdString(ReadXbeTitle(DefaultXbeOf(folder)));
  ui->deSelectGameFolder->setText(chosen);
  ui->eGameMenuName->setText(title);
  ui->eGamediscription->setText(title);
  ui->deSelectGameFolder->FocusNext();
}

void TfMultigameSelect::feSelectGameISOAfterDialog(const QString& chosen) {
  const std::string file = chosen.toStdString();
  // Only a regular file can be an image; opening a pipe or a device could hang.
  if (!RegularFileSize(file)) throw EZevroError(Quoted(file) + " " + Lang.Text("does not exists!"));
  // Open does not refuse a file that fails the descriptor check, so Valid has to be looked at
  // before the title is used. After a refused pick FImage may no longer match the field; that does
  // no harm, because only this handler reads it.
  FImage->Open(file);
  if (!FImage->Valid) throw EZevroError(Quoted(file) + " " + Lang.Text("does not seem like a XISO-File"));
  const QString title = QString::fromStdString(FImage->Title);
  ui->feSelectGameISO->setText(chosen);
  ui->eGameMenuName->setText(title);
  ui->eGamediscription->setText(title);
}

// Returns normally for a usable picture and throws otherwise. The last accepted path is
// remembered, so a picture checked when picked is not decoded again on Ok. The comparison is by
// path, not by content, and an empty path passes at once while nothing has been accepted.
void TfMultigameSelect::CheckPicture(const std::string& picture) {
  if (picture == FCheckedPicture) return;
  // The preparation the disc writers make: it decodes the picture and shrinks it below the menu's
  // limit, and names the file when either fails. A small PNG it passes unread is decoded here.
  const uMultigame::TPreparedPicture prepared =
      uMultigame::PreparePictureBytes(picture, [](const zt::picture::TPicture& p) { return p.EncodePng(); });
  // The decoded picture is thrown away; what counts is whether loading it throws.
  if (prepared.Unchanged) zt::picture::TPicture::LoadFromFile(picture);
  // Reached only when nothing threw, so a refused picture is checked again the next time.
  FCheckedPicture = picture;
}

void TfMultigameSelect::feGameMenuImageAfterDialog(const QString& chosen) {
  // Checked before the field changes, so a refused picture leaves the earlier one in place.
  CheckPicture(chosen.toStdString());
  ui->feGameMenuImage->setText(chosen);
  ui->feGameMenuImage->FocusNext();
}

// FCheckedPicture is left alone, so picking the same file again right away needs no second decode.
void TfMultigameSelect::btnClearImageClick() {
  ui->feGameMenuImage->setText(QString());
}

// Checks the path, then the name, then the picture, and stops at the first that fails, with the
// dialog still open. A field of blanks counts as empty: "  " trims to nothing. The description may
// stay empty, and so may the picture.
void TfMultigameSelect::btnOkClick() {
  // Focus moves before the throw, so the user comes back to the field that needs filling.
  const auto refuse = [](QWidget* field, const char* text) {
    field->setFocus();
    throw EZevroError(Lang.Text(text));
  };
  if (!FImageVariant && ui->deSelectGameFolder->text().trimmed().isEmpty())
    refuse(ui->deSelectGameFolder, "Select game-folder");
  if (FImageVariant && ui->feSelectGameISO->text().trimmed().isEmpty())
    refuse(ui->feSelectGameISO, "Select an ISO-File!");
  if (ui->eGameMenuName->text().trimmed().isEmpty()) refuse(ui->eGameMenuName, "Select a menu-name");
  // A picture the project already had is checked too: the game keeps none it cannot show.
  const std::string picture = ui->feGameMenuImage->text().toStdString();
  if (!ui->feGameMenuImage->text().trimmed().isEmpty()) {
    // Focus is set first because CheckPicture may throw; the user is then already on the field at
    // fault.
    ui->feGameMenuImage->setFocus();
    CheckPicture(picture);
  }
  done(mrOk);
}

// QDialog's own reject would end exec with 0, while callers are promised mrCancel for every way of
// cancelling.
void TfMultigameSelect::reject() {
  done(mrCancel);
}

// The dialog lives on the stack for one run, and the caller's strings are passed straight through
// to be filled.
int SelectMultigameFolder(bool editMode, std::string& folder, std::string& name, std::string& description,
                          std::string& picture, QWidget* parent) {
  TfMultigameSelect dialog(parent);
  return dialog.ExecuteFolder(editMode, folder, name, description, picture);
}

int SelectMultigameImage(bool editMode, std::string& folder, std::string& name, std::string& description,
                         std::string& picture, QWidget* parent) {
  TfMultigameSelect dialog(parent);
  return dialog.ExecuteImage(editMode, folder, name, description, picture);
}
