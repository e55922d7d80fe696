// The FTP listing parser (Unix "ls -l" and DOS forms): a whole listing and each of its lines alone.
#include "fuzz/FuzzSupport.h"
#include "platform/FtpClient.h"

// Parses the text both ways and requires the same items in the same order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Fixed, so that dates listed without a year give the same result on each run.
  const int year = 2026;
  const std::vector<TFtpListItem> items = ParseFtpListing(text, year);
  size_t lines = 0, parsed = 0;
  for (size_t pos = 0; pos < text.size();) {
    const size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == text.npos ? text.npos : nl - pos);
    // A final newline opens no further line: one letter and a newline count as one line, an empty
    // text as none.
    pos = nl == text.npos ? text.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++lines;
    TFtpListItem item;
    if (!ParseFtpListLine(line, item, year)) continue;
    // Guards the index below. The count moves on for accepted lines alone, so a refused line must
    // be missing from items too.
    FUZZ_CHECK(parsed < items.size());
    const TFtpListItem& same = items[parsed++];
    FUZZ_CHECK(!item.Name.empty() && item.Name == same.Name && item.Size == same.Size &&
               item.ItemType == same.ItemType && item.Line == std::string(line));
    FUZZ_CHECK(item.Name.find('\n') == std::string::npos);
    // A date is one that can be, or none at all.
    if (item.Year != 0)
      FUZZ_CHECK(item.Month >= 1 && item.Month <= 12 && item.Day >= 1 && item.Day <= 31 && item.Hour >= 0 &&
                 item.Hour <= 23 && item.Minute >= 0 && item.Minute <= 59);
    else
      FUZZ_CHECK(item.Month == 0 && item.Day == 0 && item.Hour == 0 && item.Minute == 0);
    if (item.ItemType == TFtpItemType::Link) FUZZ_CHECK(item.Name.find(" -> ") == std::string::npos);
    IsSafeListedName(item.Name);
  }
  // Catches items the whole parse has beyond those of the single lines.
  FUZZ_CHECK(parsed == items.size() && items.size() <= lines);
  return 0;
}
