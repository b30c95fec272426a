// The message queue. Qt input for the program's windows is turned into
// posted keyboard messages here; everything else Qt delivers itself.
#include "msgloop.h"
#include "wnd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>

#include <deque>

namespace {

// Windows keeps one queue per thread; the program has one thread. Posted
// messages are retrieved before keyboard input, so the WM_CHAR that
// TranslateMessage posts for a key comes before the keys typed after it.
std::deque<MSG> &Queue() {
  static std::deque<MSG> queue;
  return queue;
}
std::deque<MSG> &InputQueue() {
  static std::deque<MSG> queue;
  return queue;
}

void PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  InputQueue().push_back(MSG{hwnd, msg, wParam, lParam});
}

struct KeyMap {
  int qtKey;
  WORD vk;
};
const KeyMap kKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},      {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Escape, 0x1B},   {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},     {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},     {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},
};

WORD VirtualKeyOf(int qtKey) {
  // Letters and digits have the same codes in both worlds.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) ||
      (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return static_cast<WORD>(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
    return static_cast<WORD>(0x70 + (qtKey - Qt::Key_F1));
  for (const KeyMap &k : kKeys)
    if (k.qtKey == qtKey)
      return k.vk;
  return 0;
}

// Set while the layer hands a key back to a widget, so that it is not
// queued a second time.
bool g_deliveringKey = false;

// Takes key presses meant for the program's windows off Qt's path and
// queues them as messages. Modal dialogs run their own loop and keep their
// keys.
class KeyboardFilter : public QObject {
protected:
  bool eventFilter(QObject *obj, QEvent *event) override {
    bool press = event->type() == QEvent::KeyPress;
    bool override = event->type() == QEvent::ShortcutOverride;
    if ((!press && !override && event->type() != QEvent::KeyRelease) ||
        g_deliveringKey || QApplication::activeModalWidget() ||
        !obj->isWidgetType())
      return false;
    HWND hwnd = WindowOfWidget(static_cast<QWidget *>(obj));
    if (!hwnd)
      return false;
    // Every key goes to the message queue, Alt with a letter included: Qt
    // offers a key to its shortcuts (a button's '&' mnemonic, say) before
    // the focused widget sees it, unless the widget claims it here. A key
    // the window manager keeps for itself, such as Alt+F4, never gets this
    // far.
    if (override) {
      event->accept();
      return true;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    LPARAM lParam = 0;
    QString text = key->text();
    if (!text.isEmpty())
      lParam = static_cast<LPARAM>(text.toUcs4().value(0)) & KEY_CHARMASK;
    Qt::KeyboardModifiers mods = key->modifiers();
    if (mods & Qt::ShiftModifier)
      lParam |= KEY_SHIFT;
    if (mods & Qt::ControlModifier)
      lParam |= KEY_CONTROL;
    if (mods & Qt::AltModifier)
      lParam |= KEY_ALT;
    WPARAM wParam =
        VirtualKeyOf(key->key()) |
        (static_cast<WPARAM>(static_cast<unsigned>(key->key())) << 32);
    bool alt = mods & Qt::AltModifier;
    UINT msg = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN)
                     : (alt ? WM_SYSKEYUP : WM_KEYUP);
    PostInput(hwnd, msg, wParam, lParam);
    return true;
  }
};

void InstallKeyboardFilter() {
  static KeyboardFilter *filter = nullptr;
  if (!filter && qApp) {
    filter = new KeyboardFilter;
    qApp->installEventFilter(filter);
  }
}

bool TakeMessage(MSG *msg, bool remove) {
  auto &queue = Queue().empty() ? InputQueue() : Queue();
  if (queue.empty())
    return false;
  *msg = queue.front();
  if (remove)
    queue.pop_front();
  return true;
}

// Windows that were destroyed leave widgets to free once no signal of theirs
// is on the stack: here, between two messages.
void FreeDestroyedWidgets() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Hands a queued key back to the control it was typed into (DefWindowProc).
// A key press goes on without its text: the character is the WM_CHAR's that
// TranslateMessage makes of it, which an accelerator may take first. A
// WM_CHAR that reaches the control goes on as a press that only types.
void DeliverKeyToWidget(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WND *wnd = WndFromHandle(hwnd);
  if (!wnd || !wnd->widget)
    return;
  Qt::KeyboardModifiers mods;
  if (lParam & KEY_SHIFT)
    mods |= Qt::ShiftModifier;
  if (lParam & KEY_CONTROL)
    mods |= Qt::ControlModifier;
  if (lParam & KEY_ALT)
    mods |= Qt::AltModifier;
  bool character = msg == WM_CHAR || msg == WM_SYSCHAR;
  char32_t ch = character ? static_cast<char32_t>(wParam & KEY_CHARMASK) : 0;
  QString text = ch ? QString::fromUcs4(&ch, 1) : QString();
  int key = character ? 0 : static_cast<int>(wParam >> 32);
  bool press = character || msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
  QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, mods,
                  text);
  g_deliveringKey = true;
  QCoreApplication::sendEvent(wnd->widget, &event);
  g_deliveringKey = false;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !IsWindow(hwnd))
    return FALSE;
  Queue().push_back(MSG{hwnd, msg, wParam, lParam});
  if (auto *dispatcher = QAbstractEventDispatcher::instance())
    dispatcher->wakeUp();
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  Queue().push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
  if (auto *dispatcher = QAbstractEventDispatcher::instance())
    dispatcher->wakeUp();
}

BOOL GetMessage(MSG *msg, HWND, UINT, UINT) {
  if (!qApp)
    return -1;
  InstallKeyboardFilter();
  FreeDestroyedWidgets();
  while (!TakeMessage(msg, true)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents |
                                    QEventLoop::WaitForMoreEvents);
    FreeDestroyedWidgets();
  }
  return msg->message != WM_QUIT;
}

BOOL PeekMessage(MSG *msg, HWND, UINT, UINT, UINT remove) {
  if (!qApp)
    return FALSE;
  InstallKeyboardFilter();
  if (Queue().empty() && InputQueue().empty()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    FreeDestroyedWidgets();
  }
  return TakeMessage(msg, remove & PM_REMOVE);
}

BOOL TranslateMessage(const MSG *msg) {
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
    return FALSE;
  WPARAM ch = static_cast<WPARAM>(msg->lParam & KEY_CHARMASK);
  if (!ch)
    return FALSE;
  return PostMessage(msg->hwnd,
                     msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch,
                     msg->lParam & ~KEY_CHARMASK);
}

LRESULT DispatchMessage(const MSG *msg) {
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
