// The static and button controls: their text, the user's clicks as the
// owner hears of them, enabling, check marks, and minimising a window.
#include "library.h"
#include "resource.h"
#include "spy.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWindow>

#include <string>
#include <vector>

namespace {

using spy::Quoted;
using spy::Spy;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

std::string ReadText(HWND hwnd) {
  std::vector<char> buffer(8192, '#');
  int n = GetWindowText(hwnd, buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data(), n);
}

// Texts go in and come out byte for byte, and are shown as plain text: a
// path that looks like markup is not read as markup.
TEST(StaticControl, TextIsKeptAndShownLiterally) {
  struct Case {
    const char *name;
    std::string text;
    bool utf8;
  } cases[] = {
      {"plain", "Program:", true},
      {"markup-like", "<b>x</b>", true},
      {"entity and ampersand", "a &amp; b & c", true},
      {"UTF-8", "/home/j\xC3\xBCrgen/\xE2\x82\xAC.txt", true},
      {"not UTF-8", "/home/caf\xE9/x", false},
      {"empty", "", true},
  };
  Spy spy;
  HWND owner = spy::CreateOwner(spy);
  HWND changed = spy::CreateControl(owner, "static", "before", kChild | SS_LEFT,
                                    201, RECT{10, 50, 300, 70});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HWND created = spy::CreateControl(owner, "static", c.text.c_str(),
                                      kChild | SS_LEFT, 200);
    ASSERT_TRUE(created);
    EXPECT_TRUE(SetWindowText(changed, c.text.c_str()));
    for (HWND hwnd : {created, changed}) {
      SCOPED_TRACE(hwnd == created ? "given at creation" : "SetWindowText");
      EXPECT_EQ(Quoted(c.text), Quoted(ReadText(hwnd)));
      EXPECT_EQ(static_cast<int>(c.text.size()), GetWindowTextLength(hwnd));
      auto *label = qobject_cast<QLabel *>(spy::WidgetOf(hwnd));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(Qt::PlainText, label->textFormat());
      if (c.utf8) {
        EXPECT_EQ(QString::fromUtf8(c.text.c_str()), label->text());
      }
    }
    DestroyWindow(created);
  }
}

// A button, a check box and the owner, shown as a user sees them.
class Buttons : public ::testing::Test {
protected:
  void SetUp() override {
    owner = spy::CreateOwner(spy);
    ok = spy::CreateControl(owner, "button", "OK", kChild | BS_DEFPUSHBUTTON, 1,
                            RECT{10, 10, 110, 40});
    box = spy::CreateControl(owner, "button", "Keep &list",
                             kChild | BS_CHECKBOX, 120, RECT{10, 60, 160, 84});
    ASSERT_TRUE(ok && box);
    spy.Name(ok, "ok");
    spy.Name(box, "box");
    ASSERT_TRUE(spy::ShowAndWait(owner));
    spy.Take();
  }

  Spy spy;
  HWND owner = nullptr;
  HWND ok = nullptr;
  HWND box = nullptr;
};

TEST_F(Buttons, ClickSendsBnClickedWithIdAndSender) {
  spy::ClickButton(ok);
  EXPECT_EQ(std::vector<std::string>{"WM_COMMAND id=1 code=0 from=ok"},
            spy.Take());
  spy::ClickButton(box);
  EXPECT_EQ(std::vector<std::string>{"WM_COMMAND id=120 code=0 from=box"},
            spy.Take());
}

TEST_F(Buttons, DisabledButtonTellsNothing) {
  EnableWindow(ok, FALSE);
  EnableWindow(box, FALSE);
  spy::ClickButton(ok);
  spy::ClickButton(box);
  EXPECT_EQ(std::vector<std::string>{}, spy.Take());
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(owner, 120));

  EnableWindow(ok, TRUE);
  spy::ClickButton(ok);
  EXPECT_EQ(std::vector<std::string>{"WM_COMMAND id=1 code=0 from=ok"},
            spy.Take());
}

TEST_F(Buttons, CreatedDisabled) {
  HWND off = spy::CreateControl(owner, "button", "Off",
                                kChild | WS_DISABLED | BS_PUSHBUTTON, 7,
                                RECT{200, 10, 300, 40});
  ASSERT_TRUE(off);
  EXPECT_FALSE(IsWindowEnabled(off));
  spy::ClickButton(off);
  EXPECT_EQ(std::vector<std::string>{}, spy.Take());
  EXPECT_TRUE(EnableWindow(off, TRUE)); // it was disabled
  EXPECT_TRUE(IsWindowEnabled(off));
}

// EnableWindow answers whether the window was disabled before. A window's
// own state is its own: disabling the owner leaves a child's flag alone.
TEST_F(Buttons, EnableWindowReturnsPreviousDisabledState) {
  struct Step {
    HWND hwnd;
    BOOL enable;
    BOOL wasDisabled;
    BOOL okEnabled; // IsWindowEnabled(ok) afterwards
  } steps[] = {
      {ok, FALSE, FALSE, FALSE},   {ok, FALSE, TRUE, FALSE},
      {ok, TRUE, TRUE, TRUE},      {ok, TRUE, FALSE, TRUE},
      {owner, FALSE, FALSE, TRUE}, {ok, TRUE, FALSE, TRUE},
      {owner, TRUE, TRUE, TRUE},
  };
  int n = 0;
  for (const Step &s : steps) {
    SCOPED_TRACE("step " + std::to_string(n++) + ": EnableWindow(" +
                 (s.hwnd == ok ? "ok" : "owner") + ", " +
                 (s.enable ? "TRUE" : "FALSE") + ")");
    EXPECT_EQ(s.wasDisabled, EnableWindow(s.hwnd, s.enable));
    EXPECT_EQ(s.enable, IsWindowEnabled(s.hwnd));
    EXPECT_EQ(s.okEnabled, IsWindowEnabled(ok));
  }
}

