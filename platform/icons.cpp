// Icons: an HICON is a pixmap the layer owns until DestroyIcon.
#include "icons.h"
#include "iconobj.h"

#include <QFile>
#include <QPixmap>

namespace {

// Resource names are stored in upper case; a name is asked for in any case.
QString ResourcePath(const char *kind, LPCSTR name) {
  return QStringLiteral(":/pelmor/%1/%2")
      .arg(QLatin1String(kind), QString::fromUtf8(name).toUpper());
}

} // namespace

HICON MakeIcon(const QPixmap &pixmap) {
  if (pixmap.isNull())
    return nullptr;
  return reinterpret_cast<HICON>(new IconObject{pixmap});
}

const QPixmap *IconPixmap(HICON hIcon) {
  // Small values (1 from ExtractIcon) are results, not icons.
  if (reinterpret_cast<std::uintptr_t>(hIcon) <= 1)
    return nullptr;
  return &reinterpret_cast<IconObject *>(hIcon)->pixmap;
}

HICON LoadIcon(HINSTANCE, LPCSTR name) {
  if (!name)
    return nullptr;
  QString path = ResourcePath("icons", name);
  if (!QFile::exists(path))
    return nullptr;
  return MakeIcon(QPixmap(path));
}

BOOL DestroyIcon(HICON hIcon) {
  if (reinterpret_cast<std::uintptr_t>(hIcon) <= 1)
    return FALSE;
  delete reinterpret_cast<IconObject *>(hIcon);
  return TRUE;
}
