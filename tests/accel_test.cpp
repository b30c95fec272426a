// The program's accelerator table through the message loop: keys typed as a
// keyboard types them (Qt's shortcut pass first, then the key press) become
// the commands the owner hears, whichever control has the focus.
#include "accel.h"
#include "pelmor.h"
#include "spy.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using spy::Spy;

struct Key {
  std::string name;
  int qtKey;
  QString text; // what the keyboard types with it
  Qt::KeyboardModifiers mods;
};

// A letter key: lower case as typed, upper case with Shift, a control
// character with Ctrl.
Key Letter(char lower, Qt::KeyboardModifiers mods) {
  bool shift = mods & Qt::ShiftModifier;
  char shown = shift ? static_cast<char>(lower - 'a' + 'A') : lower;
  char typed =
      (mods & Qt::ControlModifier) ? static_cast<char>(lower - 'a' + 1) : shown;
  std::string name;
  if (mods & Qt::ControlModifier)
    name += "Ctrl+";
  if (mods & Qt::AltModifier)
    name += "Alt+";
  if (shift)
    name += "Shift+";
  return Key{name + shown, Qt::Key_A + (lower - 'a'),
             QString(QChar::fromLatin1(typed)), mods};
}

// The letters the main window underlines, and what each stands for.
const struct {
  char letter;
  int id;
} kLetters[] = {
    {'o', IDOK},
    {'c', IDCANCEL},
    {'d', ID_BROWSE_DOCUMENT},
    {'g', ID_BROWSE_PROGRAM},
    {'a', ID_ADD},
    {'t', ID_DELETE},
    {'p', ID_TO_TOP},
    {'m', ID_MINIMIZE},
    {'b', ID_ABOUT},
    {'h', ID_HELP},
};

std::string CommandLine(int id) {
  return "WM_COMMAND id=" + std::to_string(id) + " code=1 from=null";
}

// An owner with the kinds of control the main window has, each with an
// underlined letter of the table in its text, and a list whose entries begin
// with those letters, so that a key that also reached a control would show.
class Accelerators : public ::testing::Test {
protected:
  void SetUp() override {
    accel = LoadAccelerators(nullptr, "Pelmor");
    ASSERT_NE(accel, nullptr);
    owner = spy::CreateOwner(spy);
    list = spy::CreateListBox(owner);
    add = spy::CreateControl(owner, "button", "&Add",
                             WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, ID_ADD,
                             RECT{320, 10, 400, 40});
    box = spy::CreateControl(owner, "button", "&Minimize on use",
                             WS_CHILD | WS_VISIBLE | BS_CHECKBOX, ID_MINIMIZE,
                             RECT{320, 60, 410, 84});
    ASSERT_TRUE(list && add && box);
    spy.Name(list, "list");
    spy.Name(add, "add");
    spy.Name(box, "box");
    for (const char *text : {"okular", "gedit", "dia", "abiword", "pluma"})
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    ASSERT_TRUE(spy::ShowAndWait(owner));
    spy::WidgetOf(owner)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(spy::WidgetOf(owner)));
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); // the loop takes the keys
  }

  // What the program's loop does with each message, without waiting.
  void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateAccelerator(owner, accel, &msg))
        continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }

  // Types the key into the control and runs the loop; returns what the
  // owner heard. The key must do nothing else: the focus stays, the list
  // keeps its selection and the check box its mark.
  std::vector<std::string> TypeInto(HWND control, const Key &key) {
    // A stray key of the previous case is not to shift this one.
    spy::ListWidgetOf(list)->keyboardSearch(QString());
    SendMessage(list, LB_SETCURSEL, 0, 0);
    SetFocus(control);
    QWidget *focused = QApplication::focusWidget();
    EXPECT_EQ(focused, spy::WidgetOf(control));
    if (!focused)
      return {"no focus"};
    spy.Take();
    QTest::sendKeyEvent(QTest::Click, focused, static_cast<Qt::Key>(key.qtKey),
                        key.text, key.mods);
    Pump();
    EXPECT_EQ(GetFocus(), control) << key.name;
    EXPECT_EQ(0, SendMessage(list, LB_GETCURSEL, 0, 0)) << key.name;
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(owner, ID_MINIMIZE))
        << key.name;
    return spy.Take();
  }

  Spy spy;
  HACCEL accel = nullptr;
  HWND owner = nullptr;
  HWND list = nullptr;
  HWND add = nullptr;
  HWND box = nullptr;
};

// Alt with an underlined letter, in either case, does what the letter does;
// Delete deletes and F1 asks for help; the plain keys stay.
TEST_F(Accelerators, ConventionalKeysGiveTheirCommandWhateverHasTheFocus) {
  struct Case {
    Key key;
    int id;
  };
  std::vector<Case> cases;
  for (const auto &l : kLetters) {
    cases.push_back({Letter(l.letter, Qt::NoModifier), l.id});
    cases.push_back({Letter(l.letter, Qt::ShiftModifier), l.id});
    cases.push_back({Letter(l.letter, Qt::AltModifier), l.id});
    cases.push_back(
        {Letter(l.letter, Qt::AltModifier | Qt::ShiftModifier), l.id});
  }
  // Caps Lock types the capital without Shift.
  cases.push_back({Key{"Alt+P with Caps Lock", Qt::Key_P, QStringLiteral("P"),
                       Qt::AltModifier},
                   ID_TO_TOP});
  // X11 types DEL with the Delete key.
  cases.push_back(
      {Key{"Delete", Qt::Key_Delete, QStringLiteral("\x7f"), {}}, ID_DELETE});
  cases.push_back({Key{"F1", Qt::Key_F1, QString(), {}}, ID_HELP});
  cases.push_back(
      {Key{"Return", Qt::Key_Return, QStringLiteral("\r"), {}}, IDOK});
  cases.push_back(
      {Key{"Escape", Qt::Key_Escape, QStringLiteral("\x1b"), {}}, IDCANCEL});

  for (HWND control : {list, add, box}) {
    for (const Case &c : cases) {
      EXPECT_EQ(TypeInto(control, c.key),
                std::vector<std::string>{CommandLine(c.id)})
          << c.key.name << " typed into " << spy.NameOf(control);
    }
  }
}

