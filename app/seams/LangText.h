#pragma once
// The interface texts as the windows show them.
#include <QString>
#include <string_view>

// The text of the current language for its English key.
QString Tx(std::string_view englishKey);
// The text followed by ":", as field captions take it.
QString TxColon(std::string_view englishKey);
