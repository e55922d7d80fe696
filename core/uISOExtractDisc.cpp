// The disc source of the reader. Placeholder until disc reading is built: both calls refuse.
#include "core/uISOExtract.h"
#include "platform/Errors.h"

bool TxISO::OpenDisc(uint8_t, uint8_t, uint8_t, TCDROM*) { throw EZevroError("not available"); }

void TxISO::ExtractDiscFile(const std::string&, int64_t, int64_t, TCDROM*) { throw EZevroError("not available"); }
