#include "app/widgets/PlainTip.h"

#include <QTextDocument>

QString PlainTip(const QString& text) {
  // The same test the tip window makes; the paragraph makes it read the escaped text as markup.
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
