// The window manager: window classes, the window table, creation and
// destruction, sending messages and the default window procedure.
#include "wnd.h"

#include "gdiobj.h"
#include "iconobj.h"
#include "metrics.h"
#include "msgloop.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

// The window text is kept as the bytes the program gave, so WM_GETTEXT returns them as set; only
// what is displayed goes through DisplayText.
const char *const kRawTextProperty = "pelmorRawText";
// Maps a widget back to its handle; FreeWindow clears it, so a widget waiting for deletion maps to
// no window.
static const char *const kHandleProperty = "pelmorHwnd";

namespace {

// A function-local static, built on first use. Each WND's cls points into a record here, which is
// why UnregisterClass refuses while a window of the class exists.
std::vector<std::unique_ptr<WindowClassRecord>> &ClassTable() {
  static std::vector<std::unique_ptr<WindowClassRecord>> table;
  return table;
}

// Handles are small numbers, slot index plus one, so that a handle fits the
// low word of a WM_COMMAND's lParam.
std::vector<WND *> &WindowTable() {
  // A freed window's slot holds null until AllocateHandle reuses it.
  static std::vector<WND *> table;
  return table;
}

// A linear search, letter case ignored; a null name finds nothing.
WindowClassRecord *FindClass(LPCSTR name) {
  if (!name)
    return nullptr;
  for (auto &cls : ClassTable())
    if (strcasecmp(cls->name.c_str(), name) == 0)
      return cls.get();
  return nullptr;
}

// Reuses the lowest free slot before growing the table. With slots {w1, null, w3} the new window
// takes slot 1 and gets handle 2. Growth stops at 0xFFFE slots, so the largest handle is 0xFFFE
// and fits 16 bits.
HWND AllocateHandle(WND *wnd) {
  auto &table = WindowTable();
  auto free = std::find(table.begin(), table.end(), nullptr);
  if (free == table.end()) {
    if (table.size() >= 0xFFFE)
      return nullptr;
    table.push_back(nullptr);
    free = table.end() - 1;
  }
  *free = wnd;
  return reinterpret_cast<HWND>(
      static_cast<std::uintptr_t>(free - table.begin() + 1));
}

// A null or out-of-range handle is ignored; afterwards WndFromHandle gives null for it until the
// slot is reused.
void ReleaseHandle(HWND hwnd) {
  auto index = reinterpret_cast<std::uintptr_t>(hwnd);
  auto &table = WindowTable();
  if (index >= 1 && index <= table.size())
    table[index - 1] = nullptr;
}

// The program only reads the dropped names, so a drop is taken as a copy, or
// as a link where the source offers no copy, and that action is set
// explicitly: a move answered back would let the source delete its files.
// A source that offers neither is refused.
bool AcceptAsCopy(QDropEvent *event) {
  const Qt::DropActions offered = event->possibleActions();
  if (offered & Qt::CopyAction)
    event->setDropAction(Qt::CopyAction);
  else if (offered & Qt::LinkAction)
    event->setDropAction(Qt::LinkAction);
  else {
    event->ignore();
    return false;
  }
  event->accept();
  return true;
}

// A window of a class registered by the program: a plain widget. A
// top-level one turns the window manager's close into WM_CLOSE, so the
// window procedure decides; it is destroyed only through DestroyWindow.
class WindowWidget : public QWidget {
public:
  // Strong focus lets the widget take the keyboard focus, so its focus events can become
  // WM_SETFOCUS and WM_KILLFOCUS.
  WindowWidget(HWND hwnd, QWidget *parent) : QWidget(parent), hwnd_(hwnd) {
    setFocusPolicy(Qt::StrongFocus);
  }

protected:
  void closeEvent(QCloseEvent *event) override {
    // Ignoring the event keeps Qt from closing the window; destruction happens only if the window
    // procedure acts on WM_CLOSE, as DefWindowProc does by calling DestroyWindow.
    event->ignore();
    if (IsWindow(hwnd_))
      SendMessage(hwnd_, WM_CLOSE, 0, 0);
  }
  void changeEvent(QEvent *event) override {
    QWidget::changeEvent(event);
    // Only top-level widgets of a live window report activation.
    if (event->type() != QEvent::ActivationChange || !isWindow() ||
        !IsWindow(hwnd_))
      return;
    // WM_ACTIVATE once per change of state; Qt may report a state twice.
    bool active = isActiveWindow();
    // wasActive_ starts false, so a first report of inactivity sends nothing.
    if (active != wasActive_) {
      wasActive_ = active;
      SendMessage(hwnd_, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
    }
    // An activated top-level window takes the focus itself, as on Windows,
    // instead of Qt handing it back to the child that had it; the window's
    // WM_SETFOCUS decides where it goes from there.
    if (active && !isMinimized() && IsWindow(hwnd_))
      setFocus(Qt::ActiveWindowFocusReason);
  }
  // Tab moves nowhere: the program's windows have no dialog-style keyboard
  // navigation between their controls.
  bool focusNextPrevChild(bool) override { return true; }
  void focusInEvent(QFocusEvent *) override {
    if (IsWindow(hwnd_))
      SendMessage(hwnd_, WM_SETFOCUS, 0, 0);
  }
  void focusOutEvent(QFocusEvent *) override {
    if (IsWindow(hwnd_))
      SendMessage(hwnd_, WM_KILLFOCUS, 0, 0);
  }
  // A drag without files is left unaccepted, so it is refused.
  void dragEnterEvent(QDragEnterEvent *event) override {
    if (DropHasFiles(event->mimeData()))
      AcceptAsCopy(event);
  }
  void dragMoveEvent(QDragMoveEvent *event) override {
    if (DropHasFiles(event->mimeData()))
      AcceptAsCopy(event);
  }
  void dropEvent(QDropEvent *event) override {
    // The drop reaches the program only when it was accepted and the window still exists.
    if (AcceptAsCopy(event) && IsWindow(hwnd_))
      DeliverDrop(hwnd_, event->mimeData());
  }
  void paintEvent(QPaintEvent *) override {
    // The class's background brush fills the client area.
    WND *wnd = WndFromHandle(hwnd_);
    // Without a window or a brush colour nothing is painted and the widget keeps Qt's own
    // background.
    QColor color = wnd ? BrushColor(wnd->cls->hbrBackground) : QColor();
    if (color.isValid())
      QPainter(this).fillRect(rect(), color);
  }

private:
  HWND hwnd_;
  bool wasActive_ = false;
};

// Once removed, the child is no longer seen by DestroyWindow's child loop or by GetDlgItem.
void DetachFromParent(WND *wnd) {
  if (WND *parent = WndFromHandle(wnd->parent)) {
    auto &kids = parent->children;
    kids.erase(std::remove(kids.begin(), kids.end(), wnd->self), kids.end());
  }
}

void FreeWindow(WND *wnd) {
  // Detaching and releasing the handle come first, so nothing can reach this WND through its
  // handle once it is deleted.
  DetachFromParent(wnd);
  ReleaseHandle(wnd->self);
  if (wnd->widget) {
    wnd->widget->setProperty(kHandleProperty, QVariant());
    // Widgets may still be on the stack (a click being delivered): hide now,
    // free once control is back in the event loop.
    wnd->widget->hide();
    // Its handle may soon name another window: the widget says no more.
    wnd->widget->blockSignals(true);
    wnd->widget->deleteLater();
  }
  delete wnd;
}

} // namespace

// Null, out-of-range and freed handles all give null.
WND *WndFromHandle(HWND hwnd) {
  auto index = reinterpret_cast<std::uintptr_t>(hwnd);
  auto &table = WindowTable();
  if (index < 1 || index > table.size())
    return nullptr;
  return table[index - 1];
}

HWND HandleFromWidget(const QWidget *widget) {
  if (!widget)
    return nullptr;
  QVariant v = widget->property(kHandleProperty);
  if (!v.isValid())
    return nullptr;
  // The handle is checked against the table again, so a widget whose window is gone yields null.
  HWND hwnd = reinterpret_cast<HWND>(v.value<quintptr>());
  return WndFromHandle(hwnd) ? hwnd : nullptr;
}

HWND WindowOfWidget(const QWidget *widget) {
  // Walks up the parents, so a Qt widget inside a control maps to the nearest widget attached to a
  // window.
  for (; widget; widget = widget->parentWidget())
    if (HWND hwnd = HandleFromWidget(widget))
      return hwnd;
  return nullptr;
}

void AttachWidget(HWND hwnd, QWidget *widget) {
  WND *wnd = WndFromHandle(hwnd);
  if (!wnd || !widget)
    return;
  // A null widget or dead handle changes nothing; otherwise the window's widget is replaced and
  // tagged with its handle.
  wnd->widget = widget;
  widget->setProperty(kHandleProperty,
                      QVariant::fromValue(reinterpret_cast<quintptr>(hwnd)));
}

QWidget *ParentWidget(HWND hwnd) {
  WND *wnd = WndFromHandle(hwnd);
  return wnd ? wnd->widget.data() : nullptr;
}

QString DisplayText(const QByteArray &bytes) {
  return QString::fromUtf8(bytes);
}

int CopyTextOut(const QByteArray &text, LPSTR buffer, int size) {
  if (!buffer || size <= 0)
    return 0;
  // The same cut as LoadString: at most size - 1 bytes plus a terminator; the result does not
  // count the terminator.
  int n = std::min<int>(text.size(), size - 1);
  std::memcpy(buffer, text.constData(), n);
  buffer[n] = '\0';
  return n;
}

void EnsureBuiltinClass(const char *name, WNDPROCFN proc, int cbWndExtra) {
  // An existing class of that name, in any letter case, is kept as it is, so repeated calls do
  // nothing.
  if (FindClass(name))
    return;
  auto cls = std::make_unique<WindowClassRecord>();
  cls->name = name;
  cls->proc = proc;
  cls->cbWndExtra = cbWndExtra;
  ClassTable().push_back(std::move(cls));
}

// Run before every class lookup (RegisterClass, GetClassInfo, CreateWindow), so the built-in
// classes exist first and a program class cannot take one of their names.
void RegisterBuiltinClasses() {
  RegisterListBoxClass();
  RegisterStaticClass();
  RegisterButtonClass();
}

ATOM RegisterClass(const WNDCLASS *wc) {
  RegisterBuiltinClasses();
  // Fails on a missing name or procedure, a name already registered in any letter case, or
  // negative extra bytes.
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc ||
      FindClass(wc->lpszClassName) || wc->cbWndExtra < 0)
    return 0;
  auto cls = std::make_unique<WindowClassRecord>();
  cls->name = wc->lpszClassName;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->cbWndExtra = wc->cbWndExtra;
  cls->hInstance = wc->hInstance;
  cls->hIcon = wc->hIcon;
  cls->hCursor = wc->hCursor;
  cls->hbrBackground = wc->hbrBackground;
  ClassTable().push_back(std::move(cls));
  // The atom is 0xC000 plus the table's size after the push: with the three built-in classes, the
  // first program class gets 0xC004.
  return static_cast<ATOM>(0xC000 + ClassTable().size());
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE) {
  auto &table = ClassTable();
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (strcasecmp((*it)->name.c_str(), name) != 0)
      continue;
    // Refused while a window still uses the class, because that window's cls would point at the
    // freed record.
    for (WND *wnd : WindowTable())
      if (wnd && wnd->cls == it->get())
        return FALSE; // a window of the class still exists
    table.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR name, WNDCLASS *wc) {
  RegisterBuiltinClasses();
  const WindowClassRecord *cls = FindClass(name);
  if (!cls || !wc)
    return FALSE;
  *wc = WNDCLASS{cls->style,       cls->proc,          0,
                 cls->cbWndExtra,  cls->hInstance,     cls->hIcon,
                 cls->hCursor,     cls->hbrBackground, nullptr,
                 cls->name.c_str()};
  return TRUE;
}

