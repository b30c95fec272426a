// Drag and drop: local files of a text/uri-list drop become WM_DROPFILES;
// other URLs are ignored.
#include "dragdrop.h"
#include "window.h"
#include "wnd.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
struct DropObject {
  std::vector<QByteArray> files;
};

std::vector<QByteArray> LocalFiles(const QMimeData *mime) {
  std::vector<QByteArray> files;
  if (!mime || !mime->hasUrls())
    return files;
  for (const QUrl &url : mime->urls())
    // The path's bytes, as the URL carries them percent-encoded: a name
    // that is not UTF-8 still names its file.
    if (url.isLocalFile())
      files.push_back(QByteArray::fromPercentEncoding(
          url.path(QUrl::FullyEncoded).toLatin1()));
  return files;
}
} // namespace

bool DropHasFiles(const QMimeData *mime) { return !LocalFiles(mime).empty(); }

void DeliverDrop(HWND hwnd, const QMimeData *mime) {
  auto *drop = new DropObject{LocalFiles(mime)};
  if (drop->files.empty()) {
    delete drop;
    return;
  }
  SendMessage(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
}

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  WND *wnd = WndFromHandle(hwnd);
  if (wnd && wnd->widget)
    wnd->widget->setAcceptDrops(accept != FALSE);
}

UINT DragQueryFile(HDROP hDrop, UINT index, LPSTR buffer, UINT cch) {
  auto *drop = reinterpret_cast<DropObject *>(hDrop);
  if (!drop)
    return 0;
  if (index == 0xFFFFFFFFu || index == 0xFFFFu)
    return static_cast<UINT>(drop->files.size());
  if (index >= drop->files.size())
    return 0;
  const QByteArray &name = drop->files[index];
  if (!buffer)
    return static_cast<UINT>(name.size());
  if (cch == 0)
    return 0;
  UINT n = std::min<UINT>(name.size(), cch - 1);
  std::memcpy(buffer, name.constData(), n);
  buffer[n] = '\0';
  return n;
}

void DragFinish(HDROP hDrop) { delete reinterpret_cast<DropObject *>(hDrop); }
