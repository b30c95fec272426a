// Control colours: a control asks its owner with WM_CTLCOLOR before it
// paints, as Windows controls do.
#include "gdiobj.h"
#include "wnd.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace {
// Before a control paints it asks its owner for its colours with
// WM_CTLCOLOR: the brush returned fills its background, and the text colour
// set in the device context colours its text.
class OwnerColors : public QObject {
public:
  OwnerColors(HWND hwnd, UINT type, QWidget *widget)
      : QObject(widget), hwnd_(hwnd), type_(type) {}

protected:
  bool eventFilter(QObject *obj, QEvent *event) override {
    if (event->type() != QEvent::Paint || !IsWindow(hwnd_))
      return false;
    auto *widget = static_cast<QWidget *>(obj);
    DeviceContext *dc = MakePaintDC(widget, nullptr);
    LRESULT brush = SendToOwner(
        hwnd_, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc),
        static_cast<LPARAM>(
            MAKELONG(static_cast<WORD>(reinterpret_cast<std::uintptr_t>(hwnd_)),
                     static_cast<WORD>(type_))));
    QPalette pal = widget->palette();
    QColor back = BrushColor(reinterpret_cast<HBRUSH>(brush));
    if (back.isValid()) {
      pal.setColor(QPalette::Window, back);
      pal.setColor(QPalette::Button, back);
    }
    if (dc->textColorSet) {
      pal.setColor(QPalette::WindowText, ColorOf(dc->textColor));
      pal.setColor(QPalette::ButtonText, ColorOf(dc->textColor));
    }
    delete dc;
    if (pal != widget->palette())
      widget->setPalette(pal);
    if (back.isValid() && !widget->autoFillBackground())
      widget->setAutoFillBackground(true);
    return false;
  }

private:
  HWND hwnd_;
  UINT type_;
};
} // namespace

void AskOwnerForColors(HWND control, UINT type) {
  WND *wnd = WndFromHandle(control);
  if (wnd && wnd->widget)
    wnd->widget->installEventFilter(
        new OwnerColors(control, type, wnd->widget));
}