// Keys with other modifiers are not the table's: Ctrl+Alt (AltGr on some
// keyboards) types characters, Alt+F4 belongs to the window manager.
TEST_F(Accelerators, OtherKeysGiveNoCommand) {
  const Key keys[] = {
      Letter('p', Qt::ControlModifier | Qt::AltModifier),
      Letter('o', Qt::ControlModifier),
      Letter('x', Qt::AltModifier),
      Letter('x', Qt::NoModifier),
      {"Shift+Delete", Qt::Key_Delete, QStringLiteral("\x7f"),
       Qt::ShiftModifier},
      {"Ctrl+Delete", Qt::Key_Delete, QStringLiteral("\x7f"),
       Qt::ControlModifier},
      {"Alt+Delete", Qt::Key_Delete, QStringLiteral("\x7f"), Qt::AltModifier},
      {"Shift+F1", Qt::Key_F1, QString(), Qt::ShiftModifier},
      {"Alt+F1", Qt::Key_F1, QString(), Qt::AltModifier},
      {"F2", Qt::Key_F2, QString(), {}},
      {"Alt+F4", Qt::Key_F4, QString(), Qt::AltModifier},
      {"Insert", Qt::Key_Insert, QString(), {}},
  };
  for (HWND control : {list, add, box}) {
    for (const Key &key : keys) {
      EXPECT_EQ(TypeInto(control, key), std::vector<std::string>{})
          << key.name << " typed into " << spy.NameOf(control);
      EXPECT_TRUE(IsWindow(owner)) << key.name;
    }
  }
}

// Alt with a letter reaches the loop as a key press with Alt held, the one
// message the accelerator takes: no character is made of it, and the
// release comes as its own message.
TEST_F(Accelerators, AltLetterComesAsOneSysKeyDown) {
  struct Case {
    Key key;
    std::vector<std::string> messages;
  } cases[] = {
      {Letter('p', Qt::AltModifier),
       {"WM_SYSKEYDOWN vk=0x50 alt", "accelerator", "WM_SYSKEYUP vk=0x50 alt"}},
      {Letter('p', Qt::AltModifier | Qt::ShiftModifier),
       {"WM_SYSKEYDOWN vk=0x50 shift alt", "accelerator",
        "WM_SYSKEYUP vk=0x50 shift alt"}},
      {Key{"Delete", Qt::Key_Delete, QStringLiteral("\x7f"), {}},
       {"WM_KEYDOWN vk=0x2E", "accelerator", "WM_KEYUP vk=0x2E"}},
      {Key{"F1", Qt::Key_F1, QString(), {}},
       {"WM_KEYDOWN vk=0x70", "accelerator", "WM_KEYUP vk=0x70"}},
      {Key{"Alt+F4", Qt::Key_F4, QString(), Qt::AltModifier},
       {"WM_SYSKEYDOWN vk=0x73 alt", "WM_SYSKEYUP vk=0x73 alt"}},
  };
  SetFocus(list);
  QWidget *focused = QApplication::focusWidget();
  ASSERT_EQ(focused, spy::WidgetOf(list));
  for (const Case &c : cases) {
    spy.Take();
    QTest::sendKeyEvent(QTest::Click, focused,
                        static_cast<Qt::Key>(c.key.qtKey), c.key.text,
                        c.key.mods);
    std::vector<std::string> seen;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      bool key = msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR;
      // The modifier keys themselves carry no virtual key here.
      if (key && LOWORD(msg.wParam) != 0) {
        static const char *const kNames[] = {
            "WM_KEYDOWN",    "WM_KEYUP",    "WM_CHAR",   "message 0x103",
            "WM_SYSKEYDOWN", "WM_SYSKEYUP", "WM_SYSCHAR"};
        std::string line = std::string(kNames[msg.message - WM_KEYDOWN]) +
                           " vk=" + spy::Hex(LOWORD(msg.wParam));
        if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR)
          line = std::string(kNames[msg.message - WM_KEYDOWN]) + " " +
                 spy::Hex(msg.wParam);
        if (msg.lParam & KEY_SHIFT)
          line += " shift";
        if (msg.lParam & KEY_CONTROL)
          line += " ctrl";
        if (msg.lParam & KEY_ALT)
          line += " alt";
        seen.push_back(line);
      }
      if (TranslateAccelerator(owner, accel, &msg)) {
        seen.push_back("accelerator");
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    EXPECT_EQ(c.messages, seen) << c.key.name;
  }
}

// A shortcut that Qt holds for the window (a widget's mnemonic, an action)
// does not take Alt with a letter from the program's loop.
TEST_F(Accelerators, QtShortcutsDoNotTakeTheKeys) {
  int fired = 0;
  auto *shortcut =
      new QShortcut(QKeySequence(Qt::ALT | Qt::Key_P), spy::WidgetOf(owner));
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, [&fired] { ++fired; });
  for (HWND control : {list, add}) {
    EXPECT_EQ(TypeInto(control, Letter('p', Qt::AltModifier)),
              std::vector<std::string>{CommandLine(ID_TO_TOP)})
        << "typed into " << spy.NameOf(control);
  }
  EXPECT_EQ(0, fired);
  delete shortcut;
}

} // namespace
