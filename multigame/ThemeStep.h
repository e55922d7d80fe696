#pragma once
// How one step of the theme windows ended, for the window to show: an error to show (Ok false), or
// the information the step ends with (may be empty).
#include <string>

namespace themes {

struct TThemeStep {
  bool Ok = true;
  std::string Message;
  int Row = -1;  // the row the window selects and focuses (the new row; the row an error names)

  static TThemeStep Done(std::string message = {}, int row = -1) { return {true, std::move(message), row}; }
  static TThemeStep Error(std::string message, int row = -1) { return {false, std::move(message), row}; }
};

}  // namespace themes
