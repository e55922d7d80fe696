/*
 * Connects the Save Job and Load Job items with the window's five job lists. Two handlers serve
 * all ten items: each derives the kind from the clicked action, and the kind decides filter,
 * extension, list and tab. Saving asks for a name, fixes its extension and confirms an overwrite
 * before it writes. Loading goes through LoadWhole, which takes the added jobs out again when
 * anything throws, and shows the tab only after success.
 */
#include "app/shell/JobFileMenus.h"

#include "app/seams/CommandGuard.h"
#include "app/seams/FileDialog.h"
#include "app/shell/fMain.h"
#include "app/tabs/CreationTab.h"
#include "app/tabs/ExtractionTab.h"
#include "app/tabs/FtpQueueTab.h"
#include "app/tabs/MultigameTab.h"
#include "app/tabs/TabParts.h"
#include "app/widgets/PageControl.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/JobFile.h"

#include <QAction>
#include <QScopeGuard>
#include <filesystem>
#include <functional>
#include <system_error>

namespace {

// The message for a job file the list refused: the file, and the entry that was refused when the
// file got as far as its entries.
std::string RefusalText(const std::string& fileName, int loaded, const std::string& message) {
  // A message that already quotes the file is passed on as it is, so the name does not appear
  // twice.
  if (message.find(Quoted(fileName)) != std::string::npos) return message;
  int entries = 0;
  try {
    // A file that cannot be read leaves the count at 0, and the message then names no entry.
    entries = jobfile::JobCount(TIniFile(fileName));
  } catch (const std::exception&) {}
  // The jobs already taken point to the one that was refused: with 2 of 5 loaded, it is [Job3].
  if (loaded < entries) return Quoted(fileName) + " [Job" + std::to_string(loaded + 1) + "]: " + message;
  return Quoted(fileName) + " " + message;
}

// Loads the file into Model whole or not at all: when the model refuses, the jobs it took from the
// file go again (PutBack restores what the file set besides its jobs) and the refusal names the
// file and its entry.
template <class Model>
void LoadWhole(Model& model, const std::string& fileName, const std::function<void()>& putBack = {}) {
  // The undo relies on the file's jobs being added behind those already in the list. With 3 jobs
  // before and 5 at the failure, it deletes index 4 and then 3, and the first three stay
  // untouched.
  const int before = static_cast<int>(model.Count());
  auto undo = [&] {
    while (static_cast<int>(model.Count()) > before) model.Delete(model.Count() - 1);
    if (putBack) putBack();
  };
  try {
    model.LoadFromFile(fileName);
  } catch (const EZevroError& e) {
    // Counted before the undo, which brings the list back to its old length and would make this 0.
    const int loaded = static_cast<int>(model.Count()) - before;
    undo();
    throw EZevroError(RefusalText(fileName, loaded, e.what()));
  } catch (...) {
    // Other exceptions undo the load as well but travel on unchanged.
    undo();
    throw;
  }
}

void LoadProject(uMultigame::TGameHolder& project, const std::string& fileName) {
  // Copied before the load, because the file may replace both and deleting its games does not
  // bring them back.
  const std::string skin = project.Skin;
  const int64_t discSize = project.DiscSizeMB;
  LoadWhole(project, fileName, [&] {
    project.SetSkin(skin);
    project.SetDiscSizeMB(discSize);
  });
}

}  // namespace

TJobFileMenus::TJobFileMenus(TfMain& window) : QObject(&window), FMain(window) {
  // The window's actions must exist before this object is built. Each lambda holds its own action
  // by value, as the loop variable is gone when the item is clicked.
  for (QAction* save : {FMain.mnuSISOExtraction, FMain.mnuSISOCreation, FMain.mnuSMenuXMultigame,
                        FMain.mnuSMXMMultigame, FMain.mnuSFTP})
    connect(save, &QAction::triggered, this, Guard([this, save] { mnuSISOExtractionClick(save); }));
  for (QAction* load : {FMain.mnuLISOExtraction, FMain.mnuLISOCreation, FMain.mnuLMenuXMultigame,
                        FMain.mnuLMXMMultigame, FMain.mnuLFTP})
    connect(load, &QAction::triggered, this, Guard([this, load] { mnuLISOExtractionClick(load); }));
}

