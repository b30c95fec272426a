// The static and button controls: their text, the user's clicks as the
// owner hears of them, enabling, check marks, and minimising a window.
#include "library.h"
#include "resource.h"
#include "spy.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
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

// A text control of style SS_PATHELLIPSIS in a shown owner.
class PathStatic : public ::testing::Test {
protected:
  void SetUp() override {
    owner = spy::CreateOwner(spy);
    ASSERT_TRUE(spy::ShowAndWait(owner));
    field = spy::CreateControl(owner, "static", "",
                               kChild | SS_LEFT | SS_PATHELLIPSIS, 106,
                               RECT{10, 10, 400, 30});
    label = qobject_cast<QLabel *>(spy::WidgetOf(field));
    ASSERT_NE(label, nullptr);
  }

  int Advance(const std::string &text) const {
    return label->fontMetrics().horizontalAdvance(
        QString::fromUtf8(text.c_str()));
  }
  // Gives the control that width and text; returns what it shows.
  std::string Show(const std::string &text, int width) {
    MoveWindow(field, 10, 10, width, 20, TRUE);
    EXPECT_EQ(width, label->contentsRect().width());
    SetWindowText(field, text.c_str());
    return label->text().toStdString();
  }
  // The tooltip shown where the mouse rests over the control.
  std::string Tooltip() {
    QPoint pos = label->rect().center();
    QHelpEvent event(QEvent::ToolTip, pos, label->mapToGlobal(pos));
    QApplication::sendEvent(label, &event);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : "<none>";
  }

  Spy spy;
  HWND owner = nullptr;
  HWND field = nullptr;
  QLabel *label = nullptr;
};

