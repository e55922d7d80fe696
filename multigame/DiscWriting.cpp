/*
 * Carries the checks, copies and text conversions that the disc writers share. The checks create
 * nothing and raise EZevroError, so a writer runs them before it makes its first folder or file.
 * Media lookups go through FindMedia, and media copies end in CopyFileChecked, which puts the
 * failures of reading and writing into one form of message. Target checks compare paths only after
 * Resolved has brought them to a common form. The only state kept between calls is the list of
 * names in TPictureNames.
 */
#include "multigame/DiscWriting.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "core/XDFSMakerPaths.h"
#include "platform/FilePaths.h"
#include "core/uLanguage.h"
#include "core/uTools2.h"
#include "multigame/uMultigame.h"
#include "picture/Picture.h"
#include "platform/AppPaths.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/NoCase.h"
#include "platform/ReplacingFile.h"
#include "platform/SafeName.h"
#include "platform/TextCodec.h"

namespace fs = std::filesystem;

namespace uMultigame {

namespace {

// Compared with UsedSizeMB in CheckImageTarget: 4086 still passes on a file system that cannot
// hold large files, 4087 is refused.
constexpr int64_t kLargeImageMB = 4086;

// The path as it will be used: links in its folder resolved, the last component taken as it is.
fs::path Resolved(const std::string& path) {
  // The slash has to go first, because filename() of a path ending in "/" is empty and the last
  // component would be lost.
  const fs::path abs = fs::absolute(WithoutSlash(path));
  return fs::weakly_canonical(abs.parent_path()) / abs.filename();
}

// True when `inner` is `outer` or lies below it.
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  // Compares whole components, not characters: "/games/ab" is not within "/games/a", although the
  // text starts the same. Both paths must already be resolved, since links and ".." are not
  // followed here.
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    // A trailing slash gives `outer` an empty last component; stopping there lets "/a/" still
    // contain "/a/b".
    if (o->empty()) break;
    if (i == inner.end() || *o != *i) return false;
  }
  return true;
}

// folder/relative with every "/"-separated component looked up ignoring case; nullopt when one is missing.
std::optional<std::string> FindMedia(const std::string& folder, std::string_view relative) {
  std::string path = folder;
  // Each round resolves one component and makes it the folder for the next: "mxmenu/skin/WAIT.PNG"
  // takes three lookups, the second one inside whatever spelling of "mxmenu" was found.
  for (size_t from = 0;;) {
    const size_t slash = relative.find('/', from);
    const std::string_view part =
        relative.substr(from, slash == std::string_view::npos ? slash : slash - from);
    // Refusing empty, "." and ".." components keeps the lookup from climbing out of `folder` by
    // its relative name; it also refuses a leading, doubled or trailing "/".
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    path = ResolveNoCase(path, part);
    if (path.empty()) return std::nullopt;
    if (slash == std::string_view::npos) return path;
    from = slash + 1;
  }
}

std::string Shown(const std::string& storedName) {
  return Quoted(Cp1252ToUtf8(storedName));
}

}  // namespace

// ---- media -----------------------------------------------------------------------------------

void CheckMediaFolders(const std::vector<TMediaFolder>& folders) {
  // Gathers the missing files of all folders before raising, so that one message names them
  // together instead of one per attempt.
  std::string missing;
  for (const TMediaFolder& f : folders)
    for (std::string_view name : f.Names)
      if (!FindMedia(f.Folder, name)) missing += "\n" + Quoted(f.Folder + "/" + std::string(name));
  if (!missing.empty()) throw EZevroError(Lang.Text("Media files are not complete or missing") + missing);
}

bool IsDefaultTheme(const std::string& themeName) {
  return LowerAscii(themeName) == "default";
}

std::string ThemeFolder(const AppPaths& paths, const std::string& themeName) {
  // The name becomes one path component, so anything that could be more than that yields "" before
  // the disk is touched. A backslash is an ordinary character in a POSIX file name and is
  // therefore tested on its own.
  if (!IsSafeNameComponent(themeName) || themeName.find('\\') != std::string::npos) return {};
  for (const std::string& themes : {paths.ThemesDir(), paths.ShippedThemesDir()})
    if (const std::string found = ResolveNoCase(themes, themeName); !found.empty() && IsFolderPath(found))
      return found;
  return {};
}

std::string ExpectedThemeFolder(const AppPaths& paths, const std::string& themeName) {
  const std::string found = ThemeFolder(paths, themeName);
  // The fallback path need not exist; it gives the missing-file message a full path to show where
  // ThemeFolder would only give "".
  return found.empty() ? paths.ThemesDir() + "/" + themeName : found;
}