QString TJobFileMenus::Filter(TKind kind) {
  // The pattern after "|" has to agree with Extension, or a saved file would not be listed when
  // loading.
  const std::string jobFile = Lang.Text("job-file");
  switch (kind) {
    case Extraction:
      return QString::fromStdString(Lang.Text("ISO Extraction") + " " + jobFile + "(*.ejf)|*.ejf");
    case Creation:
      return QString::fromStdString(Lang.Text("ISO Creation") + " " + jobFile + "(*.cjf)|*.cjf");
    case MenuX:
      return QString::fromStdString("MenuX " + jobFile + "(*.mjf)|*.mjf");
    case FTP:
      return QString::fromStdString("FTP " + jobFile + "(*.fjf)|*.fjf");
    case MXM:
      return QString::fromStdString("MXM " + jobFile + "(*.xjf)|*.xjf");
  }
  return {};
}

QString TJobFileMenus::Extension(TKind kind) {
  // Indexed by the enum's value, so the order must follow TKind: MenuX is 2 and gives ".mjf".
  static const char* const extensions[] = {".ejf", ".cjf", ".mjf", ".fjf", ".xjf"};
  return QString::fromLatin1(extensions[kind]);
}

TJobFileMenus::TKind TJobFileMenus::KindOf(const QAction* sender) const {
  if (sender == FMain.mnuSISOCreation || sender == FMain.mnuLISOCreation) return Creation;
  if (sender == FMain.mnuSMenuXMultigame || sender == FMain.mnuLMenuXMultigame) return MenuX;
  if (sender == FMain.mnuSFTP || sender == FMain.mnuLFTP) return FTP;
  if (sender == FMain.mnuSMXMMultigame || sender == FMain.mnuLMXMMultigame) return MXM;
  // Reached by the two extraction items, and by any action not named above.
  return Extraction;
}

QWidget* TJobFileMenus::TabOf(TKind kind) const {
  switch (kind) {
    case Extraction:
      return FMain.tabExtraction;
    case Creation:
      return FMain.tabCreation;
    case MenuX:
      return FMain.tabMenuX;
    case FTP:
      return FMain.tabFTP;
    case MXM:
      return FMain.tabMXM;
  }
  return nullptr;
}

void TJobFileMenus::mnuSISOExtractionClick(QAction* sender) {
  const TKind kind = KindOf(sender);
  TFileDialog dialog(TFileDialog::Save, Filter(kind));
  if (!dialog.Execute(&FMain)) return;
  // The kind's extension, whatever was typed.
  const std::string fileName = tabs::ChangeFileExt(dialog.FileName, Extension(kind)).toStdString();
  // The final name is tested: "games" typed for a creation list is looked up as "games.cjf". With
  // the error code, a failed test does not throw but counts as not existing, and the write goes
  // ahead.
  std::error_code ec;
  if (std::filesystem::exists(fileName, ec) &&
      ShowMessageBox(Quoted(fileName) + " " + Lang.Text("allready exists overwrite ?"),
                     TMsgKind::Confirmation, mbYes | mbNo) != idYes)
    return;
  // The old file stays until the new one is complete (the job-file writer renames it over).
  WriteJobFile(kind, fileName);
}

void TJobFileMenus::WriteJobFile(TKind kind, const std::string& fileName) {
  switch (kind) {
    case Extraction:
      return FMain.FExtractJobs.SaveToFile(fileName);
    case Creation:
      return FMain.FCreateJobs.SaveToFile(fileName);
    case MenuX:
      return FMain.FMenuXGames.SaveToFile(fileName);
    case FTP:
      return FMain.FFTPJobs.SaveToFile(fileName);
    case MXM:
      return FMain.FMXMGames.SaveToFile(fileName);
  }
}

void TJobFileMenus::mnuLISOExtractionClick(QAction* sender) {
  const TKind kind = KindOf(sender);
  // The window's open dialog is borrowed and gets its own filter back whatever happens.
  TFileDialog& dialog = FMain.openXBEdialog;
  const QString filter = dialog.Filter;
  const auto restore = qScopeGuard([&] { dialog.Filter = filter; });
  dialog.Filter = Filter(kind);
  if (!dialog.Execute(&FMain)) return;
  LoadJobFile(kind, dialog.FileName.toStdString());
  // Reached only when the load did not throw, so a refused file leaves the current tab in front.
  FMain.PageControl->setCurrentWidget(TabOf(kind));
}

void TJobFileMenus::LoadJobFile(TKind kind, const std::string& fileName) {
  // The two multigame lists also carry a skin and a disc size, so they need LoadProject to restore
  // these; for the others, removing the added jobs is enough.
  switch (kind) {
    case Extraction:
      return LoadWhole(FMain.FExtractJobs, fileName);
    case Creation:
      return LoadWhole(FMain.FCreateJobs, fileName);
    case MenuX:
      return LoadProject(FMain.FMenuXGames, fileName);
    case FTP:
      return LoadWhole(FMain.FFTPJobs, fileName);
    case MXM:
      return LoadProject(FMain.FMXMGames, fileName);
  }
}
