#pragma once
// The one check for names that come from outside (an image's tables, a console's listing) before they
// become part of a local or remote path.
#include <string_view>

// True when name can stand as one path component: not empty, not "." or "..", no "/" and no NUL
// byte. A "\" is an ordinary byte on this system and is kept.
inline bool IsSafeNameComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}
