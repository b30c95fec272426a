// The About box as DialogBox builds it from its template, and the ways a user
// closes it.
#include "dialog.h"
#include "gdi.h"
#include "library.h"
#include "spy.h"
#include "winutil.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A result none of the ways of closing gives: the test ends a dialog that is
// still open with it, so that a dialog that ignores the user cannot hang.
constexpr int kStillOpen = 99;

// What the dialog procedure was asked and what it answered.
std::vector<std::string> g_log;
HWND g_dialog = nullptr;
bool g_ended = false;

BOOL RecordingProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG)
    g_dialog = hDlg;
  BOOL result = OKDLGPROC(hDlg, msg, wParam, lParam);
  std::string answer = " -> " + std::to_string(result);
  switch (msg) {
  case WM_INITDIALOG:
    g_log.push_back("WM_INITDIALOG" + answer);
    break;
  case WM_CLOSE:
    g_log.push_back("WM_CLOSE" + answer);
    break;
  case WM_COMMAND:
    g_log.push_back("WM_COMMAND id=" +
                    std::to_string(UnpackCommand(wParam, lParam).id) + answer);
    g_ended = g_ended || result;
    break;
  default:
    break;
  }
  return result;
}

TEXTMETRIC SystemFont() {
  TEXTMETRIC tm{};
  HDC dc = GetDC(nullptr);
  GetTextMetrics(dc, &tm);
  ReleaseDC(nullptr, dc);
  return tm;
}

// Dialog units in pixels of the system font: a quarter of the average width
// of its letters, an eighth of its character height.
QRect Pixels(int x, int y, int cx, int cy) {
  TEXTMETRIC tm = SystemFont();
  QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  long average = std::lround(
      QFontMetrics(QApplication::font()).horizontalAdvance(letters) / 52.0);
  auto h = [&](int u) {
    return static_cast<int>(std::lround(u * average / 4.0));
  };
  auto v = [&](int u) {
    return static_cast<int>(std::lround(u * tm.tmHeight / 8.0));
  };
  return QRect(h(x), v(y), h(cx), v(cy));
}

std::string Show(const QRect &r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
         std::to_string(r.width()) + "x" + std::to_string(r.height());
}

class AboutBox : public ::testing::Test {
protected:
  void SetUp() override {
    owner = spy::CreateOwner(spy);
    ASSERT_TRUE(spy::ShowAndWait(owner));
  }

  // Opens the About box over the owner and, once it runs, hands it to
  // whileOpen; returns DialogBox's result.
  int Run(const std::function<void(HWND, QDialog *)> &whileOpen) {
    g_log.clear();
    g_dialog = nullptr;
    g_ended = false;
    QTimer::singleShot(0, [&] {
      auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      EXPECT_NE(modal, nullptr) << "no modal dialog runs";
      HWND shown = HandleFromWidget(modal);
      EXPECT_EQ(g_dialog, shown);
      HWND hDlg = g_dialog ? g_dialog : shown;
      EXPECT_FALSE(IsWindowEnabled(owner)) << "owner enabled while open";
      EXPECT_TRUE(modal && modal->isEnabled()) << "dialog disabled";
      if (modal && IsWindow(hDlg))
        whileOpen(hDlg, modal);
      if (IsWindow(hDlg) && !g_ended)
        EndDialog(hDlg, kStillOpen);
    });
    int result = DialogBox(nullptr, "AboutBox", owner,
                           MakeProcInstance(RecordingProc, nullptr));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
  }

  spy::Spy spy;
  HWND owner = nullptr;
};

TEST_F(AboutBox, TemplatesAreFoundInAnyCase) {
  struct Case {
    const char *name;
    bool found;
  } cases[] = {{"AboutBox", true}, {"aboutbox", true}, {"ABOUTBOX", true},
               {"About", false},   {"", false},        {nullptr, false}};
  for (const Case &c : cases)
    EXPECT_EQ(c.found ? &kProgramDialogs[0] : nullptr,
              FindDialogTemplate(nullptr, c.name))
        << (c.name ? c.name : "(null)");
}

// A template that cannot be loaded: no dialog, no call of the procedure, and
// the owner keeps its input.
TEST_F(AboutBox, MissingTemplateReturnsAtOnce) {
  g_log.clear();
  EXPECT_EQ(-1, DialogBox(nullptr, "NoSuchBox", owner, RecordingProc));
  EXPECT_TRUE(g_log.empty());
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(nullptr, QApplication::activeModalWidget());
}

