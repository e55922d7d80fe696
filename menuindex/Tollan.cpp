/*
 * Runs the conversion from list file to index file in one pass: read, parse, build in memory, then
 * replace the output. Reading and writing report failure by result values and building by an
 * exception; the run turns each into a printed line and exit code 1.
 */
#include "menuindex/Tollan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>

#include "menuindex/MenuIndex.h"

namespace menuindex {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class TReadResult { Ok, CannotOpen, Empty };

// The whole file; a read that fails part-way leaves the text empty, so no entry is found in it.
TReadResult ReadWholeFile(const std::string& path, std::string& text) {
  if (path.empty() || IsDirectory(path)) return TReadResult::CannotOpen;
  std::ifstream in(path, std::ios::binary);
  if (!in) return TReadResult::CannotOpen;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 when seeking failed, which lands here like a true size of 0.
  if (size <= 0) return TReadResult::Empty;
  text.assign(std::size_t(size), '\0');
  // The result is still Ok: the leading NUL ends the list, so the run stops at the "No Items"
  // message.
  if (!in.read(text.data(), size)) text.assign(text.size(), '\0');
  return TReadResult::Ok;
}

// The temporary file goes here because rename cannot cross file systems: "out/menu.xdi" gives
// "out", "menu.xdi" gives ".".
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // A write may take only part of the bytes, so the rest is offered again; 0 counts as failure,
    // or the loop could spin.
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= std::size_t(n);
  }
  return true;
}

}  // namespace

TWriteResult WriteFileReplacing(const std::string& path, const std::string& bytes) {
  if (path.empty() || IsDirectory(path)) return TWriteResult::CannotCreate;
  std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  std::string temp;
  int fd = -1;
  // O_EXCL refuses a name that exists, so a leftover file moves the search to the next number;
  // other errors end it. In process 500, "out/menu.xdi" first tries "out/.menu.xdi.tmp500-0".
  for (int n = 0; n < 100 && fd < 0; ++n) {
    temp = DirectoryOf(path) + "/." + base + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(n);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return TWriteResult::CannotCreate;
  // Synced before the rename, so the final name does not point to data still waiting for the disk.
  // close runs even after a failed write.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return TWriteResult::WriteFailed;
  }
  return TWriteResult::Ok;
}

int RunTollan(const std::vector<std::string>& args, std::ostream& out) {
  out << "Tollan v1.0\n";
  if (args.size() < 2) {
    out << "TOLLAN inifile xdifile\n";
    return 1;
  }
  const std::string& input = args[0];
  const std::string& output = args[1];
  std::string text;
  try {
    switch (ReadWholeFile(input, text)) {
      case TReadResult::CannotOpen:
        out << "ERROR Opening " << input << " file\n";
        return 1;
      case TReadResult::Empty:
        out << "Not Enough Memory\n";
        return 1;
      case TReadResult::Ok:
        break;
    }
  } catch (const std::bad_alloc&) {
    out << "Not Enough Memory\n";
    return 1;
  }
  std::vector<MenuEntry> entries = ParseMenuList(text);
  if (entries.empty()) {
    out << "ERROR No Items found in " << input << "\n";
    return 1;
  }
  std::optional<std::string> index;
  try {
    // Built whole before the output is touched, so an entry too long for the format leaves an old
    // index as it was.
    index = BuildMenuIndex(entries);
  } catch (const std::length_error&) {
    out << "ERROR Writing " << output << " file\n";
    return 1;
  }
  switch (WriteFileReplacing(output, *index)) {
    case TWriteResult::CannotCreate:
      out << "ERROR Opening " << output << " file\n";
      return 1;
    case TWriteResult::WriteFailed:
      out << "ERROR Writing " << output << " file\n";
      return 1;
    case TWriteResult::Ok:
      break;
  }
  out << "XDI file created\n";
  return 0;
}

}  // namespace menuindex
