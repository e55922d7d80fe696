// The game-image source of multigame builds: the folders and files of a game image, read through
// the image reader, copied sector by sector into the new image.

#include <filesystem>
#include <optional>

#include "core/ImageOutput.h"
#include "core/XDFSMakerPaths.h"
#include "core/XDFSMakerUnit.h"
#include "core/XdvdfsLayout.h"
#include "core/uISOExtract.h"
#include "core/uLanguage.h"
#include "core/uTools.h"
#include "core/uTools2.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;

namespace XDFSMakerUnit {

namespace {

constexpr uint64_t kSector = xdvdfs::kSectorSize;

// ---- a game image ----------------------------------------------------------------------------

class TImageGameSource : public TBuildSource {
 public:
  TImageGameSource(TXBOX_FILESYSTEM& builder, const TGame& game) : B(builder), G(game) {}

  void Gather(const TEntradaDir& folder, std::vector<TEntradaDir>& out) override {
    const int32_t id = folder.ImageFolderId;
    const std::string folderName = ImageNameToLocal(folder.Name);
    const std::string prefix = G.Image->ImageFile + ":" + folderName + "/";
    if (id >= 0) {
      // Through an index of the records by their folder, made once: a scan of the whole list per
      // folder is quadratic in the image's folders.
      if (!FChildren) FChildren.emplace(G.Image->Entries);
      for (uint32_t index : FChildren->Children(id)) {
        const TDirEntry& r = G.Image->Entries[index];
        TEntradaDir e;
        e.Name = std::string(r.NameBytes());
        e.IsFolder = r.IsFolder();
        e.Attributes = r.Attributes;
        if (e.IsFolder) {
          // Ids grow along the reader's depth-first walk; anything else would lead back up.
          e.ImageFolderId = r.FolderId > id ? r.FolderId : -1;
        } else {
          e.Size = r.FileSize;
          e.ImageSector = r.StartSector;
        }
        e.SourcePath = G.Image->ImageFile;
        e.ProgressName = prefix + ImageNameToLocal(e.Name);
        out.push_back(std::move(e));
      }
    }
    if (id == 0) B.AddGameFiles(G, folderName + "/", out);
  }

  bool SubFoldersByName() const override { return false; }

  bool CopyFile(TXBOX_FILESYSTEM& builder, const TEntradaDir& file) override {
    TFileStream in = TFileStream::OpenRead(G.Image->ImageFile);
    TImageOutput& out = builder.Output();
    const uint64_t start = static_cast<uint64_t>(file.ImageSector) * kSector;
    const uint64_t whole = file.Size / kSector * kSector;
    const bool inKernel = file.Size >= TXBOX_FILESYSTEM::kKernelCopyFrom;
    const uint64_t piece = builder.CopyBuffer().size();
    auto cut = [&] {
      return EZevroError(Quoted(G.Image->ImageFile) + " ends inside " + Quoted(file.ProgressName));
    };
    // Whole sectors go in pieces; each sector is still polled for abort and reported on its own,
    // and an abort leaves the image ending at the last sector reported.
    uint64_t done = 0, appended = 0;
    try {
      while (done < whole) {
        if (builder.AbortRequested()) ::Abort();
        if (done == appended) {
          const size_t n = static_cast<size_t>(std::min<uint64_t>(piece, whole - done));
          if (out.AppendFrom(in, start + done, n, inKernel) < n) throw cut();
          appended += n;
        }
        done += kSector;
        builder.BytesWritten += kSector;
        builder.Progress(file.ProgressName, file.Size, done);
      }
    } catch (const EAbort&) {
      out.CutTo(out.Size() - (appended - done));
      throw;
    }
    if (const size_t rest = static_cast<size_t>(file.Size - whole)) {
      uint8_t block[kSector] = {};
      if (in.PRead(block, rest, start + whole) < rest) throw cut();
      out.Append(block, kSector);
      builder.BytesWritten += rest;
      builder.Progress(file.ProgressName, file.Size, file.Size);
    }
    return true;
  }

 private:
  TXBOX_FILESYSTEM& B;
  const TGame& G;
  std::optional<xdvdfs::TChildIndex> FChildren;
};

}  // namespace

std::unique_ptr<TBuildSource> MakeImageGameSource(TXBOX_FILESYSTEM& builder, const TGame& game) {
  return std::make_unique<TImageGameSource>(builder, game);
}

std::string GameFolderName(const TGame& game, size_t position) {
  if (!game.Image) return LastComponent(game.Path);
  // A name the image cannot store (a title outside cp1252, a Japanese one) is passed over like an
  // empty one, so an image game always gets a folder.
  auto storable = [](const std::string& name) {
    const std::optional<std::string> bytes = Utf8ToCp1252(name);
    return bytes && !bytes->empty() && bytes->size() <= xdvdfs::kMaxNameLength;
  };
  std::string name = SafeFileName(game.Image->Title);
  if (!storable(name)) name = SafeFileName(fs::path(game.Path).stem().string());
  if (!storable(name)) name = "Game" + std::to_string(position);
  return name;
}

std::string GameFolderImageName(const TGame& game, size_t position) {
  return ImageNameFromLocal(GameFolderName(game, position), game.Path);
}

TGame::TGame() = default;
TGame::~TGame() = default;

void TGame::SetPath(const std::string& path) {
  Path = path;
  if (IsFolderPath(path)) {
    TDirectoryInfo info;
    GetDirectoryInfo(WithSlash(path), true, info);
    Size = static_cast<uint64_t>(info.Size);
  } else if (RegularFileSize(path)) {
    Image = std::make_unique<TxISO>();
    Image->Open(path);
    Image->RefuseUnread();  // the disc would get the game with folders missing
    Size = static_cast<uint64_t>(Image->TotalSize);
  } else {
    throw EZevroError(Quoted(path) + " " + Lang.Text("does not exists!"));
  }
}

}  // namespace XDFSMakerUnit
