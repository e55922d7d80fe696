#pragma once
// The question the explorer's transfers ask before they write over a file or into a folder that is
// already there, with "Yes to all" beside Yes and No. The window that shows the transfer asks it; the
// transfer only hears the answer.
#include <string>

namespace explorer {

enum class TOverwriteAnswer { Yes, No, YesToAll, Closed };

class IOverwriteQuestion {
 public:
  virtual ~IOverwriteQuestion() = default;
  // Text names the file or folder; Closed when the box was closed without an answer.
  virtual TOverwriteAnswer AskOverwrite(const std::string& text) = 0;
};

}  // namespace explorer
