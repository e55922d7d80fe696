/*
 * Sends a folder or a disc image to the console as one unbroken stream of file bytes. RunJob picks
 * the path by job kind, and both bulk paths build a record list and hand it to BoostStream with
 * callbacks that open and read the local data. BoostStream announces the list on the control
 * connection, takes the data port from the last reply, closes the control connection and then
 * streams the files in list order. The stream has no separators, so the sizes in the list have to
 * match the bytes sent.
 */
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "core/uLanguage.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/TcpStream.h"
#include "transfer/BoostList.h"
#include "transfer/UploadEngine.h"
#include "transfer/UploadPaths.h"

namespace upload {
namespace {

constexpr uint64_t kFourGiB = uint64_t(1) << 32;

}  // namespace

// Leaves the client disconnected both on return and on a throw, even when it was connected on
// entry.
bool BoostSupported(TFtpClient& client) {
  try {
    if (!client.Connected()) client.Connect(0);
    // a server that does not know the command may answer it with any refusal: only 226 says yes
    int code = client.SendCmd("SITE BOOST SUPPORTED", {}).Code;
    if (client.Connected()) client.Disconnect();
    return code == 226;
  } catch (...) {
    if (client.Connected()) client.Disconnect();
    throw;
  }
}

TUploadEngine::TUploadEngine(TFtpClient& client, TUploadProgress& progress, int timeoutSeconds)
    : FClient(client), FProgress(progress), FTimeoutSeconds(timeoutSeconds) {}

// The limit itself is refused: 4294967295 bytes pass, 4294967296 do not. A path on which stat
// fails passes here without an error.
static void RefuseHugeFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && uint64_t(st.st_size) >= kFourGiB)
    throw EZevroError("\"" + path + "\" is 4 GiB or larger and cannot be sent to the console");
}

void TUploadEngine::CheckLocalFileSizes(const TFTPFileList& job) {
  // Maps a folder id to its local path, with id 0 standing for the job folder. A folder's record
  // has to come before its children for their paths to resolve; an unknown parent falls back to
  // the job folder.
  std::map<int32_t, std::string> dirs{{0, JobFolder(job.Path)}};
  for (const TDirEntry& e : job.Entries()) {
    auto parent = dirs.find(e.ParentId);
    const std::string path = WithSlash(parent == dirs.end() ? dirs[0] : parent->second) + EntryName(e);
    if (e.IsFolder())
      dirs[e.FolderId] = path;
    else
      RefuseHugeFile(path);
  }
}

work::TWorkOutcome TUploadEngine::RunJob(TFTPFileList& job, bool boost) {
  return work::RunWork([&] {
    FProgress.StartJob(job.Path, job.TotalSize, job.FileCount);
    const bool folder = job.Kind != 1;
    if (folder) CheckFolderTarget(job);
    job.SetStatus(Lang.Text("Active"));
    if (folder && boost) {
      BoostUploadFolder(job);
      job.SetStatus(Lang.Text("Finished"));
    } else if (folder) {
      UploadFolderJob(job);
    } else if (boost) {
      BoostUploadImage(job);
    } else {
      UploadImageJob(job);
    }
  });
}

void TUploadEngine::JobConnection(const TFTPFileList& job) {
  if (FClient.Connected()) FClient.Disconnect();
  FClient.Connect(FtpConnectTimeoutMs(FTimeoutSeconds));
  ChangeDir(job.Kind == 1 ? ImageJobParent(job.BoxDir) : job.BoxDir);
}

