/*
 * Gives fuzz targets a private scratch folder, file helpers, a silent message box, an isolated
 * network and a fatal check. Scratch creates the folder on first use and the file helpers build on
 * it through At. ResetScratch empties it between inputs, and an exit handler deletes it. Fail ends
 * the process instead of throwing, so Step cannot swallow a failed check.
 */
#include "fuzz/FuzzSupport.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/MessageBox.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// A variable that is set but empty counts as unset, and the search moves on.
std::string PickRoot() {
  for (const char* var : {"ZT_FUZZ_TMP", "ZT_TEST_TMP"})
    if (const char* v = std::getenv(var); v && *v) return v;
  if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path().string();
}

void RemoveScratch() {
  std::error_code ec;
  // The error_code form keeps filesystem errors from being thrown inside an exit handler, where an
  // exception would terminate the process.
  fs::remove_all(Scratch(), ec);
}

struct TQuietBox : IMessageBoxUI {
  int Show(const std::string&, TMsgKind, unsigned buttons, const std::string&) override {
    return MessageBoxSafeAnswer(buttons);
  }
};

// The kernel wants an ID map in a single write, so a short write counts as failure and is not
// continued.
bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  ::close(fd);
  return ok;
}

}  // namespace

const std::string& Scratch() {
  static const std::string path = [] {
    const fs::path root = PickRoot();
    std::error_code ec;
    fs::create_directories(root, ec);
    std::string tmpl = (root / "zt-fuzz.XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why it gets the string's writable
    // buffer.
    if (!::mkdtemp(tmpl.data())) {
      std::perror("zt-fuzz: cannot make a scratch folder");
      std::abort();
    }
    return tmpl;
  }();
  // Registered after path is built. Exit handlers and static destructors run in reverse order, so
  // RemoveScratch still finds the string alive.
  static const bool registered = (std::atexit(RemoveScratch), true);
  (void)registered;
  return path;
}

void ResetScratch() {
  std::error_code ec;
  // Deletes the entries but keeps the folder itself, which PrepareSandbox makes the working
  // directory.
  for (const auto& e : fs::directory_iterator(Scratch(), ec)) {
    // A folder the input made unreadable must not survive into the next input.
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    fs::remove_all(e.path(), ec);
  }
}

std::string At(const std::string& name) {
  return Scratch() + "/" + name;
}

std::string WriteFile(const std::string& name, std::string_view bytes) {
  const std::string path = At(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing first flushes the stream, so an error such as a full disk shows in the test that
  // follows.
  out.close();
  if (!out) Fail(__FILE__, __LINE__, "the scratch file could be written", path);
  return path;
}

std::string WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  return WriteFile(name, std::string_view(reinterpret_cast<const char*>(data), size));
}

std::string WriteImage(const std::string& name, const uint8_t* data, size_t size) {
  // 32 * 2048 = 65536 zero bytes, so the first input byte lands at the start of sector 32.
  std::string bytes(32 * 2048, '\0');
  bytes.append(reinterpret_cast<const char*>(data), size);
  return WriteFile(name, bytes);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint64_t TreeBytes(const std::string& path) {
  uint64_t sum = 0;
  std::error_code ec;
  // increment(ec) reports errors where ++ would throw; on an error the walk stops and the sum so
  // far is returned.
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) sum += it->file_size(ec);
  return sum;
}

uint64_t TreeEntries(const std::string& path) {
  uint64_t n = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    ++n;
  return n;
}

std::string AsSaved(std::string value) {
  // Works character by character, so CR LF becomes two blanks and the length does not change.
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  return value;
}

void QuietMessageBoxes() {
  // Static, so the address handed over stays valid after this function returns.
  static TQuietBox box;
  InstallMessageBoxUI(&box);
}

bool IsolateNetwork() {
  // Runs once per process; later calls get the remembered result and do not unshare again.
  static const bool isolated = [] {
    // Read before unshare: in a new user namespace without a map both calls return the overflow
    // ID.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNET) != 0) {
      // Without the right to make a network, a user namespace of our own gives it.
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
      // An unprivileged process may write gid_map only after setgroups has been denied.
      WriteProcFile("/proc/self/setgroups", "deny");
      WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
      WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    // Opened after unshare so that it belongs to the new network, whose loopback starts out down.
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP;
    up = up && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    ::close(s);
    return up;
  }();
  return isolated;
}

void Fail(const char* file, int line, const char* what, const std::string& detail) {
  std::fprintf(stderr, "\n%s:%d: fuzz check failed: %s\n", file, line, what);
  if (!detail.empty()) std::fprintf(stderr, "  %s\n", detail.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz
