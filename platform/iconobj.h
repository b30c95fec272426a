// What an HICON stands for inside the layer.
#pragma once

#include "windef.h"

#include <QPixmap>

struct IconObject {
  QPixmap pixmap;
};

HICON MakeIcon(const QPixmap &pixmap);
// The picture of an icon handle; null for 0 and 1.
const QPixmap *IconPixmap(HICON hIcon);
