/*
 * Encrypts a secret with libsodium's secretbox under a key kept in a file, and turns it back. The
 * stored text is the marker followed by the Base64 of nonce, authentication tag and ciphertext.
 * ProtectSecret creates the key when it finds none; UnprotectSecret only reads it and answers
 * failures to decode or decrypt with an empty string.
 */
#include "platform/Protect.h"

#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/UniqueFd.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace {

constexpr std::string_view kMarker = "zt1:";

void InitSodium() {
  if (sodium_init() < 0) throw EZevroError("The encryption library cannot be started");
}

// Reads the key; false when it does not exist. Throws when it exists but is unusable.
bool ReadKey(const std::string& file, unsigned char* key) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  auto f = TFileStream::OpenRead(file);
  if (f.Size() != crypto_secretbox_KEYBYTES ||
      f.Read(key, crypto_secretbox_KEYBYTES) != crypto_secretbox_KEYBYTES)
    ThrowFileError("open", file, EINVAL);
  return true;
}

// Writes a fresh key to a temporary file, flushes it and links it to the final name, so the key
// file does not appear half written.
void MakeKey(const AppPaths& paths, unsigned char* key) {
  const std::string file = paths.SecretKeyFile();
  std::error_code ec;
  std::filesystem::create_directories(paths.UserDir(), ec);
  const auto fail = [&](int err) { ThrowFileError("create", file, err); };
  if (ec) fail(ec.value());
  ::chmod(paths.UserDir().c_str(), 0700);
  crypto_secretbox_keygen(key);
  const std::string tmp = file + ".new";
  ::unlink(tmp.c_str());
  // O_EXCL demands a new file, which is why a leftover from an earlier run is unlinked first.
  TUniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.IsOpen()) fail(errno);
  const bool ok = ::write(fd.Get(), key, crypto_secretbox_KEYBYTES) == ssize_t(crypto_secretbox_KEYBYTES) &&
                  ::fsync(fd.Get()) == 0;
  // Saved because closing the descriptor may change errno.
  const int err = errno;
  fd.Reset();
  // link() fails when another process made the key meanwhile; that key is then the one to use.
  if (!ok || (::link(tmp.c_str(), file.c_str()) != 0 && errno != EEXIST)) {
    ::unlink(tmp.c_str());
    fail(ok ? errno : err);
  }
  ::unlink(tmp.c_str());
  // Reading back replaces the generated key with the stored one, so processes that raced here end
  // up with the same key.
  if (!ReadKey(file, key)) fail(ENOENT);
}

}  // namespace

bool IsProtectedSecret(std::string_view stored) {
  return stored.substr(0, kMarker.size()) == kMarker;
}

std::string ProtectSecret(const AppPaths& paths, std::string_view secret) {
  if (secret.empty()) return {};
  InitSodium();
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!ReadKey(paths.SecretKeyFile(), key)) MakeKey(paths, key);
  // Nonce, tag and ciphertext lie in one block: 24 + 16 + 8 = 48 bytes for a secret of 8 bytes.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size());
  unsigned char* nonce = box.data();
  // A new random nonce for each call makes equal secrets give different texts. It is no secret
  // itself and is needed again to decrypt.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), nonce, key);
  sodium_memzero(key, sizeof key);
  std::string text(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the terminating NUL, which is cut off here.
  text.resize(text.find('\0'));
  return std::string(kMarker) + text;
}

std::string UnprotectSecret(const AppPaths& paths, std::string_view stored) {
  if (!IsProtectedSecret(stored)) return std::string(stored);
  const std::string_view b64 = stored.substr(kMarker.size());
  // The mark alone holds nothing (and the decoder must not get an empty buffer's null pointer).
  if (b64.empty()) return {};
  InitSodium();
  // Base64 decodes to fewer bytes than it has characters, so the text's length is room enough.
  std::vector<unsigned char> box(b64.size());
  size_t len = 0;
  // With no end pointer passed, trailing characters that are not Base64 make the decoder fail. The
  // length check keeps the subtraction at clear from wrapping around.
  if (sodium_base642bin(box.data(), box.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    return {};
  unsigned char key[crypto_secretbox_KEYBYTES];
  try {
    if (!ReadKey(paths.SecretKeyFile(), key)) return {};
  } catch (const EZevroError&) {
    return {};
  }
  std::string clear(len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  // The tag is verified before anything is decrypted; a wrong key or a changed byte gives a
  // nonzero result.
  const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()),
                                            box.data() + crypto_secretbox_NONCEBYTES,
                                            len - crypto_secretbox_NONCEBYTES, box.data(), key);
  sodium_memzero(key, sizeof key);
  if (rc != 0) return {};
  return clear;
}
