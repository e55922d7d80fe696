#include "platform/Errors.h"

#include <cstring>

void Abort() {
  throw EAbort();
}

std::string SystemErrorText(int err) {
  char buf[256];
  // GNU strerror_r may return a static string instead of filling buf.
  const char* s = strerror_r(err, buf, sizeof buf);
  return s ? std::string(s) : std::string("Unknown error ") + std::to_string(err);
}