RECT NonClientMargins(DWORD style) {
  RECT m{0, 0, 0, 0};
  // A child window has no frame at all.
  if (style & WS_CHILD)
    return m;
  // WS_CAPTION is compared whole, so one of its bits alone does not count as a caption, though
  // WS_BORDER or WS_DLGFRAME alone still gives the border.
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_BORDER) ||
      (style & WS_DLGFRAME)) {
    m.left = m.right = GetSystemMetrics(SM_CXBORDER);
    m.top = m.bottom = GetSystemMetrics(SM_CYBORDER);
  }
  if ((style & WS_CAPTION) == WS_CAPTION)
    m.top += GetSystemMetrics(SM_CYCAPTION);
  return m;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x,
                  int y, int width, int height, HWND hwndParent, HMENU hMenu,
                  HINSTANCE hInstance, void *lpParam) {
  RegisterBuiltinClasses();
  const WindowClassRecord *cls = FindClass(className);
  if (!cls)
    return nullptr;
  // A child needs a live parent; for a top-level window an invalid parent is dropped instead.
  if ((style & WS_CHILD) && !WndFromHandle(hwndParent))
    return nullptr;

  auto *wnd = new WND;
  HWND hwnd = AllocateHandle(wnd);
  if (!hwnd) {
    delete wnd;
    return nullptr;
  }
  wnd->self = hwnd;
  wnd->cls = cls;
  wnd->proc = cls->proc;
  wnd->parent = WndFromHandle(hwndParent) ? hwndParent : nullptr;
  wnd->style = style;
  wnd->hInstance = hInstance;
  // For a child, hMenu carries the control's id.
  if (style & WS_CHILD)
    wnd->id = static_cast<int>(reinterpret_cast<std::uintptr_t>(hMenu));
  // Extra bytes are rounded up to whole LONG_PTR slots: 10 bytes with 8-byte slots give 2.
  wnd->extra.assign((cls->cbWndExtra + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR),
                    0);
  // The child joins its parent's list before any message, so the list keeps creation order.
  if (WND *parent = WndFromHandle(wnd->parent))
    parent->children.push_back(hwnd);

  // CW_USEDEFAULT for x zeroes y too, and for width zeroes height too.
  if (x == CW_USEDEFAULT)
    x = y = 0;
  if (width == CW_USEDEFAULT)
    width = height = 0;
  CREATESTRUCT cs{lpParam, hInstance, hMenu, wnd->parent, height,   width,
                  y,       x,         style, windowName,  className};

  // Built-in classes make their own widget on WM_NCCREATE.
  if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    // A procedure that returns 0 from WM_NCCREATE aborts creation; the window still gets
    // WM_DESTROY and WM_NCDESTROY.
    DestroyWindow(hwnd);
    return nullptr;
  }
  // Only program classes reach here; the built-in classes attached their own widget on
  // WM_NCCREATE.
  if (!wnd->widget) {
    QWidget *parentWidget =
        (style & WS_CHILD) ? ParentWidget(wnd->parent) : nullptr;
    auto *widget = new WindowWidget(hwnd, parentWidget);
    if (!(style & WS_CHILD) && windowName)
      widget->setWindowTitle(QString::fromUtf8(windowName));
    if (windowName)
      widget->setProperty(kRawTextProperty, QByteArray(windowName));
    // A top-level window shows its class's icon.
    if (const QPixmap *icon = IconPixmap(cls->hIcon);
        icon && !(style & WS_CHILD))
      widget->setWindowIcon(QIcon(*icon));
    AttachWidget(hwnd, widget);
  }
  // Sizing waits until a widget exists, whichever made it.
  MoveWindow(hwnd, x, y, width, height, FALSE);

  // Returning -1 from WM_CREATE aborts creation.
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // The procedure may have destroyed its own window during WM_CREATE.
  if (!IsWindow(hwnd))
    return nullptr;
  // Enabling and showing come last, after WM_CREATE has made any child controls.
  if (style & WS_DISABLED)
    wnd->widget->setEnabled(false);
  if (style & WS_VISIBLE)
    wnd->widget->show();
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  WND *wnd = WndFromHandle(hwnd);
  // The destroying flag makes a call made again during this window's WM_DESTROY or its children's
  // do nothing.
  if (!wnd || wnd->destroying)
    return FALSE;
  wnd->destroying = true;
  // Only a top-level widget is hidden here; a child's widget goes when FreeWindow runs.
  if (wnd->widget && wnd->widget->isWindow())
    wnd->widget->hide();
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  // Children go after their parent's WM_DESTROY, in creation order.
  std::vector<HWND> kids = wnd->children;
  // The loop walks a copy because each child's FreeWindow erases it from wnd->children.
  for (HWND child : kids)
    DestroyWindow(child);
  SendMessage(hwnd, WM_NCDESTROY, 0, 0);
  FreeWindow(wnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return WndFromHandle(hwnd) != nullptr; }

