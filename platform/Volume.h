#pragma once
// Facts about the volume that holds a path. The path need not exist yet: the nearest existing ancestor
// is asked. Holders that check free space take an IVolumeFacts* so tests can give fakes.
#include <cstdint>
#include <memory>
#include <string>

struct IVolumeFacts {
  virtual ~IVolumeFacts() = default;
  // Free bytes available to the user; 0 when the volume cannot be queried.
  virtual uint64_t FreeBytes(const std::string& path) = 0;
  // The file-system type ("ext4", "vfat", "ntfs3", ...): the kind as the file system itself reports it,
  // named as the mount table names it where the table agrees; empty when unknown.
  virtual std::string FileSystemType(const std::string& path) = 0;
  // Equal for two paths on the same volume; 0 when the volume cannot be queried.
  virtual uint64_t VolumeKey(const std::string& path) = 0;
};

IVolumeFacts& SystemVolumeFacts();
// The system's facts with the mount table read from another file (tests stand in for a chroot).
std::unique_ptr<IVolumeFacts> MakeSystemVolumeFacts(const std::string& mountTable);

// False for file systems that cannot hold a file of 4 GiB or more (msdos, vfat) and for an unknown one.
bool CanHoldLargeFiles(const std::string& fsType);

// The path itself when it exists, else its nearest existing ancestor (absolute); empty when none.
std::string NearestExistingPath(const std::string& path);
