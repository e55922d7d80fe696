/*
 * Turns local paths and image titles into console paths and folder names by plain text work,
 * without looking at any disk or server. The upload engine joins paths with these functions and
 * compares the server's answers in FolderForm.
 */
#include "transfer/UploadPaths.h"

#include <algorithm>

#include "core/uTools2.h"

namespace upload {

std::string JobFolder(std::string_view path) {
  return WithoutSlash(path);
}

// "/a/b" gives "/a", but "/a/b/" gives "/a/b", so final slashes must be cut first, as JobFolder
// does.
std::string LocalParent(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// The match may lie anywhere in x; an absolute path below its parent has it at position 0.
std::string RemoveFirst(std::string_view x, std::string_view part) {
  std::string out(x);
  if (part.empty()) return out;
  std::size_t at = out.find(part);
  if (at != std::string::npos) out.erase(at, part.size());
  return out;
}

std::string ConsoleForm(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\\') c = '/';
  std::string collapsed;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // One pass only: "a///b" becomes "a//b", because the third slash is not compared with the one
    // already written.
    if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      collapsed.push_back('/');
      ++i;  // "//" -> "/", scanning on after the pair as a plain replace does
      continue;
    }
    collapsed.push_back(out[i]);
  }
  return collapsed;
}

std::string FolderForm(std::string_view s) {
  return LowerAscii(WithSlash(s));
}

std::string ImageJobParent(std::string_view boxDir) {
  std::string_view b = boxDir;
  if (!b.empty() && b.back() == '/') b.remove_suffix(1);
  std::size_t slash = b.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(b.substr(0, slash));
}

std::string ConsoleTitle(std::string_view title) {
  std::string out;
  // The cast keeps bytes above 0x7f, which a signed char would make negative and so less than a
  // blank.
  for (const char c : SafeFileName(std::string(title)))
    if (c != '\\' && static_cast<unsigned char>(c) >= ' ' && c != 0x7f) out += c;
  // only blanks and dots: nothing, or the target itself or its parent where the console drops the
  // trailing ones
  if (std::all_of(out.begin(), out.end(), [](char c) { return c == ' ' || c == '.'; })) out.clear();
  return out;
}

std::string ImageConsoleName(std::string_view title, const std::string& imageFile) {
  std::string name = ConsoleTitle(title);
  const std::string file = LastComponent(imageFile);
  const size_t dot = file.rfind('.');
  // A title of ".." with "disc.iso" gives "disc"; for ".iso" the part before the dot is empty, so
  // the whole file name is tried next.
  if (name.empty() && dot != std::string::npos) name = ConsoleTitle(file.substr(0, dot));
  if (name.empty()) name = ConsoleTitle(file);
  return name;
}

}  // namespace upload
