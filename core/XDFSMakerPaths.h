#pragma once
// The message helper shared by the builder's source files.

#include <string>

#include "platform/Errors.h"
#include "platform/FilePaths.h"

namespace XDFSMakerUnit {

[[noreturn]] inline void Changed(const std::string& what) {
  throw EZevroError(Quoted(what) + " changed while the image was being built");
}

}  // namespace XDFSMakerUnit
