#pragma once
// The theme server as the download meets it: a redirecting address whose page names the real place in
// a "url=" attribute, a list "download/themes/themes.txt" below that place, and one ".zip" archive a
// theme behind a redirect page of its own. The parsers are pure functions over the received bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class THttpClient;

namespace themes {

// Caps on what is held in memory or written per transfer.
inline constexpr int64_t kRedirectPageMaxBytes = 64 * 1024;
inline constexpr int64_t kThemeListMaxBytes = 1024 * 1024;
inline constexpr int64_t kArchiveMaxBytes = 64 * 1024 * 1024;

// The address a redirect page names: the text after the first "url=" up to the first `">`. nullopt
// when either marker is missing or nothing lies between them.
std::optional<std::string> FindRedirectUrl(std::string_view page);

// The offered theme names of a list: the text (UTF-8, else read as Windows-1252) trimmed, split at
// CR, LF or CR LF; empty lines and names that cannot be a folder name are left out.
std::vector<std::string> ParseThemeList(std::string_view body);

// The list's address under the resolved base.
std::string ThemeListUrl(const std::string& base);
// The redirecting address of a theme's archive under the server's address; the name is escaped.
std::string ArchiveRedirectUrl(const std::string& server, const std::string& name);

// Fetches the redirect page at url and gives the http or https address it names; throws naming url
// when the page names none.
std::string ResolveRedirectUrl(THttpClient& client, const std::string& url);

}  // namespace themes
