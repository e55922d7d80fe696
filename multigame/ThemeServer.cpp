/*
 * Builds the theme server's addresses and reads its two kinds of answer, the redirect page and the
 * theme list. ResolveRedirectUrl fetches a page and returns the address in it, following one step
 * only; the list and archive functions supply the paths around that.
 */
#include "multigame/ThemeServer.h"

#include "multigame/ThemeName.h"
#include "platform/Errors.h"
#include "platform/HttpClient.h"
#include "platform/TextCodec.h"

namespace themes {

namespace {

// What the list's trim drops: blanks, line breaks and other control characters.
bool IsTrimmed(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<std::string> FindRedirectUrl(std::string_view page) {
  const size_t start = page.find("url=");
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view rest = page.substr(start + 4);
  const size_t end = rest.find("\">");
  if (end == std::string_view::npos) return std::nullopt;
  if (end == 0) return std::nullopt;
  return std::string(rest.substr(0, end));
}

std::vector<std::string> ParseThemeList(std::string_view body) {
  // Text that is not valid UTF-8 is read as cp1252, so names are UTF-8 from here on.
  const std::string text = IsValidUtf8(body) ? std::string(body) : Cp1252ToUtf8(body);
  const std::string_view all = Trim(text);
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(pos, end - pos);
    // Unusable names are dropped silently, and so are the empty lines between breaks.
    if (IsValidThemeName(line)) names.emplace_back(line);
    pos = end;
    // Takes "\r\n" as one break, while a lone "\r" or "\n" also ends a line.
    if (pos < all.size() && all[pos] == '\r') ++pos;
    if (pos < all.size() && all[pos] == '\n') ++pos;
  }
  return names;
}

std::string ThemeListUrl(const std::string& base) {
  return base + (!base.empty() && base.back() == '/' ? "" : "/") + "download/themes/themes.txt";
}

std::string ArchiveRedirectUrl(const std::string& server, const std::string& name) {
  // Trailing slashes are removed so that exactly one separates the server from the path.
  std::string url = server;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url + "/download/themes/" + EscapeUrlSegment(name) + ".zip";
}

std::string ResolveRedirectUrl(THttpClient& client, const std::string& url) {
  const std::string page = client.Get(url, kRedirectPageMaxBytes);
  const std::optional<std::string> target = FindRedirectUrl(page);
  if (!target) throw EZevroError("The page at " + Quoted(url) + " names no address (no url=\"...\">).");
  // Only http and https targets are passed on, so a page cannot lead the client to another scheme.
  if (!IsHttpUrl(*target))
    throw EZevroError("The page at " + Quoted(url) + " names " + Quoted(*target) +
                      ", which is not an http or https address.");
  return *target;
}

}  // namespace themes
