/*
 * Looks the key up in the shared Lang object on each call.
 */
#include "app/seams/LangText.h"

#include "core/uLanguage.h"

QString Tx(std::string_view englishKey) {
  return QString::fromStdString(Lang.Text(englishKey));
}

QString TxColon(std::string_view englishKey) {
  return Tx(englishKey) + QLatin1Char(':');
}
