/*
 * Decodes picture files into Qt images, resizes them and encodes them again, with the file
 * extension choosing the format. One table says which formats can be read or written and what Qt
 * calls them, and both Decode and Encode look there first. The pixels sit in an implementation
 * object, so users of the class see no Qt type. Decode and ResizedNearest hand their image to
 * FromQImage, which wraps it as a new picture and leaves the source alone.
 */
#include "picture/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <mutex>

#include "picture/PictureQt.h"
#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/TextCodec.h"

namespace zt::picture {

namespace {

// Qt refuses pictures above 128 MB of pixels by default, which a large photo passes. Allow
// a 10000 x 10000 picture at 32 bits per pixel and stop there, so a small hostile file that
// claims huge dimensions cannot take the memory.
constexpr int kAllocationLimitMB = 400;

// Pairs the public entry with the name Qt knows the format by; "jpg" and "jpeg" are two entries
// with one Qt name.
struct TFormatEntry {
  TPictureFormat Format;
  const char* QtFormat;
};

// Built on first use and never changed, so pointers to its entries stay good for the rest of the
// run.
const std::vector<TFormatEntry>& FormatTable() {
  static const std::vector<TFormatEntry> table = {
      {{"png", "Portable Network Graphics", true, true}, "png"},
      {{"jpg", "JPEG image", true, true}, "jpeg"},
      {{"jpeg", "JPEG image", true, true}, "jpeg"},
      {{"tif", "TIFF image", true, true}, "tiff"},
      {{"tiff", "TIFF image", true, true}, "tiff"},
      {{"bmp", "Bitmap file", true, true}, "bmp"},
      {{"gif", "CompuServe GIF image", true, false}, "gif"},
      {{"ico", "Windows icon", true, false}, "ico"},
  };
  return table;
}

std::string NormalExtension(std::string_view extension) {
  // Only one dot is dropped: ".PNG" becomes "png", while "..png" becomes ".png" and matches no
  // entry.
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  return LowerAscii(extension);
}

const TFormatEntry* FindEntry(std::string_view extension) {
  const std::string ext = NormalExtension(extension);
  for (const TFormatEntry& entry : FormatTable())
    if (entry.Format.Extension == ext) return &entry;
  return nullptr;
}

// Where the extension of the last component begins, or npos.
size_t ExtensionStart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "a.b/photo" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
  return dot;
}

std::string NotSupportedText(std::string_view extension) {
  std::string ext(extension);
  // The dot is added when missing, so "xyz" and ".xyz" give the same message.
  if (!ext.empty() && ext.front() != '.') ext.insert(0, ".");
  if (ext.empty()) ext = "(no extension)";
  return "Graphic files of " + ext + " format are not supported or not registered";
}

// The limit is one setting for the whole process, set once even when several threads decode. 10000
// x 10000 pixels of 4 bytes come to about 381 MB, which stays under it.
void RaiseAllocationLimit() {
  static std::once_flag once;
  std::call_once(once, [] { QImageReader::setAllocationLimit(kAllocationLimitMB); });
}

}  // namespace

std::string PictureExtension(const std::string& path) {
  const size_t dot = ExtensionStart(path);
  return dot == std::string::npos ? std::string() : LowerAscii(path.substr(dot));
}

