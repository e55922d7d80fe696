#pragma once
// Tool tips that show a text from outside (a path, a name, a caption of the texts file) as it is.
// Qt reads a tip that looks like markup as markup, so such a tip is escaped; any other tip is the text
// itself.
#include <QString>

QString PlainTip(const QString& text);
