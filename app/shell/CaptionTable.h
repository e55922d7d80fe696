#pragma once
// The captions the interface texts set, as one table in the order they are applied: each entry names
// a control by its object name ("list#n" for column n of a list; a tab sheet for its tab's text), the
// English text that is the key in the texts file, and how the caption is made from it. The window
// applies the table; its test reads the same table.
#include <QString>
#include <functional>
#include <vector>

class QWidget;

enum class TCaptionRule {
  Text,     // the key's text
  Colon,    // the key's text followed by ":"
  Literal,  // the key itself, untranslated
  Empty,    // no caption
};

struct TCaption {
  const char* Control;
  const char* Key;
  TCaptionRule Rule = TCaptionRule::Text;
  // Literal pieces put before and after the text.
  const char* Before = "";
  const char* After = "";
};

const std::vector<TCaption>& CaptionTable();

// The text of an English key in the current language.
using TTextOf = std::function<QString(const char* key)>;
// The caption an entry makes.
QString CaptionOf(const TCaption& caption, const TTextOf& text);
// Sets the caption of every entry on the control of that name below Root; a caption too wide for
// the window is cut short with an ellipsis and shown whole as the control's tool tip. False (and
// nothing set for it) when an entry names no control Root has.
bool ApplyCaptions(QWidget* root, const TTextOf& text);