// A plain check box only tells its owner of a click; the program sets the
// mark, and setting it tells nobody.
TEST_F(Buttons, PlainCheckBoxKeepsItsMarkOnClick) {
  struct Step {
    const char *action; // "click", "check", "uncheck"
    UINT checkedAfter;
    bool clicked;
  } steps[] = {
      {"click", BST_UNCHECKED, true},    {"check", BST_CHECKED, false},
      {"click", BST_CHECKED, true},      {"check", BST_CHECKED, false},
      {"uncheck", BST_UNCHECKED, false}, {"click", BST_UNCHECKED, true},
  };
  int n = 0;
  for (const Step &s : steps) {
    SCOPED_TRACE("step " + std::to_string(n++) + ": " + s.action);
    std::string action = s.action;
    if (action == "click")
      spy::ClickButton(box);
    else
      EXPECT_TRUE(CheckDlgButton(
          owner, 120, action == "check" ? BST_CHECKED : BST_UNCHECKED));
    EXPECT_EQ(s.checkedAfter, IsDlgButtonChecked(owner, 120));
    EXPECT_EQ(s.clicked ? std::vector<std::string>{"WM_COMMAND id=120 code=0 "
                                                   "from=box"}
                        : std::vector<std::string>{},
              spy.Take());
  }
}

TEST_F(Buttons, PushButtonHasNoCheckMark) {
  CheckDlgButton(owner, 1, BST_CHECKED);
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(owner, 1));
  EXPECT_EQ(std::vector<std::string>{}, spy.Take());
}

// Space on the focused button, as the program's message loop delivers it,
// is a click: the owner hears BN_CLICKED; a plain check box keeps its mark.
TEST_F(Buttons, SpaceOnFocusedButtonClicks) {
  for (HWND button : {ok, box}) {
    SCOPED_TRACE(spy.NameOf(button));
    SetFocus(button);
    QCoreApplication::processEvents();
    spy.Take();
    spy::TypeKeyThroughLoop(spy::WidgetOf(button), Qt::Key_Space);
    EXPECT_EQ(std::vector<std::string>{"WM_COMMAND id=" +
                                       std::to_string(GetDlgCtrlID(button)) +
                                       " code=0 from=" + spy.NameOf(button)},
              spy.Take());
  }
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(owner, 120));
}

// OK and Cancel destroy their window while the click is still being
// delivered to the button.
TEST_F(Buttons, OwnerMayDestroyItselfOnClick) {
  spy.onMessage = [](HWND hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_COMMAND)
      DestroyWindow(hwnd);
  };
  spy::ClickButton(ok);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_EQ(std::vector<std::string>{"WM_COMMAND id=1 code=0 from=ok"},
            spy.Take());
  EXPECT_FALSE(IsWindow(owner));
  EXPECT_FALSE(IsWindow(ok));
  EXPECT_FALSE(IsWindow(box));
}

TEST(TopLevelWindow, MinimizeAndRestore) {
  Spy spy;
  HWND owner = spy::CreateOwner(spy);
  HWND label = spy::CreateControl(owner, "static", "x", kChild | SS_LEFT, 200);
  ASSERT_TRUE(spy::ShowAndWait(owner));
  EXPECT_FALSE(IsIconic(owner));

  ShowWindow(owner, SW_MINIMIZE);
  QCoreApplication::processEvents();
  if (!spy::WidgetOf(owner)->windowHandle() ||
      !(spy::WidgetOf(owner)->windowHandle()->windowStates() &
        Qt::WindowMinimized))
    GTEST_SKIP() << "this Qt platform does not keep a window minimised";
  EXPECT_TRUE(IsIconic(owner));
  EXPECT_FALSE(IsIconic(label)); // only a top-level window is iconic

  ShowWindow(owner, SW_SHOWNORMAL);
  QCoreApplication::processEvents();
  EXPECT_FALSE(IsIconic(owner));
  EXPECT_TRUE(IsWindowVisible(owner));
}

} // namespace

// The bitmap button exists only once BWCC is loaded; it shows its faces
// from the program's bitmaps and tells its owner of a click like any button.
TEST(BitmapButton, NeedsTheLibraryAndClicksLikeAButton) {
  Spy spy;
  HWND owner = spy::CreateOwner(spy);
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, "borbtn", &wc)) {
    EXPECT_EQ(spy::CreateControl(owner, "borbtn", " ", kChild, 200,
                                 RECT{10, 10, 32, 36}),
              nullptr);
  }
  ASSERT_NE(LoadLibrary("bwcc.dll"), nullptr);
  EXPECT_EQ(LoadLibrary("OTHER.DLL"), nullptr);
  HWND button = spy::CreateControl(owner, "BorBtn", " ", kChild, 200,
                                   RECT{10, 10, 32, 36});
  ASSERT_NE(button, nullptr);
  spy.Name(button, "browse");
  ASSERT_TRUE(spy::ShowAndWait(owner));
  spy.Take();
  // The face at rest is the program's bitmap 1200, stretched to the button.
  QImage face = spy::WidgetOf(button)->grab().toImage();
  QImage rest = QPixmap(FindImage("bitmaps", "1200")).toImage();
  ASSERT_FALSE(rest.isNull());
  EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() / 2).name(),
            rest.pixelColor(rest.width() / 2, rest.height() / 2).name());
  spy::ClickButton(button);
  EXPECT_EQ(std::vector<std::string>{"WM_COMMAND id=200 code=0 from=browse"},
            spy.Take());
}
