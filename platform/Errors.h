#pragma once
// The two exception kinds every layer throws: a failure with a message for the user, and the silent abort
// that unwinds like any error but that no error display shows.
#include <stdexcept>
#include <string>

class EZevroError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EAbort : public std::runtime_error {
 public:
  EAbort() : std::runtime_error("Operation aborted") {}
  using std::runtime_error::runtime_error;
};

// s in double quotes, as messages name files, folders and values.
inline std::string Quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// Throws EAbort.
[[noreturn]] void Abort();

// The system's text for an errno value (strerror), for the platform's messages.
std::string SystemErrorText(int err);
