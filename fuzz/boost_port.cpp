// The port parser of the bulk upload's reply: the reply's text lines are the input's lines.
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"
#include "transfer/BoostList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (size_t pos = 0;;) {
    const size_t nl = text.find('\n', pos);
    lines.push_back(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  try {
    const int port = upload::ParseBoostPort(lines);
    // The data port and the one ten above it are both real ports.
    FUZZ_CHECK(port >= 1 && port + 10 <= 65535);
  } catch (const EZevroError&) {}
  return 0;
}
