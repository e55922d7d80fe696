#pragma once
// Path texts of the uploads: local folders map one to one onto console folders below the job's
// console folder, and two console folders are the same when they differ only in case and a final "/".
#include <string>
#include <string_view>

#include "platform/FilePaths.h"
#include "platform/TextCodec.h"

namespace upload {

// A local folder job's path without the final "/"s it may have been given with ("/" stays).
std::string JobFolder(std::string_view path);
// The folder part of a local job path: the text before its last "/", "/" for a folder in the root.
std::string LocalParent(std::string_view path);
// `x` with the first occurrence of `part` removed (compared with case).
std::string RemoveFirst(std::string_view x, std::string_view part);
// Every "\" turned into "/", then every "//" into "/".
std::string ConsoleForm(std::string_view s);
// WithSlash, lower-cased: the form in which console folders are compared.
std::string FolderForm(std::string_view s);
// The console folder an image job goes through first: its folder without a final "/", cut at its
// last "/"; "/" when nothing is left before it.
std::string ImageJobParent(std::string_view boxDir);
// An image's title as the name of its console folder: SafeFileName's removals, and "\" (the console's
// own separator) and control characters removed too; empty when nothing but blanks and dots is left,
// so a title always names exactly one folder below the target or none.
std::string ConsoleTitle(std::string_view title);
// The console folder an image goes into below a target: its ConsoleTitle, or, when the title leaves
// none, the image file's name (without its extension when that leaves one).
std::string ImageConsoleName(std::string_view title, const std::string& imageFile);

}  // namespace upload
