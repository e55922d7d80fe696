// The console (FTP) sources of the image builder and of the creation queue's measuring. They come
// with the FTP client; until then a console job is refused with a clear error.

#include "core/BuildSource.h"
#include "core/uISOCreate.h"
#include "platform/Errors.h"

namespace XDFSMakerUnit {

std::unique_ptr<TBuildSource> MakeConsoleBuildSource(TXBOX_FILESYSTEM&, const std::string& consolePath) {
  throw EZevroError("\"" + consolePath + "\" is a console folder; this build cannot read from the console");
}

}  // namespace XDFSMakerUnit

void MeasureConsoleFolder(TcISO& job) {
  throw EZevroError("\"" + job.Source + "\" is a console folder; this build cannot read from the console");
}
