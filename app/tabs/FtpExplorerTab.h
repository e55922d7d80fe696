#pragma once
// The "FTP Explore" tab: a local folder beside the console's folders, each pane with its path field
// and its buttons, a splitter between them. It browses the console through the main window's client.
#include <QWidget>
#include <string>

class QAction;
class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeView;
class TFtpClient;
class TListView;
class TPopupMenu;

class TFtpExplorerTab : public QWidget {
  Q_OBJECT
 public:
  explicit TFtpExplorerTab(TFtpClient& client, QWidget* parent = nullptr);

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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static constexpr int kConsolePaneWidth = 375;
  void KeepConsolePaneWidth();

  TFtpClient& FClient;
  bool FPaneMoved = false;
  // The item being dragged and where the drag started.
  std::string FDragCaption;
  int FDragX = 0, FDragY = 0;
};