bool StartsWith(const std::string &s, const std::string &p) {
  return s.compare(0, p.size(), p) == 0;
}
bool EndsWith(const std::string &s, const std::string &p) {
  return s.size() >= p.size() &&
         s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// A text too wide is cut before its last '/', so the file name stays whole
// and as much of the folders shows as fits; a name too wide on its own, or
// a text without '/', is cut in its middle. What shows always fits, and the
// window text stays whole.
TEST_F(PathStatic, CutsTheFoldersAndKeepsTheFileName) {
  const std::string ell = "\xE2\x80\xA6";
  const std::string doc = "/home/ann/Documents/plan v2.txt";
  const std::string longName = "/usr/bin/a-program-with-a-very-long-name";
  const std::string bare = "program-text-without-any-folder";
  const std::string utf8 = "/home/j\xC3\xBCrgen/\xC3\x9C"
                           "bersicht \xE2\x82\xAC.txt";
  struct Case {
    const char *name;
    std::string text;
    int width;
    std::string start; // what is shown begins with this
    std::string end;   // and ends with this
    bool cut;
  } cases[] = {
      {"fits exactly", doc, Advance(doc), doc, doc, false},
      {"one pixel short", doc, Advance(doc) - 1, "/home/ann/Doc",
       ell + "/plan v2.txt", true},
      {"a little of the folders", doc, Advance("/ho" + ell + "/plan v2.txt"),
       "/h", ell + "/plan v2.txt", true},
      {"only the name", doc, Advance(ell + "/plan v2.txt"),
       ell + "/plan v2.txt", ell + "/plan v2.txt", true},
      {"name too wide", longName, Advance("/a-pro" + ell + "g-name"), "/a", "e",
       true},
      {"no folder", bare, Advance(bare) / 2, "pro", "der", true},
      {"UTF-8", utf8, Advance(utf8) - 1, "/home/j",
       ell + "/\xC3\x9C"
             "bersicht \xE2\x82\xAC.txt",
       true},
      {"program with arguments", "/usr/bin/vim -R", Advance("/usr/bin/vim -R"),
       "/usr/bin/vim -R", "/usr/bin/vim -R", false},
      {"empty", "", 50, "", "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(c.width));
    std::string shown = Show(c.text, c.width);
    EXPECT_TRUE(StartsWith(shown, c.start)) << Quoted(shown);
    EXPECT_TRUE(EndsWith(shown, c.end)) << Quoted(shown);
    EXPECT_EQ(c.cut, shown != c.text) << Quoted(shown);
    EXPECT_EQ(c.cut, shown.find(ell) != std::string::npos) << Quoted(shown);
    EXPECT_LE(Advance(shown), c.width) << Quoted(shown);
    EXPECT_EQ(Quoted(c.text), Quoted(ReadText(field)));
    EXPECT_EQ(static_cast<int>(c.text.size()), GetWindowTextLength(field));
  }
}

// Too narrow even for the ellipsis: nothing that does not fit is drawn.
TEST_F(PathStatic, NarrowerThanAnEllipsis) {
  const std::string doc = "/home/ann/Documents/plan v2.txt";
  for (int width : {0, 1, 3}) {
    SCOPED_TRACE(width);
    std::string shown = Show(doc, width);
    EXPECT_TRUE(shown.empty() || Advance(shown) <= width) << Quoted(shown);
    EXPECT_EQ(Quoted(doc), Quoted(ReadText(field)));
  }
}

// The cut follows the control's width and text: a wider control or a
// shorter text shows the whole again, and the tooltip shows the whole text
// exactly while it is cut.
TEST_F(PathStatic, TooltipShowsTheWholeTextWhileItIsCut) {
  const std::string doc = "/home/ann/Documents/plan v2.txt";
  const std::string other = "/srv/shared/reports/2024/summary.ods";
  EXPECT_EQ(doc, Show(doc, Advance(doc) + 20));
  EXPECT_EQ("<none>", Tooltip());

  MoveWindow(field, 10, 10, Advance(doc) / 2, 20, TRUE);
  EXPECT_NE(doc, label->text().toStdString());
  EXPECT_EQ(doc, Tooltip());

  SetWindowText(field, other.c_str());
  EXPECT_TRUE(EndsWith(label->text().toStdString(), "/summary.ods"));
  EXPECT_EQ(other, Tooltip());

  MoveWindow(field, 10, 10, Advance(other) + 1, 20, TRUE);
  EXPECT_EQ(other, label->text().toStdString());
  QToolTip::hideText();
  ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
  EXPECT_EQ("<none>", Tooltip());

  // A plain text control is never cut.
  HWND plain = spy::CreateControl(owner, "static", doc.c_str(),
                                  kChild | SS_LEFT, 107, RECT{10, 40, 40, 60});
  EXPECT_EQ(QString::fromStdString(doc),
            qobject_cast<QLabel *>(spy::WidgetOf(plain))->text());
}

// A field given its text and width before its window is shown, as the main
// window's are, is cut to that width by the time it is on screen, and a
// text set while it is hidden again is cut when it is shown again.
TEST(PathStaticHidden, IsCutWhenFirstShown) {
  const QString ell(QChar(0x2026));
  const std::string doc = "/home/ann/Documents/plan v2.txt";
  const std::string other = "/srv/shared/reports/2024/summary.ods";
  Spy spy;
  HWND owner = spy::CreateOwner(spy);
  HWND field = spy::CreateControl(owner, "static", "",
                                  kChild | SS_LEFT | SS_PATHELLIPSIS, 106);
  auto *label = qobject_cast<QLabel *>(spy::WidgetOf(field));
  ASSERT_NE(label, nullptr);
  // Room for each file name after an ellipsis, not for either whole text.
  const QFontMetrics fm = label->fontMetrics();
  int width = std::max(fm.horizontalAdvance(ell + "/plan v2.txt"),
                       fm.horizontalAdvance(ell + "/summary.ods")) +
              4;
  MoveWindow(field, 10, 10, width, 20, FALSE);
  auto cutTo = [&](const char *name) {
    return QTest::qWaitFor([&] { return label->text().endsWith(ell + name); });
  };
  SetWindowText(field, doc.c_str());
  ASSERT_TRUE(spy::ShowAndWait(owner));
  EXPECT_TRUE(cutTo("/plan v2.txt")) << label->text().toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
            label->contentsRect().width());

  ShowWindow(owner, SW_HIDE);
  SetWindowText(field, other.c_str());
  ASSERT_TRUE(spy::ShowAndWait(owner));
  EXPECT_TRUE(cutTo("/summary.ods")) << label->text().toStdString();
  EXPECT_EQ(other, ReadText(field));
  DestroyWindow(owner);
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