HWND GetParent(HWND hwnd) {
  WND *wnd = WndFromHandle(hwnd);
  return wnd ? wnd->parent : nullptr;
}

// The procedure is called directly, with no queue; a dead handle or a window without a procedure
// gives 0.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WND *wnd = WndFromHandle(hwnd);
  if (!wnd || !wnd->proc)
    return 0;
  return wnd->proc(hwnd, msg, wParam, lParam);
}

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam,
                           LPARAM lParam) {
  // A missing item gives a null handle, so the result is 0.
  return SendMessage(GetDlgItem(hDlg, id), msg, wParam, lParam);
}

LRESULT SendToOwner(HWND control, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessage(GetParent(control), msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WND *wnd = WndFromHandle(hwnd);
  if (!wnd)
    return 0;
  switch (msg) {
  case WM_NCCREATE:
    // TRUE lets CreateWindow go on to build the widget.
    return TRUE;
  case WM_CLOSE:
    DestroyWindow(hwnd);
    return 0;
  case WM_SETTEXT: {
    QByteArray text(lParam ? reinterpret_cast<const char *>(lParam) : "");
    if (wnd->widget) {
      wnd->widget->setProperty(kRawTextProperty, text);
      // The raw bytes are kept for WM_GETTEXT; the title gets the UTF-8 reading.
      wnd->widget->setWindowTitle(DisplayText(text));
    }
    return TRUE;
  }
  case WM_GETTEXT:
    return wnd->widget
               ? CopyTextOut(
                     wnd->widget->property(kRawTextProperty).toByteArray(),
                     reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam))
               : 0;
  case WM_GETTEXTLENGTH:
    return wnd->widget
               ? wnd->widget->property(kRawTextProperty).toByteArray().size()
               : 0;
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
  case WM_KEYUP:
  case WM_SYSKEYUP:
  case WM_CHAR:
  case WM_SYSCHAR:
    // A key no accelerator took reaches the control it was typed into.
    DeliverKeyToWidget(hwnd, msg, wParam, lParam);
    return 0;
  default:
    return 0;
  }
}

