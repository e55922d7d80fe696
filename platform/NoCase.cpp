/*
 * Looks up a folder entry by name, trying the exact spelling first and then scanning the folder
 * for spellings that differ only in ASCII case.
 */
#include "platform/NoCase.h"

#include "platform/TextCodec.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string ResolveNoCase(const std::string& dir, std::string_view name) {
  std::error_code ec;
  const fs::path exact = fs::path(dir) / std::string(name);
  // symlink_status does not follow links, so a dangling link still counts as an exact hit.
  if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return exact.string();
  std::string best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (SameAsciiNoCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  return best.empty() ? std::string() : (fs::path(dir) / best).string();
}
