#pragma once
// The message box, the volume and name helpers, the reader of "zevro.ini", and the tools for the title
// and the retail/debug encoding of game executables (XBE). Includes the file helpers of uTools.h.
#include "core/uTools.h"
#include "platform/AppPaths.h"
#include "platform/MessageBox.h"
#include "platform/Volume.h"

#include <cstdint>
#include <string>

// The application's title: the caption of a box given none.
inline constexpr const char *kApplicationTitle = "Zevro Tool 2";

// Shows the installed box (caption empty: the application's title) and returns idOK, idCancel, idYes or
// idNo. The button set is reduced first: OK and Cancel give OK/Cancel, else Yes and No give Yes/No, else
// OK. With no box installed the text goes to the standard error and the answer is the one that changes
// nothing (OK, Cancel or No).
int ShowMessageBox(const std::string &text, TMsgKind kind, unsigned buttons, const std::string &caption = "");

// Free bytes of the volume that holds path (or would hold it); 0 when it cannot be asked.
uint64_t GetFreeDiskSpace(const std::string &path, IVolumeFacts *facts = nullptr);
// The file-system type of that volume; empty when it cannot be asked. CanHoldLargeFiles() tells whether
// an image of 4 GiB or more may go there.
std::string GetDriveFileSystem(const std::string &path, IVolumeFacts *facts = nullptr);

// text without the characters : * ? / > < | " ! (and NUL); a result of "." or ".." becomes empty, so a
// title can never name the folder itself or its parent.
std::string SafeFileName(const std::string &text);
std::string IfThenStr(bool condition, const std::string &trueText, const std::string &falseText);

// The value of key in section of "zevro.ini" in the program folder, or def when the file, the section or
// the key is missing (or the file cannot be read).
std::string ReadLegacySetting(const AppPaths &paths, const std::string &section, const std::string &key,
                              const std::string &def);
