// The "static" class: a QLabel for text and icons, a QFrame for rectangles
// and frames.
#include "static.h"
#include "iconobj.h"
#include "icons.h"
#include "wnd.h"

#include <QFrame>
#include <QLabel>

namespace {

QWidget *CreateStaticWidget(const CREATESTRUCT *cs) {
  QWidget *parent = ParentWidget(cs->hwndParent);
  QByteArray text(cs->lpszName ? cs->lpszName : "");
  switch (cs->style & SS_TYPEMASK) {
  case SS_GRAYRECT: {
    auto *frame = new QFrame(parent);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Mid);
    return frame;
  }
  case SS_BLACKFRAME: {
    auto *frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    return frame;
  }
  case SS_ICON: {
    // The text names an icon resource; the control takes the icon's size.
    auto *label = new QLabel(parent);
    HICON icon = LoadIcon(cs->hInstance, text.constData());
    if (const QPixmap *pixmap = IconPixmap(icon)) {
      label->setPixmap(*pixmap);
      label->setFixedSize(pixmap->size());
    }
    DestroyIcon(icon);
    return label;
  }
  default: {
    auto *label = new QLabel(parent);
    // Paths are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(((cs->style & SS_TYPEMASK) == SS_CENTER
                             ? Qt::AlignHCenter
                             : Qt::AlignLeft) |
                        Qt::AlignTop);
    label->setProperty(kRawTextProperty, text);
    label->setText(DisplayText(text));
    return label;
  }
  }
}

LRESULT StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WND *wnd = WndFromHandle(hwnd);
  switch (msg) {
  case WM_NCCREATE: {
    auto *cs = reinterpret_cast<const CREATESTRUCT *>(lParam);
    AttachWidget(hwnd, CreateStaticWidget(cs));
    DWORD kind = cs->style & SS_TYPEMASK;
    if (kind == SS_LEFT || kind == SS_CENTER)
      AskOwnerForColors(hwnd, CTLCOLOR_STATIC);
    return TRUE;
  }
  case WM_SETTEXT:
    if (auto *label = qobject_cast<QLabel *>(wnd->widget.data());
        label && label->pixmap().isNull()) {
      QByteArray text(lParam ? reinterpret_cast<const char *>(lParam) : "");
      label->setProperty(kRawTextProperty, text);
      label->setText(DisplayText(text));
    }
    return TRUE;
  case WM_GETTEXT:
    return CopyTextOut(wnd->widget->property(kRawTextProperty).toByteArray(),
                       reinterpret_cast<LPSTR>(lParam),
                       static_cast<int>(wParam));
  case WM_GETTEXTLENGTH:
    return wnd->widget->property(kRawTextProperty).toByteArray().size();
  default:
    return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

} // namespace

void RegisterStaticClass() { EnsureBuiltinClass("static", StaticWndProc); }
