#pragma once
// A new version of a file, written under a temporary name beside it and put in its place only when it
// is complete: the file at the target is always either what stood there before or the whole new one.
// Dropped without Commit (a failure), the temporary file is removed and the target is left alone.
#include <string>
#include <string_view>

#include "platform/FileStream.h"

class TReplacingFile {
 public:
  // Checks that the target can be written (not a folder, not a read-only file) and creates the
  // temporary file in the target's folder. Failures throw "Cannot create file "<target>". <reason>".
  static TReplacingFile Create(const std::string& target);
  // Writes `bytes` as the whole new content of `target` and puts it in place; throws as Create and
  // the stream do, leaving the target as it was.
  static void WriteWhole(const std::string& target, std::string_view bytes);

  TReplacingFile(TReplacingFile&& other) noexcept;
  TReplacingFile& operator=(TReplacingFile&&) = delete;
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;
  ~TReplacingFile();

  TFileStream& Stream() { return FStream; }
  const std::string& Target() const { return FTarget; }
  const std::string& TemporaryPath() const { return FTemporary; }
  // Something stood at the target when Create ran (a file the new one would take the place of).
  bool Replaces() const { return FReplaces; }

  // Puts the new file in the target's place; when it replaces another, its bytes reach the device
  // first, so a crash cannot leave neither. Throws as Create does; the temporary file is then gone.
  void Commit();
  // Removes the temporary file; the target stays as it was.
  void Discard() noexcept;

 private:
  TReplacingFile(TFileStream stream, std::string target, std::string temporary, bool replaces)
      : FStream(std::move(stream)),
        FTarget(std::move(target)),
        FTemporary(std::move(temporary)),
        FReplaces(replaces) {}

  TFileStream FStream;
  std::string FTarget;
  std::string FTemporary;  // empty once committed or discarded
  bool FReplaces = false;
};