HWND GetDlgItem(HWND hDlg, int id) {
  WND *wnd = WndFromHandle(hDlg);
  if (!wnd)
    return nullptr;
  // Only the low 16 bits of the ids are compared; the first match in creation order wins.
  for (HWND child : wnd->children)
    if (WND *c = WndFromHandle(child); c && (c->id & 0xFFFF) == (id & 0xFFFF))
      return child;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  WND *wnd = WndFromHandle(hwnd);
  return wnd ? wnd->id : 0;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  WND *wnd = WndFromHandle(hwnd);
  if (!wnd)
    return 0;
  // The special indexes are checked before the extra slots.
  if (index == GWLP_HINSTANCE)
    return reinterpret_cast<LONG_PTR>(wnd->hInstance);
  if (index == GWLP_ID)
    return wnd->id;
  // An index is a byte offset that must be a whole slot: with 8-byte slots, 8 reads slot 1 and 4
  // reads nothing. A bad index returns 0, the same as a stored 0.
  if (index < 0 || index % sizeof(LONG_PTR) != 0 ||
      static_cast<size_t>(index) / sizeof(LONG_PTR) >= wnd->extra.size())
    return 0;
  return wnd->extra[index / sizeof(LONG_PTR)];
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  WND *wnd = WndFromHandle(hwnd);
  // Only the extra slots can be set; a bad index changes nothing and returns 0.
  if (!wnd || index < 0 || index % sizeof(LONG_PTR) != 0 ||
      static_cast<size_t>(index) / sizeof(LONG_PTR) >= wnd->extra.size())
    return 0;
  LONG_PTR old = wnd->extra[index / sizeof(LONG_PTR)];
  wnd->extra[index / sizeof(LONG_PTR)] = value;
  return old;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  return static_cast<BOOL>(
      SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0)
    return 0;
  // The buffer is cleared first, so a window that does not answer WM_GETTEXT leaves an empty
  // string.
  buffer[0] = '\0';
  return static_cast<int>(
      SendMessage(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemText(HWND hDlg, int id, LPCSTR text) {
  return SetWindowText(GetDlgItem(hDlg, id), text);
}

UINT GetDlgItemText(HWND hDlg, int id, LPSTR buffer, int size) {
  return static_cast<UINT>(GetWindowText(GetDlgItem(hDlg, id), buffer, size));
}
