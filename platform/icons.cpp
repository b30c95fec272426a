// Icons: an HICON is a pixmap the layer owns until DestroyIcon; a resource
// icon is decoded when its picture is first used.
#include "icons.h"
#include "iconobj.h"
#include "resource.h"

#include <QPixmap>

HICON MakeIcon(const QPixmap &pixmap) {
  if (pixmap.isNull())
    return nullptr;
  return reinterpret_cast<HICON>(new IconObject{pixmap});
}

const QPixmap *IconPixmap(HICON hIcon) {
  // Small values (1 from ExtractIcon) are results, not icons.
  if (reinterpret_cast<std::uintptr_t>(hIcon) <= 1)
    return nullptr;
  auto *icon = reinterpret_cast<IconObject *>(hIcon);
  if (icon->xpm) {
    icon->pixmap = QPixmap(icon->xpm);
    icon->xpm = nullptr;
  }
  return &icon->pixmap;
}

HICON LoadIcon(HINSTANCE, LPCSTR name) {
  const char *const *xpm = FindImage("icons", name);
  return xpm ? reinterpret_cast<HICON>(new IconObject{QPixmap(), xpm})
             : nullptr;
}

BOOL DestroyIcon(HICON hIcon) {
  if (reinterpret_cast<std::uintptr_t>(hIcon) <= 1)
    return FALSE;
  delete reinterpret_cast<IconObject *>(hIcon);
  return TRUE;
}
