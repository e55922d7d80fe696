// The console (FTP) sources: a folder on the console as the image builder's source, and the measuring
// of a console folder for the creation queue. Each opens a connection of its own from the FTP settings.

#include "core/BuildSource.h"
#include "core/ImageOutput.h"
#include "core/XDFSMakerUnit.h"
#include "core/XdvdfsLayout.h"
#include "core/uConfig.h"
#include "core/uISOCreate.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/FilePaths.h"
#include "platform/FtpClient.h"

namespace {

constexpr uint32_t kSector = 2048;

// A client set up from the FTP settings, connected and logged in by the time-out rule.
void SetUpClient(TFtpClient& client, int recvBufferSize) {
  ApplyFTPConfig(Config.FTP, client);
  if (recvBufferSize > 0) client.RecvBufferSize = recvBufferSize;
  client.Connect(FtpConnectTimeoutMs(Config.FTP.Timeout));
}

// The items of the client's last listing worth taking: "." and ".." never; a name that cannot be one
// entry (a "/" or NUL in it) stops the work with an error naming it.
std::vector<const TFtpListItem*> ListedItems(const TFtpClient& client) {
  std::vector<const TFtpListItem*> out;
  for (const TFtpListItem& item : client.DirectoryListing()) {
    if (item.Name == "." || item.Name == "..") continue;
    CheckSafeListedName(item.Name);
    out.push_back(&item);
  }
  return out;
}

}  // namespace

namespace XDFSMakerUnit {

namespace {

class TConsoleSource : public TBuildSource {
 public:
  TConsoleSource(TXBOX_FILESYSTEM& builder) : B(builder) {
    Client.OnWork = [this](TFtpWorkMode, uint64_t count) { FtpWork(count); };
    SetUpClient(Client, 65535);
  }

  void Gather(const TEntradaDir& folder, std::vector<TEntradaDir>& out) override {
    // The tree's depth is held to the reader's limit by the builder's gathering.
    const std::string path = folder.SourcePath;
    if (!Client.Connected()) Reconnect();
    OnConsolePath(path, [&] {
      Client.ChangeDir(path);
      Client.List();
    });
    if (!Client.Connected()) {
      throw EZevroError("The connection to the console was lost while \"" + path + "\" was listed");
    }
    for (const TFtpListItem* item : ListedItems(Client)) {
      TEntradaDir e;
      e.Name = item->Name;
      e.IsFolder = item->ItemType == TFtpItemType::Directory;
      e.Attributes = e.IsFolder ? xdvdfs::kAttrDirectory : xdvdfs::kAttrArchive;
      e.SourcePath = WithSlash(path) + item->Name + (e.IsFolder ? "/" : "");
      if (!e.IsFolder) e.Size = item->Size;
      e.ProgressName = e.SourcePath;
      out.push_back(std::move(e));
    }
    // Each listing is a round trip: the window repaints and takes Abort between them.
    B.Progress(path, 0, 0);
    if (B.AbortRequested()) Abort();
  }

  bool CopyFile(TXBOX_FILESYSTEM& builder, const TEntradaDir& file) override {
    if (builder.AbortRequested()) return false;
    builder.CurrentName = file.SourcePath;
    builder.CurrentFileSize = file.Size;
    if (!Client.Connected()) Reconnect();
    TImageOutput& out = builder.Output();
    // What goes into the image is what arrived, and it must be what the table announces.
    uint64_t fetched = 0;
    OnConsolePath(file.SourcePath, [&] {
      Client.Get(file.SourcePath, [&](const char* data, size_t n) {
        if (fetched + n > file.Size) SizeChanged(file);
        out.Append(data, n);
        fetched += n;
      });
    });
    if (fetched != file.Size) SizeChanged(file);
    uint64_t received = fetched;
    builder.BytesWritten += received;
    if (file.Size % kSector != 0) {
      uint64_t zeros = kSector - file.Size % kSector;
      out.AppendZeros(zeros);
      builder.BytesWritten += zeros;
      builder.Progress(file.SourcePath, file.Size, file.Size);
    }
    return true;
  }

 private:
  // A connection lost between steps is made again under the same time-out rule as the first.
  void Reconnect() { Client.Connect(FtpConnectTimeoutMs(Config.FTP.Timeout)); }

  // Reports work of a running fetch; an abort ends it (and the build) with the silent abort. The
  // build's owner says that the creation was aborted, wherever the abort was seen.
  void FtpWork(uint64_t count) {
    if (B.AbortRequested()) ::Abort();
    if (Fetching()) {
      work::IWorkDisplay& display = B.Display();
      display.Progress({B.CurrentName, static_cast<int64_t>(B.TotalSize),
                        static_cast<int64_t>(B.CurrentFileSize), static_cast<int64_t>(B.BytesWritten + count),
                        static_cast<int64_t>(count), 0});
      display.Pump();
    }
  }
  bool Fetching() const { return !B.CurrentName.empty(); }

  [[noreturn]] static void SizeChanged(const TEntradaDir& file) {
    throw EZevroError("\"" + file.SourcePath + "\" changed on the console while the image was built");
  }

  TXBOX_FILESYSTEM& B;
  TFtpClient Client;
};

}  // namespace

std::unique_ptr<TBuildSource> MakeConsoleBuildSource(TXBOX_FILESYSTEM& builder,
                                                     const std::string& consolePath) {
  (void)consolePath;
  builder.CurrentName.clear();
  return std::make_unique<TConsoleSource>(builder);
}

}  // namespace XDFSMakerUnit

namespace {

// Walks a console folder: Folder relative to the current one below the top (`where` is its whole
// path, for messages); sizes of files and links add up, folders are walked after the folder's own
// files, then back up with "CWD ..".
void SumRemoteFolder(TFtpClient& client, TcISO& job, const std::string& folder, const std::string& where,
                     int depth) {
  // A server that lists a folder cycle must not be walked for ever: the depth an image may have.
  if (depth > xdvdfs::kMaxTreeDepth) throw EZevroError("\"" + where + "\" lies too deep on the console");
  OnConsolePath(where, [&] {
    client.ChangeDir(folder);
    client.List();
  });
  std::vector<std::string> folders;
  uint64_t files = 0;
  for (const TFtpListItem* item : ListedItems(client)) {
    if (item->ItemType == TFtpItemType::Directory) {
      folders.push_back(item->Name);
    } else {
      job.TotalSize += item->Size;
      ++files;
    }
  }
  job.FileCount += files;
  for (const std::string& name : folders)
    SumRemoteFolder(client, job, name, WithSlash(where) + name, depth + 1);
  OnConsolePath(where, [&] { client.ChangeDir(".."); });
}

}  // namespace

void MeasureConsoleFolder(TcISO& job) {
  TFtpClient client;
  SetUpClient(client, 0);
  SumRemoteFolder(client, job, job.Source, job.Source, 0);
  client.Disconnect();
}
