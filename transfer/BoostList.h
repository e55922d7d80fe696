#pragma once
// The record list of a bulk ("boost") upload and the texts of its exchange on the control connection.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/XdvdfsLayout.h"

namespace upload {

struct TBoostFile {
  std::string Name;  // folder: the full console path ending in "/"; file: its bare name
  bool IsDir = false;
  int64_t Size = 0;    // file bytes
  int64_t Sector = 0;  // image job: the file's start sector; 0 otherwise
};

// A record's name: its stored bytes, or up to the zero byte where the length field was left 0 (the
// records of a local folder's walk).
std::string EntryName(const TDirEntry& e);

// Throws EZevroError naming the first record whose name cannot stand as one console path component
// or would break a command line; run before anything of a job is sent.
void CheckEntryNames(const std::vector<TDirEntry>& entries);

// Appends, depth first, the folder record for `path` and the records below folder `id`: first the
// folder's own files in list order, then each sub-folder with everything below it. The order of the
// files is the order their bytes follow in the stream.
void BuildBoostList(const std::vector<TDirEntry>& entries, int32_t id, std::string path,
                    std::vector<TBoostFile>& list);

// "D,<path>" or "F,<name>,<size>" (no line end).
std::string BoostRecordLine(const TBoostFile& record);
// "SITE BOOST START UPLOAD <n>".
std::string BoostStartCommand(std::size_t count);

// The data port named by the reply that ends the list: the reply's text lines, each followed by CR LF,
// are expected as one line of three blank-separated words whose third is the port. Anything else
// throws EZevroError with the conversion message ("'x' is not a valid integer value"); a number that
// cannot be a port whose +10 is one too throws naming it.
int ParseBoostPort(const std::vector<std::string>& replyTextLines);

}  // namespace upload
