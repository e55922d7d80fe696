#pragma once
// Volume facts that do not depend on the machine: one large ext4 volume.
#include "platform/Volume.h"

namespace fuzz {

struct TVolumeStandIn : IVolumeFacts {
  uint64_t FreeBytes(const std::string&) override { return uint64_t(1) << 40; }
  std::string FileSystemType(const std::string&) override { return "ext4"; }
  uint64_t VolumeKey(const std::string&) override { return 1; }
};

}  // namespace fuzz
