#pragma once
// The message box, the volume and name helpers, the reader of "zevro.ini", and the tools for the title
// and the retail/debug encoding of game executables (XBE). Includes the file helpers of uTools.h.
#include "core/uTools.h"
#include "platform/AppPaths.h"
#include "platform/MessageBox.h"
#include "platform/Volume.h"

#include <cstdint>
#include <string>
#include <string_view>

// The application's title: the caption of a box given none.
inline constexpr const char* kApplicationTitle = "Zevro Tool 2";

// Shows the installed box (caption empty: the application's title) and returns idOK, idCancel, idYes or
// idNo. The button set is reduced first: OK and Cancel give OK/Cancel, else Yes and No give Yes/No, else
// OK. With no box installed the text goes to the standard error and the answer is the one that changes
// nothing (OK, Cancel or No).
int ShowMessageBox(const std::string& text, TMsgKind kind, unsigned buttons, const std::string& caption = "");

// Free bytes of the volume that holds path (or would hold it); 0 when it cannot be asked.
uint64_t GetFreeDiskSpace(const std::string& path, IVolumeFacts* facts = nullptr);
// The file-system type of that volume; empty when it cannot be asked. CanHoldLargeFiles() tells whether
// an image of 4 GiB or more may go there.
std::string GetDriveFileSystem(const std::string& path, IVolumeFacts* facts = nullptr);

// text without the characters : * ? / > < | " ! (and NUL); a result of "." or ".." becomes empty, so a
// title can never name the folder itself or its parent.
std::string SafeFileName(const std::string& text);
std::string IfThenStr(bool condition, const std::string& trueText, const std::string& falseText);

// The value of key in section of "zevro.ini" in the program folder, or def when the file, the section or
// the key is missing (or the file cannot be read).
std::string ReadLegacySetting(const AppPaths& paths, const std::string& section, const std::string& key,
                              const std::string& def);

// --- Game executables (XBE) ---------------------------------------------------------------------
// The title is the 40 UTF-16LE code units 0x0C bytes into the certificate. The certificate's file offset
// is its address (u32 at 0x118) less the base address (u32 at 0x104); for a file where that is not
// plausible the title is read at 0x100 + the address's lowest byte, and such a file is never written.

inline constexpr int kXbeTitleUnits = 40;

// The game executable of a game folder: its "default.xbe", the name matched without regard to the case
// of a-z (folders copied from other systems spell it "Default.xbe"); folder/default.xbe when there is
// none, so that an error names the file that was looked for.
std::string DefaultXbeOf(const std::string& folder);
// True when the game folder holds a default.xbe (in any case of a-z) that is a file.
bool HasDefaultXbe(const std::string& folder);

// The title of path, or of path/default.xbe when path (lower-cased) does not contain ".xbe". Zero code
// units are skipped. Throws "Cannot open file "%s". %s".
std::string ReadXbeTitle(const std::string& path);
// The same rule over the leading bytes of an executable held in memory (at least its headers).
std::string XbeTitleFromData(std::string_view data);
// True when the file starts with "XBEH" and its certificate lies inside it.
bool IsPlausibleXbe(const std::string& path);
// Throws the file-open error when path cannot be read, and ""<path>" is not an executable of the
// console" when it is not a plausible one.
void RequireXbe(const std::string& path);

// Writes newTitle (at most 40 UTF-16 code units, else refused before anything is written) into a copy
// "renamed.xbe" beside xbeFile; unless keepOriginal, the copy then replaces xbeFile (by a rename, so the
// original stays whole until its replacement is). Throws "Error copying file" when xbeFile cannot be read
// or the copy cannot be made, and refuses a file that is not an executable of the console.
void SetXbeTitle(const std::string& xbeFile, const std::string& newTitle, bool keepOriginal);

// Converts the entry point (0x128) and the kernel thunk address (0x158) between the retail and the debug
// encoding (its own inverse), in xbeFile itself when copyName is blank, else in a copy named copyName
// beside it ("Error creating "<path>"" when it cannot be made). A file that is not an executable of the
// console is refused and left as it is. Returns true when the conversion was written.
bool PatchXbe(const std::string& xbeFile, const std::string& copyName);

inline constexpr uint32_t kXbeEntryMask = 0x94859D4Bu ^ 0xA8FC57ABu;  // debug ^ retail
inline constexpr uint32_t kXbeThunkMask = 0xEFB1F152u ^ 0x5B6D40B6u;
