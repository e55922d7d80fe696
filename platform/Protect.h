#pragma once
// Protection of a stored secret (the FTP password) for the current user: encrypted with a random key
// kept in the user folder (mode 0600, made on first use). The stored form starts with a marker, so a
// clear value from an older file is told apart.
#include "platform/AppPaths.h"

#include <string>
#include <string_view>

// Empty stays empty. Throws EZevroError when the key cannot be made or read; never returns clear text.
std::string ProtectSecret(const AppPaths& paths, std::string_view secret);
// A value without the marker is returned as it is (a clear value from an older file). A protected value
// that does not decrypt with this user's key (another user or machine), or the marker with nothing
// after it, gives an empty string.
std::string UnprotectSecret(const AppPaths& paths, std::string_view stored);
bool IsProtectedSecret(std::string_view stored);
