// The theme server's pages: a redirect page and the theme list, each the whole input, and the
// archive addresses made from the names the list offers.
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "multigame/ThemeName.h"
#include "multigame/ThemeServer.h"
#include "platform/HttpClient.h"
#include "platform/TextCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);

  if (const auto url = themes::FindRedirectUrl(body)) {
    FUZZ_CHECK(!url->empty() && url->find("\">") == std::string::npos);
    FUZZ_CHECK(body.find("url=" + *url + "\">") != std::string_view::npos);
    IsHttpUrl(*url);
  }

  const std::string server = "http://themes.example/";
  for (const std::string& name : themes::ParseThemeList(body)) {
    FUZZ_CHECK(themes::IsValidThemeName(name) && IsValidUtf8(name));
    FUZZ_CHECK(name.find_first_of("\r\n/\\") == std::string::npos);
    // The name is one escaped segment of the address: nothing in it can reach another path or query.
    const std::string url = themes::ArchiveRedirectUrl(server, name);
    const std::string prefix = "http://themes.example/download/themes/";
    FUZZ_CHECK(url.compare(0, prefix.size(), prefix) == 0 && url.size() > prefix.size() + 4 &&
               url.compare(url.size() - 4, 4, ".zip") == 0);
    const std::string segment = url.substr(prefix.size(), url.size() - prefix.size() - 4);
    for (const char c : segment) FUZZ_CHECK_MSG(c > ' ' && c < 0x7F && !std::strchr("/?#\"<>\\ ", c), url);
    FUZZ_CHECK(IsHttpUrl(url));
  }
  return 0;
}