// The start command announces n records, and all but the last go out without waiting for a reply.
// With n = 3, records 0 and 1 are written as plain lines and record 2 as a command, whose reply
// names the port. The list must not be empty, which BuildBoostList ensures by adding a folder
// record first.
int TUploadEngine::SendBoostList(const std::vector<TBoostFile>& list) {
  work::IWorkDisplay& display = FProgress.Display();
  const std::size_t n = list.size();
  FClient.SendCmd(BoostStartCommand(n), {226});
  for (std::size_t i = 0; i + 1 < n; ++i) {
    FClient.WriteLine(BoostRecordLine(list[i]));
    display.SetCaption("FTP - Creating Filelist " + std::to_string(i) + " of " + std::to_string(n));
    FProgress.Tick();
    // the console's server reads the lines unanswered; give it time for each
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  FClient.SendCmd(BoostRecordLine(list[n - 1]), {226});
  display.SetCaption("FTP - Creating Filelist Done");
  return ParseBoostPort(FClient.LastReply().Text);
}

void TUploadEngine::BoostStream(
    TFTPFileList& job, const std::vector<TBoostFile>& list, const std::function<void(std::size_t)>& startFile,
    const std::function<std::size_t(std::size_t, char*, std::size_t, uint64_t)>& read) {
  work::IWorkDisplay& display = FProgress.Display();
  TTcpStream link;
  try {
    JobConnection(job);
    const int port = OnConsolePath(job.BoxDir, [&] { return SendBoostList(list); });
    display.SetCaption("FTP - Connecting");
    // Taken before Disconnect, while the control connection these values describe is still up.
    const std::string local = FClient.LocalAddress();
    const std::string host = FClient.Host;
    FClient.Disconnect();
    // from the control connection's own address and the fixed port the console expects
    link = OnConsolePath(job.BoxDir, [&] {
      // Port 5000 is reached from local port 5010. ParseBoostPort accepts at most 65525, so the
      // sum stays within 65535.
      return TTcpStream::Connect(host, port, 0, local, port + 10, /*reuseAddress=*/true);
    });
    display.SetCaption("FTP - Transfering");
    std::vector<char> buf(kUploadPiece);
    std::string folder;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const TBoostFile& r = list[i];
      if (r.IsDir) {
        folder = r.Name;
        continue;
      }
      FProgress.StartFile(r.Name, folder + r.Name, uint64_t(r.Size));
      // Runs for an empty file too, which then skips the read loop and is reported done with 0
      // bytes.
      startFile(i);
      uint64_t done = 0;
      OnConsolePath(folder + r.Name, [&] {
        while (done < uint64_t(r.Size)) {
          // Capped at what is left of the announced size, so a file cannot run into the next one.
          // A short read just means another round.
          std::size_t want = std::size_t(std::min<uint64_t>(kUploadPiece, uint64_t(r.Size) - done));
          std::size_t got = read(i, buf.data(), want, done);
          if (got == 0) throw EZevroError("No data to read");
          link.SendAll(buf.data(), got, FClient.ReadTimeoutMs);
          done += got;
          FProgress.Piece(done);
        }
      });
      FProgress.FileDone(done);
    }
  } catch (...) {
    link.Close();
    if (FClient.Connected()) FClient.Disconnect();
    throw;
  }
  link.Close();
  if (FClient.Connected()) FClient.Disconnect();
}

void TUploadEngine::BoostUploadFolder(TFTPFileList& job) {
  CheckEntryNames(job.Entries());
  std::vector<TBoostFile> list;
  const std::string jobFolder = JobFolder(job.Path);
  BuildBoostList(job.Entries(), 0, job.BoxDir + LastComponent(jobFolder), list);
  // each file record's local file: the job's parent folder plus the record's console path below BoxDir
  std::string parent = LocalParent(jobFolder);
  if (parent.empty() || parent.back() != '/') parent += '/';
  std::vector<std::string> paths(list.size());
  std::string folder;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].IsDir) {
      folder = list[i].Name;
      continue;
    }
    // With BoxDir "/F/Games/" and job folder "/home/u/Demo", the record "/F/Games/Demo/" plus
    // "a.bin" becomes "/home/u/Demo/a.bin". The slots of folder records stay empty.
    paths[i] = parent + RemoveFirst(folder + list[i].Name, job.BoxDir);
    RefuseHugeFile(paths[i]);
  }
  std::optional<TFileStream> file;
  auto startFile = [&](std::size_t i) {
    // Replaces the stream of the file before, so at most one local file is open at a time. The
    // read callback relies on this having run for the current record.
    file.emplace(TFileStream::OpenRead(paths[i]));
    // the list announced the size the file had when the job was made
    if (file->Size() != uint64_t(list[i].Size))
      throw EZevroError("\"" + paths[i] + "\" has changed since the job was made");
  };
  BoostStream(job, list, startFile, [&](std::size_t, char* buf, std::size_t want, uint64_t done) {
    return file->PRead(buf, want, done);
  });
}

void TUploadEngine::BoostUploadImage(TFTPFileList& job) {
  CheckEntryNames(job.Entries());
  std::vector<TBoostFile> list;
  BuildBoostList(job.Entries(), 0, job.BoxDir, list);
  TFileStream image = TFileStream::OpenRead(job.Path);
  BoostStream(
      job, list, [](std::size_t) {},
      [&](std::size_t i, char* buf, std::size_t want, uint64_t done) {
        // The file's place in the image plus what was already sent: with 2048-byte sectors, start
        // sector 100 and 4096 bytes done, the read begins at 208896.
        return image.PRead(buf, want, uint64_t(list[i].Sector) * xdvdfs::kSectorSize + done);
      });
  job.SetStatus(Lang.Text("Finished"));
}

}  // namespace upload