void CopyFileChecked(const std::string& source, const std::string& target) {
  try {
    TFileStream in = TFileStream::OpenRead(source);
    TReplacingFile out = TReplacingFile::Create(target);
    std::vector<char> buf(1 << 20);
    while (const size_t n = in.Read(buf.data(), buf.size())) out.Stream().Write(buf.data(), n);
    // Reached only after the source has been read to its end, so a failed read or write leaves for
    // the handler without a commit.
    out.Commit();
  } catch (const EZevroError& e) {
    // Keeps the underlying reason at the end of the message. Only EZevroError is rewritten; other
    // exceptions pass through as they are.
    throw EZevroError(Lang.Text("cannot copy file") + " " + Quoted(source) + ". " + e.what());
  }
}

void CopyMediaFile(const std::string& folder, std::string_view source, const std::string& target) {
  const auto found = FindMedia(folder, source);
  if (!found)
    throw EZevroError(Lang.Text("cannot copy file") + " " + Quoted(folder + "/" + std::string(source)) +
                      ". " + SystemErrorText(ENOENT));
  CopyFileChecked(*found, target);
}

void WriteNewFile(const std::string& path, const std::string& bytes) {
  TReplacingFile out = TReplacingFile::Create(path);
  out.Stream().Write(bytes.data(), bytes.size());
  out.Commit();
}

void MakeFolder(const std::string& path) {
  // An existing folder counts as success, an existing file does not. mkdir makes a single level,
  // so callers must create the parent first.
  if (::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsFolderPath(path))) return;
  throw EZevroError(Quoted(path) + " " + Lang.Text("can not be created!"));
}

// ---- targets ---------------------------------------------------------------------------------

void CheckImageTarget(const TGameHolder& games, const std::string& imageFile, IVolumeFacts* volumes) {
  if (IsBlankText(imageFile)) throw EZevroError(Lang.Text("Select a filename"));
  const fs::path image = Resolved(imageFile);
  for (int i = 0; i < games.Count(); ++i) {
    const std::string& path = games.GetGame(i).GamePath;
    std::error_code ec;
    if (IsFolderPath(path)) {
      // Writing the image into a folder that is itself being packed would make the image part of
      // its own input.
      if (IsWithin(image, Resolved(path)))
        throw EZevroError(Quoted(imageFile) + " lies inside the game folder " + Quoted(WithoutSlash(path)));
    } else if (fs::equivalent(image, path, ec) || image == Resolved(path)) {
      throw EZevroError(Quoted(imageFile) + " is one of the games of the image");
    }
  }
  if (!CanHoldLargeFiles(GetDriveFileSystem(imageFile, volumes)) && games.UsedSizeMB > kLargeImageMB)
    throw EZevroError(Lang.Text("Non-NTFS partition and 4GB filesize!"));
  // Clamped first, because a negative size cast to unsigned would become an enormous demand. The
  // product is formed in 64 bits: 4500 MB are 4,718,592,000 bytes, more than 32 bits hold.
  const uint64_t need = static_cast<uint64_t>(std::max<int64_t>(games.UsedSizeMB, 0)) * 1048576;
  if (need > GetFreeDiskSpace(imageFile, volumes))
    throw EZevroError("There is not enough free space on disk");
}

void CheckFilesTarget(const TGameHolder& games, const std::string& targetFolder) {
  if (IsBlankText(targetFolder)) throw EZevroError(Lang.Text("Select target folder!"));
  if (!IsFolderPath(targetFolder)) throw EZevroError(Quoted(targetFolder) + " " + Lang.Text("does not exists!"));
  const fs::path target = Resolved(targetFolder);
  for (int i = 0; i < games.Count(); ++i) {
    const std::string& path = games.GetGame(i).GamePath;
    // CanCreateMenuXFiles answers the same question without raising; here the first game that is
    // not a folder ends the run with its path.
    if (!IsFolderPath(path))
      throw EZevroError(Quoted(path) + " is a disc image; only a MenuX image can hold its files");
    if (IsWithin(target, Resolved(path)))
      throw EZevroError(Quoted(WithoutSlash(targetFolder)) + " lies inside the game folder " +
                        Quoted(WithoutSlash(path)));
  }
}

