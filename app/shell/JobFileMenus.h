#pragma once
// The File menu's Load Job and Save Job items: each of the five job lists is saved to and loaded
// from a job file of its own kind. A load takes the whole file or nothing: a file that cannot be
// read, or an entry its list refuses, is reported with the file and the entry, and the list stays
// as it was.
#include <QObject>
#include <QString>
#include <string>

class QAction;
class QWidget;
class TfMain;

class TJobFileMenus : public QObject {
  Q_OBJECT
 public:
  // The kinds, in the order the items stand in the menus.
  enum TKind { Extraction, Creation, MenuX, FTP, MXM };

  // Connects the window's ten Load Job and Save Job items.
  explicit TJobFileMenus(TfMain& window);

  // The dialog filter of a kind ("ISO Extraction job-file(*.ejf)|*.ejf" in English).
  static QString Filter(TKind kind);
  // The extension a kind's files are saved with, with its dot.
  static QString Extension(TKind kind);

  // Save Job: the list of Sender's kind into a file chosen in the save dialog.
  void mnuSISOExtractionClick(QAction* sender);
  // Load Job: a file chosen in the window's open dialog into the list of Sender's kind.
  void mnuLISOExtractionClick(QAction* sender);

  void WriteJobFile(TKind kind, const std::string& fileName);
  void LoadJobFile(TKind kind, const std::string& fileName);

 private:
  TKind KindOf(const QAction* sender) const;
  QWidget* TabOf(TKind kind) const;

  TfMain& FMain;
};
