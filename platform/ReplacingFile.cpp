#include "platform/ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

TReplacingFile TReplacingFile::Create(const std::string& target) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t mode = 0666 & ~mask;
  struct stat st {};
  const bool replaces = ::lstat(target.c_str(), &st) == 0;
  if (replaces && S_ISDIR(st.st_mode)) ThrowFileError("create", target, EISDIR);
  if (replaces && S_ISREG(st.st_mode)) {
    // A file the user may not write stays; one that is replaced passes its mode on. (A link is
    // replaced by the new file, as a created file replaces it.)
    if (::access(target.c_str(), W_OK) != 0) ThrowFileError("create", target, errno);
    mode = st.st_mode & 07777;
  }
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = dir + "." + base + ".part-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) ThrowFileError("create", target, errno);
  ::fchmod(fd, mode);
  // The stream's messages name the file the user asked for, not the temporary one.
  return TReplacingFile(TFileStream::Adopt(fd, target), target, temporary, replaces);
}

void TReplacingFile::WriteWhole(const std::string& target, std::string_view bytes) {
  TReplacingFile file = Create(target);
  file.Stream().Write(bytes.data(), bytes.size());
  file.Commit();
}

TReplacingFile::TReplacingFile(TReplacingFile&& other) noexcept
    : FStream(std::move(other.FStream)),
      FTarget(std::move(other.FTarget)),
      FTemporary(std::exchange(other.FTemporary, {})),
      FReplaces(other.FReplaces) {}

TReplacingFile::~TReplacingFile() {
  Discard();
}

void TReplacingFile::Commit() {
  try {
    if (FReplaces) FStream.Sync();
    FStream.Close();
    if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0) ThrowFileError("create", FTarget, errno);
  } catch (...) {
    Discard();
    throw;
  }
  FTemporary.clear();
}

void TReplacingFile::Discard() noexcept {
  FStream.Close();
  if (!FTemporary.empty()) ::unlink(FTemporary.c_str());
  FTemporary.clear();
}
