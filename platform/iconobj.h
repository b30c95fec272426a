// What an HICON stands for inside the layer.
#pragma once

#include "windef.h"

#include <QPixmap>

struct IconObject {
  QPixmap pixmap;
  // A resource icon's picture, not yet decoded: LoadIcon keeps it, and the
  // first use of the picture decodes it. An icon loaded for the list's
  // entries then costs nothing until an entry is drawn.
  const char *const *xpm = nullptr;
};

HICON MakeIcon(const QPixmap &pixmap);
// The picture of an icon handle; null for 0 and 1. Decodes a resource icon
// on its first use.
const QPixmap *IconPixmap(HICON hIcon);