void CheckGamePictures(const TGameHolder& games) {
  for (int i = 0; i < games.Count(); ++i) {
    const std::string& picture = games.GetGame(i).Picture;
    struct stat st {};
    // stat follows links, so a link to a regular file is accepted while a folder or a dangling
    // link is refused. A blank picture means the default one and is skipped.
    if (!IsBlankText(picture) && (::stat(picture.c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
      throw EZevroError(Quoted(picture) + " " + Lang.Text("does not exists!"));
  }
}

bool ConfirmOverwrite(const std::string& imageFile) {
  struct stat st {};
  // lstat looks at the name itself, so even a dangling link counts as something to be replaced and
  // leads to the question.
  if (::lstat(imageFile.c_str(), &st) != 0) return true;
  return ShowMessageBox(Quoted(imageFile) + " " + Lang.Text("allready exists overwrite ?"),
                        TMsgKind::Confirmation, mbYes | mbNo) == idYes;
}

// ---- names -----------------------------------------------------------------------------------

void CheckDiscFolderNames(const std::vector<std::string>& names, const std::vector<std::string>& gamePaths,
                          const std::vector<std::string_view>& menuRootNames, bool menuIndex) {
  // `names` and `gamePaths` are read with the same index, so both must hold one entry per game in
  // the same order.
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const std::string where =
        Quoted(WithoutSlash(gamePaths[i])) + " would be the folder " + Shown(name) + " on the disc";
    for (char c : name)
      if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        throw EZevroError(where + ", which cannot hold a backslash or a control character");
    // An empty name is no problem for name[0], which is then the terminating NUL and not a blank.
    if (menuIndex && name[0] == ' ')
      throw EZevroError(where + ", which cannot start with a blank in a MenuX menu");
    for (std::string_view own : menuRootNames)
      if (SameAsciiNoCase(name, own)) throw EZevroError(where + ", a name the menu uses itself");
    // Looking only at earlier games meets every pair once and names the earlier game first in the
    // message.
    for (size_t j = 0; j < i; ++j)
      if (SameAsciiNoCase(name, names[j]))
        throw EZevroError(Quoted(WithoutSlash(gamePaths[j])) + " and " + Quoted(WithoutSlash(gamePaths[i])) +
                          " would both be the folder " + Shown(name) + " on the disc");
  }
}

// ---- menu texts ------------------------------------------------------------------------------

std::string MenuText(const std::string& text) {
  std::string plain = text;
  // Runs on the UTF-8 text before conversion; the cast keeps the bytes of multi-byte characters,
  // negative where char is signed, from being taken for control characters. A line break would
  // otherwise split a line of the game list.
  for (char& c : plain)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return Utf8ToCp1252Lossy(plain);
}

std::string MenuXmlText(const std::string& text) {
  std::string out;
  // Escaping follows the conversion, so the added entities are not converted again. Quotes stay as
  // they are, which is enough for element content but not for an attribute value.
  for (char c : MenuText(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool IsBlankText(const std::string& text) {
  // Without the cast, a name written wholly in non-ASCII letters would count as blank where char
  // is signed.
  for (char c : text)
    if (static_cast<unsigned char>(c) > 0x20) return false;
  return true;
}

// ---- pictures --------------------------------------------------------------------------------

bool TPictureNames::Taken(const std::string& name) const {
  for (const std::string& t : FTaken)
    if (SameAsciiNoCase(t, name)) return true;
  return false;
}

std::string TPictureNames::Pick(const std::string& wanted, size_t position) {
  // The test for empty must stay first, because front() and back() need at least one character.
  bool plain = !wanted.empty() && wanted.size() <= 255 && wanted.front() != ' ' && wanted.back() != ' ' &&
               wanted.back() != '.';
  for (char c : wanted)
    if (c < 0x20 || c > 0x7E || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
      plain = false;
  std::string name = wanted;
  if (!plain || Taken(name)) {
    // Numbered by the game's position: an unusable third name becomes "game3.png", and if an
    // earlier game already brought that name, "game3_2.png", then "game3_3.png" and so on until
    // one is free.
    const std::string base = "game" + std::to_string(position);
    name = base + ".png";
    for (int k = 2; Taken(name); ++k) name = base + "_" + std::to_string(k) + ".png";
  }
  FTaken.push_back(name);
  return name;
}

TMenuPicture PrepareMenuPicture(const std::string& picture) {
  const TPreparedPicture prepared =
      PreparePictureBytes(picture, [](const zt::picture::TPicture& p) { return p.EncodePng(); });
  const fs::path name = fs::path(picture).filename();
  // A picture reported as unchanged is read from its file byte for byte; otherwise the PNG bytes
  // are used and "cover.jpg" becomes "cover.png" in the result, with the source file left alone.
  if (prepared.Unchanged) return {name.string(), TFileStream::ReadAll(picture)};
  return {fs::path(name).replace_extension(".png").string(), prepared.Png};
}

// ---- outcome ---------------------------------------------------------------------------------

work::TWorkOutcome EndWork(work::IWorkDisplay& display, const std::string& item, work::TWorkOutcome outcome) {
  // The chosen words are keys for Lang.Text. An outcome that is neither finished nor aborted is
  // shown as an error, and the outcome itself goes back to the caller unchanged.
  const char* state = outcome.IsFinished() ? "Finished" : outcome.IsAborted() ? "Aborted" : "Error!";
  display.Status(item, Lang.Text(state));
  display.Pump(true);
  return outcome;
}

}  // namespace uMultigame
