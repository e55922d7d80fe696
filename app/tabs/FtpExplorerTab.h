#pragma once
// The "FTP Explore" tab: a local folder beside the console's folders, each pane with its path field
// and its buttons, a splitter between them. It browses and changes the console through the main
// window's client: connect and disconnect, walk, make, rename, move and delete folders and files, and
// copy a file or a folder tree from one pane to the other by dragging it across. Every console
// command blocks the window until the server has answered.
#include <QHash>
#include <QIcon>
#include <QWidget>
#include <string>

class QAction;
class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeView;
class QTreeWidgetItem;
class TFtpClient;
class TImageList;
class TListView;
class TPopupMenu;

class TFtpExplorerTab : public QWidget {
  Q_OBJECT
 public:
  // Pictures is the window's ImageList2: folder rows carry its folder picture.
  TFtpExplorerTab(TFtpClient& client, const TImageList& pictures, QWidget* parent = nullptr);
  // Takes its connection handler back out of the client, which outlives the tab.
  ~TFtpExplorerTab() override;

  QWidget *Panel30, *Panel32, *Panel34, *Panel35, *Panel36, *Panel37, *Panel38, *Panel39, *Panel40, *pFTPExp;
  QSplitter* Splitter2;
  QToolButton *btnFTPExpDirLclUp, *btnFTPExpDirFTPUp;
  QComboBox* ShellComboBox1;
  QTreeView* ShellListView1;
  QFileSystemModel* ShellModel;
  QLineEdit* eFTPExpDir;
  TListView* lvFTPExplore;
  QPushButton *btnFTPExpConnect, *btnFTPExpDisconnect;
  TPopupMenu* pmFTPExplore;
  QAction *pmFTPExpMakefolder, *pmFTPExpRename, *pmFTPExpDelete, *pmFTPExpMove, *pmFTPExpRefresh;

  // The handlers; each runs guarded when a control calls it (an error is shown, the tab stays).
  void btnFTPExpConnectClick();
  void btnFTPExpDisconnectClick();
  void IdFTP1Connected(bool connected);
  void ListRemoteFolder();
  void lvFTPExploreDblClick();
  void btnFTPExpDirFTPUpClick();
  void pmFTPExplorePopup();
  void pmFTPExpMakefolderClick();
  void pmFTPExpRenameClick();
  // The in-place edit of Row's caption ended with its new text.
  void lvFTPExploreEdited(QTreeWidgetItem* row);
  void pmFTPExpMoveClick();
  void pmFTPExpDeleteClick();
  // Empties and removes the console folder Name of the server's current folder, depth first.
  void DeleteRemoteFolder(const std::string& name);
  void pmFTPExpRefreshClick();
  void btnFTPExpDirLclUpClick();
  // A left button pressed on a row: the drag that may follow carries that row.
  void lvFTPExploreMouseDown(QTreeWidgetItem* row);
  void ShellListView1MouseDown(const QModelIndex& index);
  // The console list takes drags from the local list only, and the local list from the console list.
  bool lvFTPExploreDragOver(QObject* source) const;
  bool ShellListView1DragOver(QObject* source) const;
  // A drop of the dragged local entry on the console list (upload), of the dragged console row on
  // the local list (download).
  void lvFTPExploreDragDrop();
  void ShellListView1DragDrop();

  // The local list's folder.
  QString LocalFolder() const;
  void SetLocalFolder(const QString& path);

  // A console row's name as the server sent it (its caption is only how it is shown), and whether
  // it shows the folder picture.
  static std::string RowName(const QTreeWidgetItem* row);
  static bool IsFolderRow(const QTreeWidgetItem* row);
  const std::string& DragCaption() const { return FDragCaption; }

  // The bound on the reconnect after a transfer when the Timeout setting gives none.
  static constexpr int kReconnectTimeoutMs = 30000;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static constexpr int kConsolePaneWidth = 375;
  void KeepConsolePaneWidth();
  void DeleteRemoteFolder(const std::string& name, int depth);
  // After a transfer: a fresh login, back into Saved, the console list again.
  void Reconnect(const std::string& saved);
  QIcon FileIcon(const std::string& name);
  void ShowLocalPath();

  TFtpClient& FClient;
  QIcon FFolderIcon;
  QHash<QString, QIcon> FFileIcons;  // by extension
  bool FPaneMoved = false;
  bool FFilling = false;  // rows being made or changed by the tab itself, not by an edit
  // The item being dragged and where the drag started.
  std::string FDragCaption;
  bool FDragIsFolder = false;
  int FDragX = 0, FDragY = 0;
};
