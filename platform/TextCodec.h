#pragma once
// Text conversions between the system's UTF-8 and the forms found in files made on Windows: the Western
// code page (cp1252) of image names and old INI files, and UTF-16LE of game titles.
#include <optional>
#include <string>
#include <string_view>

bool IsValidUtf8(std::string_view s);
// Every byte maps to one character; the five bytes cp1252 leaves undefined map to U+0081 etc.
std::string Cp1252ToUtf8(std::string_view s);
// nullopt when s is not valid UTF-8 or holds a character cp1252 cannot encode.
std::optional<std::string> Utf8ToCp1252(std::string_view s);
// The same with "?" for each character cp1252 lacks and for each byte that is not valid UTF-8: for texts
// that must be written whatever they hold (menu titles and descriptions).
std::string Utf8ToCp1252Lossy(std::string_view s);
// A name read from a disc image as a local name: valid UTF-8 stays as it is, anything else is cp1252.
std::string ImageNameToLocal(std::string_view s);

// Any bytes (a Linux path need not be UTF-8) as valid UTF-8 that gives them back: valid UTF-8 stays,
// every other byte becomes the private-use character U+EF00 + the byte, and so does every byte of a
// character U+EF80..U+EFFF (which stand for bytes here), so that the way back is exact.
std::string BytesToUtf8(std::string_view bytes);
// The way back: every character U+EF80..U+EFFF becomes the byte 0x80..0xFF it stands for.
std::string Utf8ToBytes(std::string_view text);

// UTF-16 (little-endian when held in bytes). Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s);
// nullopt when s is not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view s);

// A-Z folded to a-z, every other byte kept: how file, folder and job names are compared where only
// the ASCII letters' case is ignored.
std::string LowerAscii(std::string_view s);
bool SameAsciiNoCase(std::string_view a, std::string_view b);

// Case folding for names compared without regard to case: ASCII and the Latin-1 letters (so "FRANÇAIS"
// matches "Français"); other characters stay.
std::string FoldCase(std::string_view s);
bool SameTextNoCase(std::string_view a, std::string_view b);
