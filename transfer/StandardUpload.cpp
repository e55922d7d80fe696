/*
 * Sends a queued job to the console one file at a time, either from a local folder or straight out
 * of a disc image. Both ways walk the job's records from folder id 0 down through a child index,
 * make missing console folders and ask the server where it stands before going deeper. For a
 * folder job, FParent and FBoxDir must be set first, as they turn local paths into console paths.
 * Transfers report to FProgress through the client's work handler, which also stops them on an
 * abort.
 */
#include "core/uLanguage.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "transfer/BoostList.h"
#include "transfer/UploadEngine.h"
#include "transfer/UploadPaths.h"

namespace upload {

TUploadEngine::~TUploadEngine() {
  // The handler holds this engine's address. The flag spares a handler set by someone else when
  // this engine never installed one.
  if (FWorkHandlerInstalled) FClient.OnWork = nullptr;
}

void TUploadEngine::InstallWorkHandler() {
  FWorkHandlerInstalled = true;
  FClient.OnWork = [this](TFtpWorkMode, uint64_t n) {
    FProgress.Piece(n);
    if (FProgress.AbortRequested()) Abort();
  };
}

void TUploadEngine::AbortPoint(TFTPFileList& job) {
  if (!FProgress.AbortRequested()) return;
  if (FClient.Connected()) FClient.Disconnect();
  job.SetStatus(Lang.Text("Aborted"));
  Abort();
}

// With FParent "/home/u", FBoxDir "/E/Games/" and dir "/home/u/Disc/maps/", the join gives
// "/E/Games//Disc/maps/", and ConsoleForm closes the doubled slash to give "/E/Games/Disc/maps/".
std::string TUploadEngine::LevelFolder(const std::string& dir) const {
  return ConsoleForm(FBoxDir + RemoveFirst(dir, FParent));
}

// Lists only the current folder and compares just the last component, so the caller must already
// stand in the parent. Case is ignored: "Maps" counts as present when "maps" is wanted.
bool TUploadEngine::RemoteNameExists(std::string path) {
  if (!path.empty() && path.back() == '/') path.pop_back();
  const std::string wanted = LowerAscii(LastComponent(path));
  FClient.List();
  for (const TFtpListItem& item : FClient.DirectoryListing())
    if (LowerAscii(item.Name) == wanted) return true;
  return false;
}

void TUploadEngine::MakeFolderWhenMissing(const std::string& name, const std::string& path,
                                          const std::string& shown) {
  OnConsolePath(shown, [&] {
    if (!RemoteNameExists(name)) FClient.SendCmd("MKD " + path, {200, 250, 257});
  });
}

void TUploadEngine::ChangeDir(const std::string& path, const std::string& shown) {
  OnConsolePath(shown.empty() ? path : shown, [&] { FClient.ChangeDir(path); });
}

void TUploadEngine::CheckFolderTarget(const TFTPFileList& job) {
  // a bulk job before this one ended with the client disconnected
  if (!FClient.Connected()) FClient.Connect(FtpConnectTimeoutMs(FTimeoutSeconds));
  ChangeDir(job.BoxDir);
  // job.BoxDir must itself end in "/", as only the server's answer gets one added.
  if (LowerAscii(WithSlash(FClient.RetrieveCurrentDir())) != LowerAscii(job.BoxDir))
    throw EZevroError("Failed to Retrieve XBox TargetDir");
  FParent = LocalParent(JobFolder(job.Path));
  FBoxDir = job.BoxDir;
}

void TUploadEngine::UploadFolderJob(TFTPFileList& job) {
  const std::string folder = JobFolder(job.Path);
  FParent = LocalParent(folder);
  FBoxDir = job.BoxDir;
  CheckEntryNames(job.Entries());
  CheckLocalFileSizes(job);  // before anything is sent
  InstallWorkHandler();
  const std::string name = LastComponent(folder);
  const std::string shown = job.BoxDir + name;
  // The name is relative, so the client must still be in job.BoxDir, where CheckFolderTarget left
  // it.
  MakeFolderWhenMissing(name, name, shown);
  ChangeDir(name, shown);
  if (FolderForm(FClient.RetrieveCurrentDir()) != LowerAscii(job.BoxDir + name + "/"))
    throw EZevroError("failed rootfolder");
  UploadFolderTree(job, xdvdfs::TChildIndex(job.Entries()), 0, folder);
  job.SetStatus(Lang.Text("Finished"));
}

void TUploadEngine::UploadFolderTree(TFTPFileList& job, const xdvdfs::TChildIndex& children, int32_t id,
                                     std::string dir) {
  AbortPoint(job);
  dir = WithSlash(dir);
  const std::string level = LevelFolder(dir);
  for (uint32_t index : children.Children(id)) {
    const TDirEntry& e = job.Entries()[index];
    FProgress.SetFileSize(e.FileSize);  // the record in hand, as the progress handler measures it
    const std::string n = EntryName(e);
    if (e.IsFolder()) {
      // A subfolder sent earlier in this loop leaves the client inside it, and the existence check
      // lists only the current folder.
      ChangeDir(level);
      const std::string r = ConsoleForm(FBoxDir + RemoveFirst(dir, FParent) + n);
      MakeFolderWhenMissing(r, r, r);
      ChangeDir(r);
      if (FolderForm(FClient.RetrieveCurrentDir()) != FolderForm(LevelFolder(dir + n + "/")))
        throw EZevroError("Failed creating folder" + FBoxDir + n);
      UploadFolderTree(job, children, e.FolderId, dir + n + "/");
      continue;
    }
    // The client is elsewhere after a subfolder. A reply without the final "/" also differs here
    // and costs one more change of folder; the FolderForm check then ignores that slash.
    if (LowerAscii(OnConsolePath(level, [&] { return FClient.RetrieveCurrentDir(); })) != LowerAscii(level)) {
      ChangeDir(level);
      if (FolderForm(FClient.RetrieveCurrentDir()) != FolderForm(level))
        throw EZevroError("Retrieve: \"" + level + "\" Failed");
    }
    FProgress.StartFile(dir + n, level + n, e.FileSize);
    OnConsolePath(level + n, [&] { FClient.Put(dir + n, level + n); });
    FProgress.FileDone(e.FileSize);
  }
}

void TUploadEngine::UploadImageJob(TFTPFileList& job) {
  FBoxDir = job.BoxDir;
  CheckEntryNames(job.Entries());
  InstallWorkHandler();
  // An image job's BoxDir is the folder to be made, not the one that receives it, so the work
  // starts in its parent.
  ChangeDir(ImageJobParent(job.BoxDir));
  const std::string t = LastComponent(job.BoxDir);
  MakeFolderWhenMissing(t, t, job.BoxDir);
  ChangeDir(job.BoxDir);
  if (FolderForm(FClient.RetrieveCurrentDir()) != FolderForm(job.BoxDir))
    throw EZevroError("Failed to retrieve" + job.BoxDir);
  UploadImageTree(job, xdvdfs::TChildIndex(job.Entries()), 0, job.BoxDir);
  job.SetStatus(Lang.Text("Finished"));
}

void TUploadEngine::UploadImageTree(TFTPFileList& job, const xdvdfs::TChildIndex& children, int32_t id,
                                    std::string folder) {
  AbortPoint(job);
  folder = WithSlash(folder);
  for (uint32_t index : children.Children(id)) {
    const TDirEntry& e = job.Entries()[index];
    FProgress.SetFileSize(e.FileSize);
    const std::string n = EntryName(e);
    if (e.IsFolder()) {
      ChangeDir(folder);
      const std::string x = folder + n;
      MakeFolderWhenMissing(x, x, x);
      ChangeDir(x);
      if (FolderForm(FClient.RetrieveCurrentDir()) != FolderForm(x))
        throw EZevroError("Failed creating folder" + FBoxDir + n);
      UploadImageTree(job, children, e.FolderId, x);  // a folder without a table (-1) has nothing below it
      continue;
    }
    FProgress.StartFile(n, folder + n, e.FileSize);
    // The file is stored by its full console path, so this walk, unlike the folder one, does not
    // return to its folder first.
    UploadImageFile(job, folder + n, e.StartSector, e.FileSize);
    FProgress.FileDone(e.FileSize);
  }
}

void TUploadEngine::UploadImageFile(TFTPFileList& job, const std::string& remote, uint64_t sector,
                                    uint64_t size) {
  AbortPoint(job);
  TFileStream image = TFileStream::OpenRead(job.Path);
  // Sectors count from the start of the image; the reads then follow on from this position until
  // size bytes are sent.
  image.Seek(sector * xdvdfs::kSectorSize);
  OnConsolePath(remote, [&] {
    if (size == 0)
      FClient.PutEmpty(remote);
    else
      FClient.PutStreamWindow(
          "STOR " + remote, [&image](void* data, size_t want) -> size_t { return image.Read(data, want); },
          size);
  });
}

}  // namespace upload
