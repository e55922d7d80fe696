#pragma once
#include <string>

#include "platform/Errors.h"

// The message of the EZevroError that f throws, or "" when it throws none.
template <typename F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const EZevroError& e) {
    return e.what();
  }
  return "";
}
