#pragma once
// One run of the menu-index writer: read the game list, write the index, report on `out`.
#include <ostream>
#include <string>
#include <vector>

namespace menuindex {

// `args` are the command-line arguments after the program name. Returns the exit code: 0 when the
// index was written, 1 on every failure (its message already printed).
int RunTollan(const std::vector<std::string>& args, std::ostream& out);

// Writes `bytes` to a temporary file beside `path` and renames it over `path` only when every byte
// is on disk, so a failed run leaves an existing file untouched and no partial one behind.
enum class TWriteResult { Ok, CannotCreate, WriteFailed };
TWriteResult WriteFileReplacing(const std::string& path, const std::string& bytes);

}  // namespace menuindex
