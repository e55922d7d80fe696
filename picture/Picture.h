#pragma once
// Menu pictures: decoding chosen by file extension, PNG and other encodings, and resizing
// without interpolation. The interface carries no Qt type, so non-window code can use it;
// window code reaches the pixels through PictureQt.h.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zt::picture {

struct TPictureFormat {
  std::string Extension;  // lower case, without the dot: "png", "jpg", ...
  std::string Description;
  bool CanRead = false;
  bool CanWrite = false;
};

// Every format this layer knows, in a fixed order.
const std::vector<TPictureFormat>& PictureFormats();

// The extension of a picture file's name as this layer decodes by it: from the last "." of the
// last path component on, lower-cased (".png" for "a/.png" too); empty when there is no ".".
std::string PictureExtension(const std::string& path);
// The last path component of `path` with its picture extension replaced by `extension` (with dot).
std::string PictureFileNameWith(const std::string& path, const std::string& extension);

// The format entry for an extension given with or without its dot, in any case; nullptr
// when the extension is not one of ours.
const TPictureFormat* FindPictureFormat(std::string_view extension);

// A decoded picture (empty after default construction). Copies share the pixels until one
// of them changes, so passing pictures by value is cheap.
class TPicture {
 public:
  TPicture();
  ~TPicture();
  TPicture(const TPicture&);
  TPicture& operator=(const TPicture&);
  TPicture(TPicture&&) noexcept;
  TPicture& operator=(TPicture&&) noexcept;

  // Decodes bytes in the format of the extension (with or without dot, any case). An
  // unknown extension or damaged data throws EZevroError naming fileName.
  static TPicture Decode(std::string_view bytes, std::string_view extension, const std::string& fileName);
  // Reads the whole file and decodes it by the extension of its name.
  static TPicture LoadFromFile(const std::string& path);

  int Width() const;
  int Height() const;
  bool Empty() const;

  // The picture encoded in the format of the extension; a format that cannot be written
  // throws "Graphic files of <ext> format are not supported or not registered".
  std::string Encode(std::string_view extension) const;
  std::string EncodePng() const;

  // Resized to width x height by taking the nearest source pixel (no interpolation).
  TPicture ResizedNearest(int width, int height) const;

  struct TImpl;
  TImpl* Impl() const { return FImpl.get(); }

 private:
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace zt::picture
