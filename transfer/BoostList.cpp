#include "transfer/BoostList.h"

#include "platform/Errors.h"
#include "platform/SafeName.h"

namespace upload {

std::string EntryName(const TDirEntry& e) {
  return std::string(e.NameBytes());
}

void CheckEntryNames(const std::vector<TDirEntry>& entries) {
  for (const TDirEntry& e : entries) {
    std::string name = EntryName(e);
    // "\" separates folders on the console: a name holding it would reach another folder there
    if (!IsSafeNameComponent(name) || name.find_first_of("\r\n\\") != std::string::npos)
      throw EZevroError("\"" + name + "\" cannot be sent to the console: it is not a plain file name");
  }
}

namespace {

void AppendFolder(const std::vector<TDirEntry>& entries, const xdvdfs::TChildIndex& index, int32_t id,
                  std::string path, std::vector<TBoostFile>& list) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  list.push_back({path, true, 0, 0});
  const std::span<const uint32_t> children = index.Children(id);
  for (uint32_t i : children) {
    const TDirEntry& e = entries[i];
    if (!e.IsFolder()) list.push_back({EntryName(e), false, int64_t(e.FileSize), int64_t(e.StartSector)});
  }
  for (uint32_t i : children) {
    const TDirEntry& e = entries[i];
    // a folder without a table (id -1) gets its record and nothing below it
    if (e.IsFolder()) AppendFolder(entries, index, e.FolderId, path + EntryName(e), list);
  }
}

}  // namespace

void BuildBoostList(const std::vector<TDirEntry>& entries, int32_t id, std::string path,
                    std::vector<TBoostFile>& list) {
  // Folder by folder through an index of the records by their folder, not a scan of the whole list
  // per folder: a list of many folders would take quadratic time before anything is sent.
  const xdvdfs::TChildIndex index(entries);
  AppendFolder(entries, index, id, std::move(path), list);
}

std::string BoostRecordLine(const TBoostFile& record) {
  if (record.IsDir) return "D," + record.Name;
  return "F," + record.Name + "," + std::to_string(record.Size);
}

std::string BoostStartCommand(std::size_t count) {
  return "SITE BOOST START UPLOAD " + std::to_string(count);
}

int ParseBoostPort(const std::vector<std::string>& replyTextLines) {
  std::string text;
  for (const auto& line : replyTextLines) text += line + "\r\n";
  std::string rest;
  if (std::size_t first = text.find(' '); first != std::string::npos) {
    text.erase(first, 1);
    if (std::size_t next = text.find(' '); next != std::string::npos) {
      rest = text.substr(next + 1);
      if (!rest.empty()) rest.pop_back();
    }
  }
  std::size_t b = 0, e = rest.size();
  while (b < e && static_cast<unsigned char>(rest[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(rest[e - 1]) <= ' ') --e;
  const std::string word = rest.substr(b, e - b);
  std::size_t digits = (!word.empty() && (word[0] == '+' || word[0] == '-')) ? 1 : 0;
  bool number = word.size() > digits && word.size() - digits <= 9;
  for (std::size_t i = digits; number && i < word.size(); ++i) number = word[i] >= '0' && word[i] <= '9';
  if (!number) throw EZevroError("'" + word + "' is not a valid integer value");
  const long port = std::stol(word);
  if (port < 1 || port > 65535 - 10) throw EZevroError("'" + word + "' is not a valid data port");
  return int(port);
}

}  // namespace upload
