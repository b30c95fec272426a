// The "borbtn" class of BWCC: a push button whose face is the program's
// bitmap 1000 + id at rest and 3000 + id while pressed, bevel included.
#include "button.h"
#include "resource.h"
#include "wnd.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>

#include <string>

namespace {

QPixmap Face(int number) {
  const char *const *xpm = FindImage("bitmaps", std::to_string(number).c_str());
  return xpm ? QPixmap(xpm) : QPixmap();
}

// Each face is decoded when first drawn or measured: the pressed face of a
// button never pressed is never decoded.
class BitmapButton : public QAbstractButton {
public:
  BitmapButton(int id, QWidget *parent) : QAbstractButton(parent), id_(id) {
    setFocusPolicy(Qt::StrongFocus);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    const QPixmap &face = isDown() && !Pressed().isNull() ? Pressed() : Rest();
    if (face.isNull()) {
      p.fillRect(rect(), palette().button());
      return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawPixmap(rect(), face);
  }
  QSize sizeHint() const override {
    return Rest().isNull() ? QSize(24, 24) : Rest().size();
  }

private:
  const QPixmap &Rest() const {
    if (!restLoaded_) {
      rest_ = Face(1000 + id_);
      restLoaded_ = true;
    }
    return rest_;
  }
  const QPixmap &Pressed() const {
    if (!pressedLoaded_) {
      pressed_ = Face(3000 + id_);
      pressedLoaded_ = true;
    }
    return pressed_;
  }

  int id_;
  mutable QPixmap rest_, pressed_;
  mutable bool restLoaded_ = false, pressedLoaded_ = false;
};

LRESULT BorBtnWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto *cs = reinterpret_cast<const CREATESTRUCT *>(lParam);
    auto *button = new BitmapButton(
        static_cast<int>(reinterpret_cast<std::uintptr_t>(cs->hMenu)),
        ParentWidget(cs->hwndParent));
    button->setProperty(kRawTextProperty,
                        QByteArray(cs->lpszName ? cs->lpszName : ""));
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [hwnd] { NotifyOwner(hwnd, BN_CLICKED); });
    AttachWidget(hwnd, button);
    return TRUE;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterBorBtnClass() { EnsureBuiltinClass("borbtn", BorBtnWndProc); }