// The nine controls in template order, in pixels of the system font; the
// texts fit their controls; the dialog's client area sits 18,18 units into
// the owner's and the focus starts on OK.
TEST_F(AboutBox, IsBuiltFromItsTemplate) {
  struct Item {
    const char *className;
    int id;
    const char *text; // nullptr: ours to choose, checked only to fit
    DWORD style;
    int x, y, cx, cy;
  } items[] = {
      {"button", 1, "OK", 0x50010001, 52, 70, 37, 13},
      {"static", -1, "", 0x50000003, 10, 6, 16, 16}, // the "pelmor" icon
      {"static", -1, "Pelmor", 0x50020001, 54, 5, 34, 8},
      {"static", -1, "Version 1.3", 0x50020000, 51, 13, 39, 8},
      {"static", -1, nullptr, 0x50020001, 16, 31, 109, 8},
      {"static", -1, nullptr, 0x50020001, 13, 45, 115, 8},
      {"static", -1, nullptr, 0x50020001, 35, 54, 72, 8},
      {"static", -1, "", 0x50000007, 9, 29, 124, 36},
      {"static", -1, "", 0x50000007, 46, 3, 50, 21},
  };
  constexpr std::size_t kIcon = 1;

  int result = Run([&](HWND hDlg, QDialog *dialog) {
    char caption[32];
    GetWindowText(hDlg, caption, sizeof caption);
    EXPECT_STREQ("About", caption);
    RECT client;
    GetClientRect(hDlg, &client);
    EXPECT_EQ(Show(Pixels(0, 0, 142, 88)),
              Show(QRect(0, 0, client.right, client.bottom)));
    RECT outer;
    GetWindowRect(hDlg, &outer);
    RECT m = NonClientMargins(0x80C80080);
    QPoint ownerClient = spy::WidgetOf(owner)->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(Show(Pixels(18, 18, 0, 0)),
              Show(QRect(outer.left + m.left - ownerClient.x(),
                         outer.top + m.top - ownerClient.y(), 0, 0)));

    const std::vector<HWND> &children = WndFromHandle(hDlg)->children;
    ASSERT_EQ(std::size(items), children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
      const Item &want = items[i];
      HWND child = children[i];
      WND *wnd = WndFromHandle(child);
      QWidget *widget = wnd->widget;
      SCOPED_TRACE("item " + std::to_string(i + 1));
      EXPECT_EQ(want.className, wnd->cls->name);
      EXPECT_EQ(want.id & 0xFFFF, GetDlgCtrlID(child) & 0xFFFF);
      EXPECT_EQ(spy::Hex(want.style), spy::Hex(wnd->style));
      QRect expected = Pixels(want.x, want.y, want.cx, want.cy);
      if (i == kIcon) {
        // An icon static takes the icon's size.
        auto *label = qobject_cast<QLabel *>(widget);
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->pixmap().isNull()) << "the icon is missing";
        expected.setSize(QSize(32, 32));
      }
      EXPECT_EQ(Show(expected), Show(widget->geometry()));
      char text[128];
      GetWindowText(child, text, sizeof text);
      if (want.text) {
        EXPECT_STREQ(want.text, text);
      }
      if (auto *label = qobject_cast<QLabel *>(widget); label && *text) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                  label->width())
            << "\"" << text << "\" does not fit";
      }
    }
    EXPECT_EQ(spy::WidgetOf(GetDlgItem(hDlg, IDOK)), dialog->focusWidget());
  });
  EXPECT_EQ(kStillOpen, result);
}

// Every way of closing ends the dialog with 0 through OK or Cancel; other
// commands leave it open. Afterwards the owner has its input back and the
// dialog window is gone.
TEST_F(AboutBox, EndsEachWayAUserClosesIt) {
  auto focusOf = [](QDialog *dialog) -> QWidget * {
    return dialog->focusWidget() ? dialog->focusWidget() : dialog;
  };
  struct Case {
    const char *name;
    std::function<void(HWND, QDialog *)> act;
    int result;
    std::vector<std::string> log;
  } cases[] = {
      {"Return",
       [&](HWND, QDialog *d) { QTest::keyClick(focusOf(d), Qt::Key_Return); },
       0,
       {"WM_INITDIALOG -> 1", "WM_COMMAND id=1 -> 1"}},
      {"Enter reaching the dialog itself",
       [](HWND, QDialog *d) {
         QTest::keyClick(d, Qt::Key_Enter, Qt::KeypadModifier);
       },
       0,
       {"WM_INITDIALOG -> 1", "WM_COMMAND id=1 -> 1"}},
      {"Escape",
       [&](HWND, QDialog *d) { QTest::keyClick(focusOf(d), Qt::Key_Escape); },
       0,
       {"WM_INITDIALOG -> 1", "WM_COMMAND id=2 -> 1"}},
      {"click on OK",
       [](HWND hDlg, QDialog *) {
         QTest::mouseClick(spy::WidgetOf(GetDlgItem(hDlg, IDOK)),
                           Qt::LeftButton);
       },
       0,
       {"WM_INITDIALOG -> 1", "WM_COMMAND id=1 -> 1"}},
      {"close of the window",
       [](HWND, QDialog *d) { d->close(); },
       0,
       {"WM_INITDIALOG -> 1", "WM_CLOSE -> 0", "WM_COMMAND id=2 -> 1"}},
      {"another command",
       [](HWND hDlg, QDialog *) { SendCommand(hDlg, 3, 0, nullptr); },
       kStillOpen,
       {"WM_INITDIALOG -> 1", "WM_COMMAND id=3 -> 0"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int result = Run(c.act);
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.log, g_log);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "owner still disabled";
    EXPECT_FALSE(IsWindow(g_dialog)) << "dialog window still there";
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
  }
}

// An owner destroyed while the dialog runs takes the dialog with it, and
// DialogBox returns instead of waiting for an EndDialog that cannot come.
TEST_F(AboutBox, EndsWithItsOwner) {
  EXPECT_EQ(-1, Run([&](HWND, QDialog *) { DestroyWindow(owner); }));
  EXPECT_FALSE(IsWindow(g_dialog));
  EXPECT_EQ(nullptr, QApplication::activeModalWidget());
}

} // namespace