std::string PictureFileNameWith(const std::string& path, const std::string& extension) {
  const size_t slash = path.find_last_of('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = ExtensionStart(path);
  // For "a/b/photo.jpg" the name starts at 4 and the dot is at 9, so the 5 characters "photo" are
  // kept and ".png" makes "photo.png".
  return path.substr(start, (dot == std::string::npos ? path.size() : dot) - start) + extension;
}

const std::vector<TPictureFormat>& PictureFormats() {
  static const std::vector<TPictureFormat> formats = [] {
    std::vector<TPictureFormat> out;
    for (const TFormatEntry& entry : FormatTable()) out.push_back(entry.Format);
    return out;
  }();
  return formats;
}

// The pointer leads into the internal table, not into the list PictureFormats returns, so compare
// entries by content and not by address.
const TPictureFormat* FindPictureFormat(std::string_view extension) {
  const TFormatEntry* entry = FindEntry(extension);
  return entry ? &entry->Format : nullptr;
}

// Every constructor makes an implementation and moves only swap, so FImpl is never null and the
// methods use it unchecked.
TPicture::TPicture() : FImpl(std::make_unique<TImpl>()) {}
TPicture::~TPicture() = default;
TPicture::TPicture(const TPicture& other) : FImpl(std::make_unique<TImpl>(*other.FImpl)) {}
TPicture& TPicture::operator=(const TPicture& other) {
  if (this != &other) *FImpl = *other.FImpl;
  return *this;
}
// A moved-from picture stays usable (empty), so both sides keep an implementation.
TPicture::TPicture(TPicture&& other) noexcept : FImpl(std::make_unique<TImpl>()) {
  std::swap(FImpl, other.FImpl);
}
TPicture& TPicture::operator=(TPicture&& other) noexcept {
  // The old pixels go to the other picture and live until that one is changed or destroyed.
  std::swap(FImpl, other.FImpl);
  return *this;
}

TPicture FromQImage(QImage image) {
  TPicture picture;
  picture.Impl()->Image = std::move(image);
  return picture;
}

TPicture TPicture::Decode(std::string_view bytes, std::string_view extension, const std::string& fileName) {
  const TFormatEntry* entry = FindEntry(extension);
  if (!entry || !entry->Format.CanRead)
    throw EZevroError(Quoted(fileName) + " " + NotSupportedText(extension));
  // Has to happen before the read, which is where Qt applies the limit.
  RaiseAllocationLimit();
  // Wraps the caller's bytes without copying them, so they must stay in place until the read is
  // done.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, entry->QtFormat);
  // The extension decides, as the menu tools always did: no guessing from the content.
  reader.setAutoDetectImageFormat(false);
  // An orientation stored in the file is not applied; width and height are those of the stored
  // pixels.
  reader.setAutoTransform(false);
  QImage image = reader.read();
  if (image.isNull())
    throw EZevroError(Quoted(fileName) + " cannot be read as a picture of its type (" +
                      reader.errorString().toStdString() + ")");
  // Detach from the caller's bytes before they go away.
  image.detach();
  return FromQImage(std::move(image));
}

TPicture TPicture::LoadFromFile(const std::string& path) {
  // The file's bytes are a temporary that lives until Decode returns, which is enough because the
  // decoded image does not refer to them.
  return Decode(TFileStream::ReadAll(path), PictureExtension(path), path);
}

int TPicture::Width() const {
  return FImpl->Image.width();
}
int TPicture::Height() const {
  return FImpl->Image.height();
}
bool TPicture::Empty() const {
  return FImpl->Image.isNull();
}

std::string TPicture::Encode(std::string_view extension) const {
  const TFormatEntry* entry = FindEntry(extension);
  // Reading and writing are separate rights: "gif" and "ico" can be decoded but are refused here.
  if (!entry || !entry->Format.CanWrite) throw EZevroError(NotSupportedText(extension));
  if (Empty()) throw EZevroError("There is no picture to save");
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, entry->QtFormat);
  if (!writer.write(FImpl->Image))
    throw EZevroError("The picture cannot be encoded as " + entry->Format.Extension + " (" +
                      writer.errorString().toStdString() + ")");
  // The length is passed along because encoded data contains zero bytes, at which a plain C string
  // would end.
  return std::string(data.constData(), static_cast<size_t>(data.size()));
}

std::string TPicture::EncodePng() const {
  return Encode("png");
}

TPicture TPicture::ResizedNearest(int width, int height) const {
  const auto refuse = [&] {
    throw EZevroError("A picture cannot be resized to " + std::to_string(width) + " x " +
                      std::to_string(height));
  };
  // Qt answers a size below 1 with an empty image, so it is refused here with the numbers named.
  if (width < 1 || height < 1) refuse();
  // The aspect ratio is ignored so that the result has exactly the size asked for. An empty source
  // gives an empty picture, not an error.
  QImage resized = FImpl->Image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // Qt gives an empty picture when the pixels cannot be had.
  if (resized.isNull() && !Empty()) refuse();
  return FromQImage(std::move(resized));
}

}  // namespace zt::picture
