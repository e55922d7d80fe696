/*
 * Decides whether a name can be used as a single path component, and words the error for one that
 * cannot.
 */
#include "multigame/ThemeName.h"

#include "core/uLanguage.h"
#include "platform/Errors.h"

namespace themes {

bool IsValidThemeName(std::string_view name) {
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  // Read as unsigned, so the bytes of non-ASCII characters are not negative and do not count as
  // control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || std::string_view("/\\:*?\"<>|").find(char(c)) != std::string_view::npos)
      return false;
  return true;
}

std::string InvalidThemeNameText(const std::string& name) {
  return Lang.Text("Invalid characters in filename") + ": " + Quoted(name);
}

}  // namespace themes
