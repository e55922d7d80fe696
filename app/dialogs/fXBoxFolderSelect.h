#pragma once
// The console folder browser: its own FTP connection from the settings, the console's folders to walk,
// and the folder shown when it closes. The FTP job dialog and the creation job dialog open it from the
// browse buttons of their console-folder fields.
#include "platform/FtpClient.h"

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class TfXBoxFolderSelect;
}

class TfXBoxFolderSelect : public QDialog {
  Q_OBJECT
 public:
  explicit TfXBoxFolderSelect(QWidget* parent = nullptr);
  ~TfXBoxFolderSelect() override;

  // Connects with the FTP settings, lists the login folder, changes to the default console folder and
  // lists it. An error is shown and ends the set-up; the window opens all the same, with Ok disabled
  // until a listing has filled the path.
  void Open();
  // Shows the window modally; Path gets the folder shown when it closed, exactly as the server reported
  // it (the path box shows it). Disconnects afterwards. 1 = Ok, 2 = Cancel.
  int fSelectXBoxDirectory(std::string& path);

  // Lists the server's current folder into the list and shows the folder the server reports.
  void ListFolder();
  // Into the selected folder row (a file row only refreshes), and one folder up.
  void lvXboxFolderDblClick();
  void SpeedButton1Click();

  void reject() override;

  TFtpClient IdFTP1;

 private:
  std::unique_ptr<Ui::TfXBoxFolderSelect> ui;
  std::string FPath;  // the folder the server last reported, as it sent it
};

// Opens the console folder browser over a connection of its own and returns its modal result (1 = Ok,
// 2 = Cancel); Path gets the console folder it showed when it closed (no "/" added).
int SelectXBoxDirectory(std::string& path, QWidget* parent = nullptr);
