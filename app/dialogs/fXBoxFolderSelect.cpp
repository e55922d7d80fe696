/*
 * Walks a console's folders over FTP and lets the user pick one. Open connects and fills the list;
 * a double-click or the up button moves the server to another directory and then calls ListFolder,
 * which rebuilds the rows and asks the server where it now stands. The chosen path is therefore
 * the server's own answer and is not put together from row names. SelectXBoxDirectory keeps the
 * order the dialog needs: Open, the modal loop, then the disconnect.
 */
#include "app/dialogs/fXBoxFolderSelect.h"

#include "app/dialogs/ModalResult.h"
#include "app/seams/CommandGuard.h"
#include "app/seams/LangText.h"
#include "app/widgets/ImageList.h"
#include "core/uConfig.h"
#include "core/uLanguage.h"
#include "platform/TextCodec.h"
#include "ui_fXBoxFolderSelect.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Rows carry whether they are folders (image 0) or files and links (image 1), and the name's bytes as
// the server sent them (the caption is only their display form).
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;

// Console names are shown as UTF-8 when they are, else as the Western code page.
QString Shown(const std::string& consoleText) {
  return Q(ImageNameToLocal(consoleText));
}

// An empty string counts as blank, since all_of holds over no elements, and so do tabs and other
// control bytes. Taking each byte as unsigned char keeps values from 0x80 up from turning negative
// and passing as blank.
bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c <= ' '; });
}

}  // namespace

TfXBoxFolderSelect::TfXBoxFolderSelect(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfXBoxFolderSelect>()) {
  ui->setupUi(this);
  setFixedSize(size());
  setWindowTitle(Tx("Selection"));
  ui->btnOk->setText(Tx("Ok"));
  ui->btnCancel->setText(Tx("Cancel"));
  ui->SpeedButton1->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogToParent));
  ui->lvXboxFolder->SetColumns({{Tx("Filename"), 125}, {Tx("Size"), 75}});
  ui->btnOk->setEnabled(false);
  connect(ui->btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(ui->btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(ui->lvXboxFolder, &QTreeWidget::itemDoubleClicked, this, Guard([this] { lvXboxFolderDblClick(); }));
  connect(ui->SpeedButton1, &QToolButton::clicked, this, Guard([this] { SpeedButton1Click(); }));
}

TfXBoxFolderSelect::~TfXBoxFolderSelect() = default;

// Escape and the close box end here, so both give the same result as the Cancel button.
void TfXBoxFolderSelect::reject() {
  done(mrCancel);
}

void TfXBoxFolderSelect::Open() {
  Guarded([this] {
    const TFTPConfig& ftp = Config.FTP;
    IdFTP1.Host = ftp.Host;
    IdFTP1.Passive = ftp.PassiveMode;
    IdFTP1.Password = ftp.Password;
    IdFTP1.Username = ftp.Username;
    IdFTP1.Port = ftp.Port;
    IdFTP1.Connect(FtpConnectTimeoutMs(ftp.Timeout));
    // Listing the login folder before changing directory means that a default folder the server
    // refuses still leaves rows and a path to choose from.
    if (IdFTP1.Connected()) ListFolder();
    if (!IsBlank(ftp.DefaultXboxDir)) IdFTP1.ChangeDir(ftp.DefaultXboxDir);
    ListFolder();
  });
}

void TfXBoxFolderSelect::ListFolder() {
  TListView* lv = ui->lvXboxFolder;
  lv->clear();
  IdFTP1.List();
  // the rows in caption order, as the list view sorts them
  std::vector<const TFtpListItem*> items;
  for (const TFtpListItem& item : IdFTP1.DirectoryListing()) items.push_back(&item);
  auto key = [](const TFtpListItem* i) { return Shown(i->Name); };
  // Case is ignored first, and only names equal that way are compared by case: "GAMES" comes
  // before "Games". Folders are not grouped ahead of files.
  std::stable_sort(items.begin(), items.end(), [&](const TFtpListItem* a, const TFtpListItem* b) {
    const int c = key(a).compare(key(b), Qt::CaseInsensitive);
    return c != 0 ? c < 0 : key(a) < key(b);
  });
  const TImageList images = MakeImageList1();
  for (const TFtpListItem* item : items) {
    const bool folder = item->ItemType == TFtpItemType::Directory;
    QTreeWidgetItem* row =
        lv->AddRow(key(item), {QString::number(item->Size / 1024) + QStringLiteral(" kb")});
    row->setData(0, kImageRole, folder ? 0 : 1);
    row->setData(0, kNameRole, QByteArray::fromStdString(item->Name));
    row->setIcon(0, folder ? images.Icon(0) : QApplication::style()->standardIcon(QStyle::SP_FileIcon));
  }
  FPath = IdFTP1.RetrieveCurrentDir();
  ui->eXboxFolder->setText(Shown(FPath));
  // a path filled by a listing is one the server reported; only that can be chosen
  ui->btnOk->setEnabled(!FPath.empty());
}

void TfXBoxFolderSelect::lvXboxFolderDblClick() {
  QTreeWidgetItem* row = ui->lvXboxFolder->Selected();
  if (!row) return;
  // The stored bytes go to the server, not the caption, because a name converted for display need
  // not convert back to the same bytes.
  if (row->data(0, kImageRole).toInt() == 0)
    IdFTP1.ChangeDir(row->data(0, kNameRole).toByteArray().toStdString());
  ListFolder();
}

void TfXBoxFolderSelect::SpeedButton1Click() {
  IdFTP1.ChangeDirUp();
  ListFolder();
}

// The path is written whichever button closed the window, so a caller has to look at the result
// before using it. It is empty when no listing got as far as reading the server's folder.
int TfXBoxFolderSelect::fSelectXBoxDirectory(std::string& path) {
  const int result = exec();
  path = FPath;
  if (IdFTP1.Connected()) IdFTP1.Disconnect();
  return result;
}

int SelectXBoxDirectory(std::string& path, QWidget* parent) {
  TfXBoxFolderSelect dialog(parent);
  dialog.Open();
  return dialog.fSelectXBoxDirectory(path);
}
