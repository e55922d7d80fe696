#pragma once
// The Qt side of the picture layer, for window code that shows or edits the pixels.

#include <QImage>

#include "picture/Picture.h"

namespace zt::picture {

struct TPicture::TImpl {
  QImage Image;
};

inline const QImage& ToQImage(const TPicture& picture) {
  return picture.Impl()->Image;
}
TPicture FromQImage(QImage image);

}  // namespace zt::picture
