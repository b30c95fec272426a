// Cursors: the shown cursor is Qt's override cursor, pushed for anything but
// the arrow.
#include "cursor.h"

#include <QApplication>
#include <QCursor>

namespace {
// Windows keeps the shown cursor; so does the layer.
HCURSOR g_hCurrent =
    reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(IDC_ARROW));
} // namespace

HCURSOR LoadCursor(HINSTANCE, UINT id) {
  if (id != IDC_ARROW && id != IDC_WAIT)
    return nullptr;
  return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(id));
}

HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR previous = g_hCurrent;
  if (!hCursor || hCursor == previous)
    return previous;
  if (previous != LoadCursor(nullptr, IDC_ARROW))
    QApplication::restoreOverrideCursor();
  if (hCursor == LoadCursor(nullptr, IDC_WAIT))
    QApplication::setOverrideCursor(Qt::WaitCursor);
  g_hCurrent = hCursor;
  return previous;
}
