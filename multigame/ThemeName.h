#pragma once
// Theme names become folder and file names (Themes/<name>/, <name>.zip), so every name from a list,
// a folder or the user passes one rule before it is used in a path.
#include <string>
#include <string_view>

namespace themes {

// The longest name the import's name box takes, in characters.
inline constexpr int kThemeNameMaxLength = 40;

// The three pictures of a theme folder, as the import writes them. They are found ignoring case.
inline constexpr const char* kScreenPicture = "Screen.png";
inline constexpr const char* kWaitPicture = "Wait.png";
inline constexpr const char* kIconPicture = "icon1.png";

// Not empty, not "."; no "..", no / \ : * ? " < > |, no control character, no blank at either end.
bool IsValidThemeName(std::string_view name);
// The error for a name IsValidThemeName refuses.
std::string InvalidThemeNameText(const std::string& name);

}  // namespace themes
