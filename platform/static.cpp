// The "static" class: a QLabel for text and icons, a QFrame for rectangles
// and frames.
#include "static.h"
#include "iconobj.h"
#include "icons.h"
#include "wnd.h"

#include <QEvent>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include <algorithm>

namespace {

// Windows draws an SS_PATHELLIPSIS text that is too wide with an ellipsis in
// place of the end of its folders, keeping as much as it can of what follows
// the last separator. A name too wide on its own is cut in its middle.
QString ElidePath(const QString &text, const QFontMetrics &fm, int width) {
  if (fm.horizontalAdvance(text) <= width)
    return text;
  int slash = text.lastIndexOf(QLatin1Char('/'));
  if (slash <= 0)
    return fm.elidedText(text, Qt::ElideMiddle, width);
  QString name = text.mid(slash);
  QString folders = text.left(slash);
  int room = width - fm.horizontalAdvance(name);
  // Measured whole, the joined text may differ by a pixel of kerning.
  for (int tries = 0; tries < 2; ++tries) {
    if (room < fm.horizontalAdvance(QChar(0x2026)))
      break;
    QString shown = fm.elidedText(folders, Qt::ElideRight, room) + name;
    int over = fm.horizontalAdvance(shown) - width;
    if (over <= 0)
      return shown;
    room -= over;
  }
  return fm.elidedText(name, Qt::ElideMiddle, width);
}

// The text control of style SS_PATHELLIPSIS. The label shows the text cut
// to its width; the whole text is the window text, kept as bytes, and is
// shown as a tooltip while it is cut.
//
// A label not on screen is cut when it is first painted. Measuring the
// first text of a process loads the font's shaping tables, which a window
// still being built need not wait for; a plain label measures at its first
// paint too.
class PathLabel : public QLabel {
public:
  using QLabel::QLabel;

  QString WholeText() const {
    return DisplayText(property(kRawTextProperty).toByteArray());
  }
  void Fit() {
    if (!isVisible()) {
      fitPending = true;
      return;
    }
    fitPending = false;
    QRect r = contentsRect().adjusted(margin(), 0, -margin(), 0);
    int width = r.width() - std::max(indent(), 0);
    setText(ElidePath(WholeText(), fontMetrics(), width));
  }

protected:
  void resizeEvent(QResizeEvent *event) override {
    QLabel::resizeEvent(event);
    Fit();
  }
  void changeEvent(QEvent *event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
      Fit();
  }
  void paintEvent(QPaintEvent *event) override {
    if (fitPending)
      Fit();
    QLabel::paintEvent(event);
  }
  bool event(QEvent *event) override {
    if (event->type() != QEvent::ToolTip)
      return QLabel::event(event);
    QString whole = WholeText();
    if (text() != whole)
      QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), whole,
                         this);
    else
      QToolTip::hideText();
    return true;
  }

private:
  bool fitPending = false;
};

void SetStaticText(QLabel *label, const QByteArray &text) {
  label->setProperty(kRawTextProperty, text);
  if (auto *path = dynamic_cast<PathLabel *>(label))
    path->Fit();
  else
    label->setText(DisplayText(text));
}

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
    auto *label = (cs->style & SS_ELLIPSISMASK) == SS_PATHELLIPSIS
                      ? new PathLabel(parent)
                      : new QLabel(parent);
    // Paths are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(((cs->style & SS_TYPEMASK) == SS_CENTER
                             ? Qt::AlignHCenter
                             : Qt::AlignLeft) |
                        Qt::AlignTop);
    SetStaticText(label, text);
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
      SetStaticText(
          label,
          QByteArray(lParam ? reinterpret_cast<const char *>(lParam) : ""));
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
