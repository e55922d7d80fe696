#pragma once
// Volume facts for tests: folders given by the test lie on fake volumes with the free space and file
// system it sets (the longest matching folder wins); every other path is asked of the system.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/Volume.h"

struct TFakeVolumes : IVolumeFacts {
  struct TVolume {
    uint64_t Free = 0;
    std::string Type = "ext4";
  };
  // Folder (no trailing "/") -> its volume.
  std::map<std::string, TVolume> Volumes;

  const TVolume* Find(const std::string& path, std::string* root = nullptr) const {
    const TVolume* best = nullptr;
    size_t len = 0;
    for (const auto& [folder, v] : Volumes) {
      const bool inside = path.compare(0, folder.size(), folder) == 0 &&
                          (path.size() == folder.size() || path[folder.size()] == '/');
      if (inside && folder.size() >= len) {
        best = &v;
        len = folder.size();
        if (root) *root = folder;
      }
    }
    return best;
  }
  uint64_t FreeBytes(const std::string& path) override {
    const TVolume* v = Find(path);
    return v ? v->Free : SystemVolumeFacts().FreeBytes(path);
  }
  std::string FileSystemType(const std::string& path) override {
    const TVolume* v = Find(path);
    return v ? v->Type : SystemVolumeFacts().FileSystemType(path);
  }
  uint64_t VolumeKey(const std::string& path) override {
    std::string root;
    if (Find(path, &root)) return std::hash<std::string>()(root) | 1;
    return SystemVolumeFacts().VolumeKey(path);
  }
};
