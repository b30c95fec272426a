// Pelmor's real main window in this process, on real widgets: start-up
// state and layout, the accelerator keys through the message loop, command
// dispatch, control colours, dropped files and the drawing of the program
// list.
#include "pelmor.h"
#include "winclass.h"

#include "emptydesktop.h"
#include "extracticon_internal.h"
#include "gdiobj.h"
#include "iconobj.h"
#include "scratchdesktop.h"
#include "spy.h"
#include "testenv.h"

#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What WinMain sets up before it constructs the window, once per process:
// the class can be registered only once, and a failed registration ends the
// process. WinMain's end undoes it when the test program ends.
bool started = false;
HINSTANCE hBwcc = nullptr;

void StartUp() {
  if (started)
    return;
  started = true;
  static int instance;
  Main::hInstance = reinterpret_cast<HINSTANCE>(&instance);
  Main::nCmdShow = SW_SHOWNORMAL;
  // Numbers in profile files are written in the C notation, as the
  // program's entry point arranges.
  std::setlocale(LC_NUMERIC, "C");
  hBwcc = LoadLibrary("BWCC.DLL");
  hbrBack = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  MainWindow::Register();
}

// What WinMain does after its loop, once every window is gone and while Qt
// still runs: the class goes with its icon, the brush and the library too.
class WinMainEnd : public ::testing::Environment {
public:
  void TearDown() override {
    if (!started)
      return;
    started = false;
    if (hBwcc)
      FreeLibrary(hBwcc);
    hBwcc = nullptr;
    DeleteObject(hbrBack);
    hbrBack = nullptr;
    WNDCLASS wc;
    if (GetClassInfo(Main::hInstance, MainWindow::szClassName, &wc) &&
        UnregisterClass(MainWindow::szClassName, Main::hInstance))
      DestroyIcon(wc.hIcon);
  }
};
::testing::Environment *const kWinMainEnd =
    ::testing::AddGlobalTestEnvironment(new WinMainEnd);

QWidget *W(HWND hwnd) { return spy::WidgetOf(hwnd); }

std::string Str(const QRect &r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
         std::to_string(r.width()) + "x" + std::to_string(r.height());
}

std::string Str(const QColor &c) { return c.name().toStdString(); }

std::string Join(const std::vector<std::string> &v) {
  std::string s = "{";
  for (size_t i = 0; i < v.size(); i++)
    s += (i ? ", " : "") + spy::Quoted(v[i]);
  return s + "}";
}

void WriteProfileFile(const std::string &text) {
  fs::create_directories(ConfigDir());
  WriteWholeFile(ConfigDir() + "/pelmor.ini", text);
}

std::string ProfileValue(const char *section, const char *key) {
  char buf[4096];
  GetPrivateProfileString(section, key, "<none>", buf, sizeof buf,
                          "pelmor.ini");
  return buf;
}

TEXTMETRIC FontOf(HWND hwnd) {
  TEXTMETRIC tm{};
  HDC dc = GetDC(hwnd);
  GetTextMetrics(dc, &tm);
  ReleaseDC(hwnd, dc);
  return tm;
}

// What Main::MessageLoop does with each message, without waiting for more:
// accelerator keys become commands for target.
void Pump(HWND target) {
  HACCEL accel = LoadAccelerators(Main::hInstance, "Pelmor");
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (TranslateAccelerator(target, accel, &msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

// Acts on the next modal dialog from inside the dialog's own loop. A dialog
// the action did not close is closed after a while the hard way, and
// forced() says so, so that a dialog that ignores the user cannot hang the
// test.
class OnModal {
public:
  explicit OnModal(std::function<void(QWidget *)> action)
      : action_(std::move(action)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  bool seen() const { return seen_; }
  bool forced() const { return forced_; }
  const std::string &title() const { return title_; }

private:
  void Tick() {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
      return;
    if (!seen_) {
      seen_ = true;
      title_ = modal->windowTitle().toStdString();
      action_(modal);
      return;
    }
    if (++stale_ < 300)
      return;
    forced_ = true;
    stale_ = 0;
    if (auto *dialog = qobject_cast<QDialog *>(modal))
      dialog->reject();
    else
      modal->close();
  }

  std::function<void(QWidget *)> action_;
  QTimer timer_;
  bool seen_ = false;
  bool forced_ = false;
  int stale_ = 0;
  std::string title_;
};

class MainWnd : public ::testing::Test {
protected:
  void SetUp() override {
    StartUp();
    Main::nCmdShow = SW_SHOWNORMAL;
  }
  void TearDown() override { Close(); }

  // Constructs the window as WinMain does, with doc as the start document,
  // and makes it the active window so that it takes keyboard input.
  void Open(const std::string &doc, int nCmdShow = SW_SHOWNORMAL) {
    Close();
    Main::nCmdShow = nCmdShow;
    ASSERT_LT(doc.size(), sizeof CmdLineFile);
    std::strcpy(CmdLineFile, doc.c_str());
    window_ = std::make_unique<MainWindow>();
    main = window_->GetHandle();
    ASSERT_TRUE(IsWindow(main));
    list = GetDlgItem(main, ID_PROGRAM_LIST);
    ASSERT_TRUE(list);
    if (nCmdShow == SW_SHOWNORMAL) {
      W(main)->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(W(main)));
    }
    // The loop takes the keyboard from its first look at the queue on.
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }

  // Destroys the window, then the object, as WinMain's end does.
  void Close() {
    if (main && IsWindow(main))
      DestroyWindow(main);
    window_.reset();
    main = list = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // WM_DESTROY posted WM_QUIT; a later window starts with a clean queue.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; i++) {
      std::vector<char> buf(SendMessage(list, LB_GETTEXTLEN, i, 0) + 1);
      SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf.data()));
      out.emplace_back(buf.data());
    }
    return out;
  }
  int Selection() const {
    return static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  }
  std::string Field(int id) const {
    char buf[PATH_MAX];
    GetDlgItemText(main, id, buf, sizeof buf);
    return buf;
  }
  bool Enabled(int id) const { return IsWindowEnabled(GetDlgItem(main, id)); }
  QListWidget *ListWidget() const { return spy::ListWidgetOf(list); }
  std::string FocusName() const {
    HWND f = GetFocus();
    if (!f)
      return "nothing";
    return "control " + std::to_string(GetDlgCtrlID(f) & 0xFFFF) +
           (f == main ? " (the main window)" : "");
  }

  // The focus once pending window-system events (activation) have arrived.
  // A window left inactive by a closed dialog is activated again afterwards,
  // as a window manager would, so that one fault does not spill into later
  // cases.
  void ExpectFocusOnList(const std::string &after) {
    QCoreApplication::processEvents();
    EXPECT_EQ(GetFocus(), list) << after << ": focus on " << FocusName();
    if (QApplication::activeWindow() != W(main) && IsWindowVisible(main)) {
      // A widget whose window counts as active through a dialog it owns
      // does not ask again: ask the platform itself.
      W(main)->windowHandle()->requestActivate();
      (void)QTest::qWaitFor(
          [&] { return QApplication::activeWindow() == W(main); });
    }
  }

  // A document with an extension of its own and the profile section that
  // lists programs for it.
  std::string MakeDocument(const std::vector<std::string> &programs,
                           const std::string &name = "plan.txt") {
    std::string doc = docs / name;
    WriteWholeFile(doc, "some text\n");
    std::string ext = name.substr(name.rfind('.'));
    std::string section = "[" + ext + "]\n";
    for (size_t i = 0; i < programs.size(); i++)
      section += "Prog" + std::to_string(i) + "=" + programs[i] + "\n";
    WriteProfileFile(section);
    return doc;
  }

  TempDir docs{"pelmor-mainwnd"};
  HWND main = nullptr;
  HWND list = nullptr;

private:
  std::unique_ptr<MainWindow> window_;
};

// ---------------------------------------------------------------------------
// Start-up

TEST_F(MainWnd, StartsWithTheDocumentsListAndRecordsTheFont) {
  std::string doc = MakeDocument({"/usr/bin/one", "/usr/bin/two", "/opt/3"});
  Open(doc);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"/usr/bin/one", "/usr/bin/two",
                                                 "/opt/3"}));
  EXPECT_EQ(Selection(), 0);
  EXPECT_EQ(Field(ID_PROGRAM), "/usr/bin/one");
  EXPECT_EQ(Field(ID_DOCUMENT), doc);
  for (int id : {IDOK, ID_ADD, ID_DELETE, ID_TO_TOP})
    EXPECT_TRUE(Enabled(id)) << "control " << id;
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(GetFocus(), list) << "focus on " << FocusName();

  TEXTMETRIC tm = FontOf(main);
  char units[64];
  std::snprintf(units, sizeof units, "%lf,%lf", tm.tmHeight / 8.0,
                tm.tmAveCharWidth / 4.0);
  EXPECT_EQ(ReadWholeFile(ConfigDir() + "/debug.txt"),
            "[Pelmor]\ntmHeight=" + std::to_string(tm.tmHeight) +
                "\ntmAveCharWidth=" + std::to_string(tm.tmAveCharWidth) +
                "\ndHc,dWc=" + units + "\n");
}

// The metrics are written only when the file does not hold them already: a
// start that changes nothing does not wait for a write to reach the disk.
TEST_F(MainWnd, FontMetricsAreRewrittenOnlyWhenTheyChange) {
  const std::string debug = ConfigDir() + "/debug.txt";
  Open("");
  const std::string recorded = ReadWholeFile(debug);
  ASSERT_NE(recorded.find("tmHeight="), std::string::npos) << recorded;
  const auto inode = [&] {
    struct stat st {};
    stat(debug.c_str(), &st);
    return st.st_ino;
  };
  const ino_t first = inode();
  Open("");
  EXPECT_EQ(inode(), first) << "the file was written again";
  EXPECT_EQ(ReadWholeFile(debug), recorded);
  WriteWholeFile(debug, "[Pelmor]\ntmHeight=1\nother=kept\n");
  Open("");
  EXPECT_NE(ReadWholeFile(debug).find("other=kept"), std::string::npos);
  char value[64];
  GetPrivateProfileString("Pelmor", "tmHeight", "", value, sizeof value,
                          "debug.txt");
  EXPECT_EQ(value, std::to_string(FontOf(main).tmHeight));
}

TEST_F(MainWnd, StartsEmptyWithoutADocument) {
  WriteProfileFile("[.txt]\nProg0=/usr/bin/one\n");
  Open("");
  EXPECT_EQ(Entries(), std::vector<std::string>{});
  EXPECT_EQ(Selection(), -1);
  EXPECT_EQ(Field(ID_PROGRAM), "");
  EXPECT_EQ(Field(ID_DOCUMENT), "");
  for (int id : {IDOK, ID_ADD, ID_DELETE, ID_TO_TOP})
    EXPECT_FALSE(Enabled(id)) << "control " << id;
  EXPECT_EQ(GetFocus(), list) << "focus on " << FocusName();
}

// The sixteen controls in creation order, in units of the system font; each
// coordinate becomes pixels by itself, truncated.
struct ControlRow {
  const char *cls;
  const char *text;
  DWORD style;
  int id;
  int x, y, cx, cy;
};
const ControlRow kControls[] = {
    {"static", "", 0x50000005, 0xFFFF, 8, 7, 224, 25},
    {"borbtn", " ", 0x50000000, ID_BROWSE_DOCUMENT, 13, 13, 13, 13},
    {"static", nullptr, 0x50008000, ID_DOCUMENT, 32, 16, 196, 8},
    {"static", "", 0x50000005, 0xFFFF, 8, 37, 224, 25},
    {"borbtn", " ", 0x50000000, ID_BROWSE_PROGRAM, 13, 43, 13, 13},
    {"static", nullptr, 0x50008000, ID_PROGRAM, 32, 46, 196, 8},
    {"static", nullptr, 0x50000003, ID_APP_ICON, 192, 77, 14, 14},
    {"button", "&Add", 0x50000020, ID_ADD, 10, 69, 41, 13},
    {"button", "Dele&te", 0x50000020, ID_DELETE, 64, 69, 41, 13},
    {"button", "To To&p", 0x50000020, ID_TO_TOP, 118, 69, 41, 13},
    {"button", "&Minimize", 0x50000002, ID_MINIMIZE, 177, 97, 51, 14},
    {"button", "&OK", 0x50000021, IDOK, 177, 116, 51, 14},
    {"button", "A&bout...", 0x50000020, ID_ABOUT, 177, 136, 51, 14},
    {"button", "&Cancel", 0x50000020, IDCANCEL, 177, 156, 51, 14},
    {"button", "&Help", 0x50000020, ID_HELP, 177, 185, 51, 14},
    {"LISTBOX", "", 0x50A00051, ID_PROGRAM_LIST, 9, 88, 152, 119},
};

TEST_F(MainWnd, ControlsAndWindowFollowTheLayout) {
  Open("");
  TEXTMETRIC tm = FontOf(main);
  auto h = [&](int k) { return k * tm.tmAveCharWidth / 4; };
  auto v = [&](int k) { return k * tm.tmHeight / 8; };

  RECT wr;
  ASSERT_TRUE(GetWindowRect(main, &wr));
  int cx = wr.right - wr.left, cy = wr.bottom - wr.top;
  EXPECT_EQ(cx, h(239));
  EXPECT_EQ(cy, GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYCAPTION) +
                    2 * GetSystemMetrics(SM_CYBORDER) + v(210));
  // Centred on the screen, with integer halves.
  EXPECT_EQ(wr.left, GetSystemMetrics(SM_CXSCREEN) / 2 - cx / 2);
  EXPECT_EQ(wr.top, GetSystemMetrics(SM_CYSCREEN) / 2 - cy / 2);

  const std::vector<HWND> &kids = WndFromHandle(main)->children;
  ASSERT_EQ(kids.size(), std::size(kControls));
  for (size_t i = 0; i < kids.size(); i++) {
    const ControlRow &c = kControls[i];
    SCOPED_TRACE("row " + std::to_string(i + 1) + ", control " +
                 std::to_string(c.id));
    EXPECT_EQ(GetDlgCtrlID(kids[i]) & 0xFFFF, c.id);
    EXPECT_EQ(WndFromHandle(kids[i])->cls->name, c.cls);
    EXPECT_EQ(spy::Hex(WndFromHandle(kids[i])->style), spy::Hex(c.style));
    if (c.text) {
      char text[64];
      GetWindowText(kids[i], text, sizeof text);
      EXPECT_STREQ(text, c.text);
    }
    QRect got = W(kids[i])->geometry();
    // An icon static takes its icon's size.
    QSize size = c.id == ID_APP_ICON ? got.size() : QSize(h(c.cx), v(c.cy));
    EXPECT_EQ(Str(got), Str(QRect(QPoint(h(c.x), v(c.y)), size)));
  }
}

TEST_F(MainWnd, MinimizeBoxStartsCheckedForMinimisedShowStates) {
  const struct {
    int nCmdShow;
    UINT checked;
  } cases[] = {{SW_SHOWNORMAL, 0},    {SW_SHOWMINIMIZED, 1},
               {SW_SHOWMAXIMIZED, 0}, {SW_SHOW, 0},
               {SW_MINIMIZE, 1},      {SW_SHOWMINNOACTIVE, 1}};
  for (const auto &c : cases) {
    Open("", c.nCmdShow);
    EXPECT_EQ(IsDlgButtonChecked(main, ID_MINIMIZE), c.checked)
        << "nCmdShow " << c.nCmdShow;
    bool minimised = c.checked != 0;
    EXPECT_EQ(bool(IsIconic(main)), minimised) << "nCmdShow " << c.nCmdShow;
  }
}

// The window takes the focus when it is activated again, and hands it to
// the list, whichever control had it before.
TEST_F(MainWnd, ActivationPutsTheFocusInTheList) {
  Open(MakeDocument({"/a/one"}));
  spy::Spy recorder;
  HWND other = spy::CreateOwner(recorder, "Other");
  ASSERT_TRUE(spy::ShowAndWait(other));
  for (int id : {IDCANCEL, ID_MINIMIZE}) {
    W(main)->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == W(main); }));
    SetFocus(GetDlgItem(main, id));
    ASSERT_EQ(GetFocus(), GetDlgItem(main, id));
    W(other)->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == W(other); }));
    W(main)->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == W(main); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(GetFocus(), list)
        << "focus was on control " << id << ", now on " << FocusName();
  }
}

// ---------------------------------------------------------------------------
// Accelerators

struct Key {
  const char *name;
  int qtKey;
  QString text; // what the keyboard types with it
  Qt::KeyboardModifiers mods;
};

Key Char(char c) {
  bool upper = c >= 'A' && c <= 'Z';
  return Key{nullptr, Qt::Key_A + (upper ? c - 'A' : c - 'a'),
             QString(QChar::fromLatin1(c)),
             upper ? Qt::ShiftModifier : Qt::NoModifier};
}

std::string NameOf(const Key &k) {
  if (k.name)
    return k.name;
  return std::string(k.mods & Qt::ShiftModifier ? "Shift+" : "") +
         k.text.toStdString();
}

// Types the key as a user does: modifiers down, the key, modifiers up.
void Type(QWidget *widget, const Key &k) {
  QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(k.qtKey),
                      k.text, k.mods);
}

const struct {
  char key;
  int id;
} kAccelerators[] = {
    {'d', ID_BROWSE_DOCUMENT},
    {'D', ID_BROWSE_DOCUMENT},
    {'g', ID_BROWSE_PROGRAM},
    {'G', ID_BROWSE_PROGRAM},
    {'a', ID_ADD},
    {'A', ID_ADD},
    {'t', ID_DELETE},
    {'T', ID_DELETE},
    {'p', ID_TO_TOP},
    {'P', ID_TO_TOP},
    {'\r', IDOK},
    {'o', IDOK},
    {'O', IDOK},
    {'b', ID_ABOUT},
    {'B', ID_ABOUT},
    {'\x1b', IDCANCEL},
    {'c', IDCANCEL},
    {'C', IDCANCEL},
    {'h', ID_HELP},
    {'H', ID_HELP},
    {'m', ID_MINIMIZE},
    {'M', ID_MINIMIZE},
};

Key KeyOf(char c) {
  if (c == '\r')
    return Key{"Return", Qt::Key_Return, QStringLiteral("\r"), {}};
  if (c == '\x1b')
    return Key{"Escape", Qt::Key_Escape, QStringLiteral("\x1b"), {}};
  return Char(c);
}

class MainWndKeys : public MainWnd {
protected:
  // The list's entries begin with letters of the table, so that a key that
  // also reached the list would move its selection.
  void SetUp() override {
    MainWnd::SetUp();
    Open(MakeDocument({"okular", "gedit", "dia", "abiword", "pluma", "mc"}));
    spyWindow = spy::CreateOwner(recorder, "Spy");
    ASSERT_TRUE(spyWindow);
  }

  // Types the key into the control and runs the loop with the accelerators
  // going to the spy. Returns the lines the spy wrote down, and checks that
  // the key did nothing else: the focus stays, the list keeps its selection.
  std::vector<std::string> TypeInto(HWND control, const Key &key) {
    SetFocus(control);
    EXPECT_EQ(GetFocus(), control) << "focus on " << FocusName();
    QWidget *focused = QApplication::focusWidget();
    EXPECT_TRUE(focused);
    if (!focused)
      return {"no focus"};
    recorder.Take();
    Type(focused, key);
    Pump(spyWindow);
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(GetFocus(), control)
        << NameOf(key) << ": focus on " << FocusName();
    EXPECT_EQ(Selection(), 0)
        << NameOf(key) << " typed into control " << GetDlgCtrlID(control);
    EXPECT_EQ(Field(ID_PROGRAM), "okular") << NameOf(key);
    // Put back what a stray key changed, so one fault shows once.
    ListWidget()->keyboardSearch(QString());
    SendMessage(list, LB_SETCURSEL, 0, 0);
    SelChange(main);
    return recorder.Take();
  }

  std::vector<HWND> Targets() const {
    return {list, GetDlgItem(main, IDCANCEL), GetDlgItem(main, ID_MINIMIZE)};
  }

  spy::Spy recorder;
  HWND spyWindow = nullptr;
};

std::string CommandLine(int id) {
  return "WM_COMMAND id=" + std::to_string(id) + " code=1 from=null";
}

TEST_F(MainWndKeys, EveryTableKeyGivesItsCommandWhateverHasTheFocus) {
  for (HWND target : Targets()) {
    for (const auto &a : kAccelerators) {
      Key key = KeyOf(a.key);
      std::vector<std::string> expected{CommandLine(a.id)};
      std::vector<std::string> got = TypeInto(target, key);
      EXPECT_EQ(got, expected)
          << NameOf(key) << " typed into control " << GetDlgCtrlID(target);
    }
  }
}

TEST_F(MainWndKeys, KeysWithModifiersOrOutsideTheTableGiveNoCommand) {
  const Key keys[] = {
      // The keyboard types Ctrl+A as the control character 1.
      {"Ctrl+a", Qt::Key_A, QString(QChar(1)), Qt::ControlModifier},
      // Alt with an underlined letter is a command; with another letter not.
      {"Alt+x", Qt::Key_X, QStringLiteral("x"), Qt::AltModifier},
      {"Shift+Return", Qt::Key_Return, QStringLiteral("\r"), Qt::ShiftModifier},
      {"Ctrl+Return", Qt::Key_Return, QStringLiteral("\r"),
       Qt::ControlModifier},
      {"F2", Qt::Key_F2, QString(), {}},
      {"x", Qt::Key_X, QStringLiteral("x"), {}},
  };
  for (HWND target : Targets()) {
    for (const Key &key : keys) {
      std::vector<std::string> got = TypeInto(target, key);
      EXPECT_EQ(got, std::vector<std::string>{})
          << NameOf(key) << " typed into control " << GetDlgCtrlID(target);
    }
  }
}

// The real handlers behind the keys: the same loop body with the main
// window as the accelerators' target.
TEST_F(MainWnd, LoopRoutesKeysToTheRealHandlers) {
  Open(MakeDocument({"/a/one", "/b/two", "/c/three"}));
  QWidget *listWidget = ListWidget();
  ASSERT_EQ(QApplication::focusWidget(), listWidget);

  ASSERT_EQ(IsDlgButtonChecked(main, ID_MINIMIZE), 0u);
  QTest::keyClick(listWidget, 'm');
  Pump(main);
  EXPECT_EQ(IsDlgButtonChecked(main, ID_MINIMIZE), 1u) << "after m";
  SetFocus(GetDlgItem(main, ID_MINIMIZE));
  QTest::keyClick(QApplication::focusWidget(), 'M', Qt::ShiftModifier);
  Pump(main);
  EXPECT_EQ(IsDlgButtonChecked(main, ID_MINIMIZE), 0u) << "after M";
  EXPECT_EQ(GetFocus(), list) << "focus on " << FocusName();

  // An arrow is no accelerator: it reaches the list, which tells its owner.
  QTest::keyClick(listWidget, Qt::Key_Down);
  Pump(main);
  EXPECT_EQ(Selection(), 1);
  EXPECT_EQ(Field(ID_PROGRAM), "/b/two");
  EXPECT_TRUE(Enabled(ID_DELETE));
}

// Keys typed faster than the loop runs are handled in the order typed: a
// command key's character comes before the keys typed after it.
// The main window has no dialog-style keyboard navigation: Tab and
// Shift+Tab leave the focus on the list.
TEST_F(MainWnd, TabDoesNotMoveTheFocus) {
  Open(MakeDocument({"/a/one", "/b/two"}));
  for (Qt::KeyboardModifiers mods :
       {Qt::KeyboardModifiers(Qt::NoModifier),
        Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
    QTest::keyClick(QApplication::focusWidget(),
                    mods ? Qt::Key_Backtab : Qt::Key_Tab, mods);
    Pump(main);
    EXPECT_EQ(GetFocus(), list) << "focus on " << FocusName();
  }
}

TEST_F(MainWnd, MessageLoopHandlesQueuedKeysInTypingOrderAndEndsWithZero) {
  Open(MakeDocument({"/a/one", "/b/two", "/c/three"}));
  QWidget *listWidget = ListWidget();
  ASSERT_EQ(QApplication::focusWidget(), listWidget);
  // Down selects the second entry, p moves it to the top (and writes the
  // profile), Escape closes the window and ends the loop.
  QTest::keyClick(listWidget, Qt::Key_Down);
  QTest::keyClick(listWidget, 'p');
  QTest::keyClick(listWidget, Qt::Key_Escape);

  // A loop that never ends fails instead of hanging.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { PostQuitMessage(99); });
  guard.start(20000);
  int result = Main::MessageLoop(main);
  guard.stop();

  EXPECT_EQ(result, 0);
  EXPECT_FALSE(IsWindow(main));
  std::vector<std::string> written{ProfileValue(".txt", "Prog0"),
                                   ProfileValue(".txt", "Prog1"),
                                   ProfileValue(".txt", "Prog2")};
  std::vector<std::string> expected{"/b/two", "/a/one", "/c/three"};
  EXPECT_EQ(written, expected) << "the profile's list after Down, p, Escape";
}

// ---------------------------------------------------------------------------
// About

TEST_F(MainWnd, AboutBoxOpensFromBothKeysAndEveryWayOfClosingIt) {
  Open(MakeDocument({"/a/one"}));
  const struct {
    const char *how;
    std::function<void(QWidget *)> close;
  } closers[] = {
      {"Return",
       [](QWidget *dlg) {
         QWidget *f = dlg->focusWidget() ? dlg->focusWidget() : dlg;
         QTest::keyClick(f, Qt::Key_Return);
       }},
      {"Escape",
       [](QWidget *dlg) {
         QWidget *f = dlg->focusWidget() ? dlg->focusWidget() : dlg;
         QTest::keyClick(f, Qt::Key_Escape);
       }},
      {"OK button",
       [](QWidget *dlg) {
         for (QPushButton *b : dlg->findChildren<QPushButton *>())
           if (b->text() == "OK")
             QTest::mouseClick(b, Qt::LeftButton);
       }},
      {"window close", [](QWidget *dlg) { dlg->close(); }},
  };
  for (char key : {'b', 'B'}) {
    for (const auto &c : closers) {
      SCOPED_TRACE(std::string("key ") + key + ", closed by " + c.how);
      SetFocus(GetDlgItem(main, IDCANCEL));
      bool ownerEnabled = true;
      OnModal onModal([&](QWidget *dlg) {
        ownerEnabled = IsWindowEnabled(main);
        c.close(dlg);
      });
      QTest::keyClick(W(GetDlgItem(main, IDCANCEL)), key,
                      key == 'B' ? Qt::ShiftModifier : Qt::NoModifier);
      Pump(main);
      EXPECT_TRUE(onModal.seen()) << "no dialog opened";
      EXPECT_EQ(onModal.title(), "About");
      EXPECT_FALSE(onModal.forced()) << "the dialog stayed open";
      EXPECT_FALSE(ownerEnabled) << "main window enabled under the dialog";
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      EXPECT_TRUE(IsWindowEnabled(main));
      ExpectFocusOnList("after the About box");
    }
  }
}

// ---------------------------------------------------------------------------
// Command dispatch

// Where the help viewer is looked for: beside the program, then in the build
// tree's viewer folder, then along $PATH.
std::string ViewerBesideProgram() {
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0)
    return "";
  exe[n] = '\0';
  std::string dir(exe);
  dir = dir.substr(0, dir.rfind('/'));
  for (const char *rel : {"/pelmor-help", "/../helpviewer/pelmor-help"})
    if (fs::is_regular_file(dir + rel))
      return dir + rel;
  return "";
}

// The processes whose environment holds marker, with their arguments.
std::map<pid_t, std::vector<std::string>>
ProcessesMarked(const std::string &marker) {
  std::map<pid_t, std::vector<std::string>> found;
  std::error_code ec;
  for (const auto &entry : fs::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::string env = '\0' + ReadWholeFile(entry.path() / "environ");
    if (env.find('\0' + marker + '\0') == std::string::npos)
      continue;
    std::string cmd = ReadWholeFile(entry.path() / "cmdline");
    std::vector<std::string> args;
    for (size_t at = 0; at < cmd.size();) {
      size_t end = cmd.find('\0', at);
      if (end == std::string::npos)
        end = cmd.size();
      args.push_back(cmd.substr(at, end - at));
      at = end + 1;
    }
    found[static_cast<pid_t>(std::stol(name))] = args;
  }
  return found;
}

// Help starts the viewer as a process of its own. The test makes it
// harmless: a recording stand-in found along $PATH, or, when the real viewer
// sits beside the test program and is found first, that viewer, found by a
// mark in its environment and ended by its process id.
void ExpectHelpViewerStarted(const std::function<void()> &command,
                             const TempDir &scratch) {
  std::string real = ViewerBesideProgram();
  std::string record = scratch / "help-args";
  std::string bin = scratch / "bin";
  fs::create_directories(bin);
  WriteWholeFile(bin + "/pelmor-help",
                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record +
                     ".tmp\"\n"
                     "mv \"" +
                     record + ".tmp\" \"" + record + "\"\n");
  fs::permissions(bin + "/pelmor-help", fs::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  std::string marker = "PELMOR_TEST_HELP_MARK=" + std::to_string(getpid());
  setenv("PELMOR_TEST_HELP_MARK", std::to_string(getpid()).c_str(), 1);

  command();

  std::vector<std::string> args;
  if (real.empty()) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(record); }, 20000))
        << "the viewer was not started";
    std::string text = ReadWholeFile(record);
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      args.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  } else {
    std::map<pid_t, std::vector<std::string>> started;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          started = ProcessesMarked(marker);
          started.erase(getpid());
          return !started.empty();
        },
        20000))
        << "the viewer " << real << " was not started";
    for (auto &[pid, argv] : started) {
      kill(pid, SIGTERM);
      args = argv;
      if (!args.empty())
        args.erase(args.begin()); // the viewer itself
    }
  }
  setenv("PATH", oldPath.c_str(), 1);
  unsetenv("PELMOR_TEST_HELP_MARK");
  // One argument: the help file, the installed HTML form of pelmor.hlp.
  ASSERT_EQ(args.size(), 1u) << Join(args);
  EXPECT_EQ(fs::path(args[0]).filename(), "pelmor.html") << args[0];
}

// Whether the process has a handler for the signal.
bool CatchesSignal(pid_t pid, int sig) {
  std::string status =
      ReadWholeFile("/proc/" + std::to_string(pid) + "/status");
  size_t at = status.find("\nSigCgt:");
  if (at == std::string::npos)
    return false;
  return (std::stoull(status.substr(at + 8), nullptr, 16) >> (sig - 1)) & 1;
}

// One help viewer per program: Help again while it runs raises it rather
// than starting another; after it has ended, Help starts a new one.
TEST_F(MainWnd, SecondHelpRaisesTheRunningViewer) {
  if (ViewerBesideProgram().empty())
    GTEST_SKIP() << "the help viewer is not built";
  Open("");
  setenv("PELMOR_TEST_HELP_MARK", std::to_string(getpid()).c_str(), 1);
  std::string marker = "PELMOR_TEST_HELP_MARK=" + std::to_string(getpid());
  auto viewers = [&] {
    std::set<pid_t> pids;
    for (const auto &[pid, args] : ProcessesMarked(marker))
      if (pid != getpid())
        pids.insert(pid);
    return pids;
  };
  SendCommand(main, ID_HELP, 0, nullptr);
  std::set<pid_t> first = viewers();
  ASSERT_EQ(first.size(), 1u);
  pid_t viewer = *first.begin();
  // The viewer takes raise requests once it has started.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return CatchesSignal(viewer, SIGUSR1); }, 20000));
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(SendCommand(main, ID_HELP, 0, nullptr), 0);
  EXPECT_EQ(viewers(), first) << "another viewer was started";
  EXPECT_EQ(GetFocus(), list);

  kill(viewer, SIGTERM);
  // Ended: gone, or a zombie not yet reaped. A process still exiting has
  // lost its environment already, but it is not ended yet.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        std::string status =
            ReadWholeFile("/proc/" + std::to_string(viewer) + "/status");
        size_t at = status.find("\nState:");
        if (at == std::string::npos)
          return true;
        size_t state = status.find_first_not_of(" \t", at + 7);
        return status[state] == 'Z' || status[state] == 'X';
      },
      20000));
  EXPECT_TRUE(viewers().empty());
  SendCommand(main, ID_HELP, 0, nullptr);
  std::set<pid_t> second = viewers();
  EXPECT_EQ(second.size(), 1u);
  EXPECT_EQ(second.count(viewer), 0u);
  for (pid_t pid : second)
    kill(pid, SIGTERM);
  unsetenv("PELMOR_TEST_HELP_MARK");
}

TEST_F(MainWnd, EveryCommandButLaunchAndCancelLeavesTheFocusOnTheList) {
  const struct {
    const char *name;
    int id;
    bool dialog; // a modal dialog opens and is cancelled
  } commands[] = {
      {"Add", ID_ADD, false},
      {"Delete", ID_DELETE, false},
      {"To Top", ID_TO_TOP, false},
      {"Minimize", ID_MINIMIZE, false},
      {"About", ID_ABOUT, true},
      {"Browse document", ID_BROWSE_DOCUMENT, true},
      {"Browse program", ID_BROWSE_PROGRAM, true},
      {"Help", ID_HELP, false},
      {"OK while disabled", IDOK, false},
  };
  Open("");
  for (const auto &c : commands) {
    SCOPED_TRACE(c.name);
    HWND away = GetDlgItem(main, ID_MINIMIZE);
    SetFocus(away);
    ASSERT_EQ(GetFocus(), away);
    auto send = [&] { EXPECT_EQ(SendCommand(main, c.id, 0, nullptr), 0); };
    OnModal onModal([](QWidget *dlg) {
      if (auto *d = qobject_cast<QDialog *>(dlg))
        d->reject();
    });
    if (c.id == ID_HELP)
      ExpectHelpViewerStarted(send, docs);
    else
      send();
    EXPECT_EQ(onModal.seen(), c.dialog);
    EXPECT_FALSE(onModal.forced());
    ASSERT_TRUE(IsWindow(main));
    EXPECT_TRUE(IsWindowEnabled(main));
    ExpectFocusOnList(std::string("after ") + c.name);
  }
}

TEST_F(MainWnd, DoubleClickWithOkDisabledOnlyFocusesTheList) {
  Open("");
  ASSERT_FALSE(Enabled(IDOK));
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("/bin/true"));
  SetFocus(GetDlgItem(main, ID_MINIMIZE));
  EXPECT_EQ(SendCommand(main, ID_PROGRAM_LIST, LBN_DBLCLK, list), 0);
  ASSERT_TRUE(IsWindow(main));
  EXPECT_FALSE(IsIconic(main));
  EXPECT_EQ(GetFocus(), list) << "focus on " << FocusName();
}

// Cancel, and a close from the window manager through WM_CLOSE and its
// default processing, destroy the window and end the run with 0.
TEST_F(MainWnd, CancelAndWindowManagerCloseEndTheRunWithZero) {
  const struct {
    const char *way;
    std::function<void(HWND)> close;
  } ways[] = {
      {"Cancel",
       [](HWND h) { EXPECT_EQ(SendCommand(h, IDCANCEL, 0, nullptr), 0); }},
      {"window manager", [](HWND h) { W(h)->close(); }},
  };
  for (const auto &way : ways) {
    SCOPED_TRACE(way.way);
    Open(MakeDocument({"/a/one"}));
    way.close(main);
    EXPECT_FALSE(IsWindow(main));
    MSG msg;
    bool quit = false;
    while (!quit && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
      quit = msg.message == WM_QUIT;
    ASSERT_TRUE(quit) << "no WM_QUIT in the queue";
    EXPECT_EQ(msg.wParam, 0u);
  }
}

TEST_F(MainWnd, UnknownCommandsAndNotificationsChangeNothing) {
  std::string doc = MakeDocument({"/a/one", "/b/two"});
  Open(doc);
  std::string profile = ReadWholeFile(ConfigDir() + "/pelmor.ini");
  HWND away = GetDlgItem(main, ID_MINIMIZE);
  const struct {
    int id;
    UINT code;
  } cases[] = {{0, 0},
               {3, 0},
               {ID_PROGRAM, 0},
               {ID_DOCUMENT, 0},
               {999, 0},
               {0x7FFF, 1},
               {ID_PROGRAM_LIST, 0},
               {ID_PROGRAM_LIST, 4},
               {ID_PROGRAM_LIST, 5}};
  for (const auto &c : cases) {
    SetFocus(away);
    EXPECT_EQ(SendCommand(main, c.id, c.code, nullptr), 0)
        << "id " << c.id << " code " << c.code;
    ASSERT_TRUE(IsWindow(main));
    EXPECT_EQ(GetFocus(), away)
        << "id " << c.id << " code " << c.code << ": focus on " << FocusName();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"/a/one", "/b/two"}));
    EXPECT_EQ(Selection(), 0);
    EXPECT_EQ(Field(ID_DOCUMENT), doc);
    EXPECT_EQ(IsDlgButtonChecked(main, ID_MINIMIZE), 0u);
  }
  EXPECT_EQ(ReadWholeFile(ConfigDir() + "/pelmor.ini"), profile);
}

// ---------------------------------------------------------------------------
// Control colours

TEST_F(MainWnd, ControlsButTheListPaintOnTheButtonFace) {
  Open("");
  const struct {
    int control;
    UINT type;
    bool face;
  } cases[] = {{IDOK, CTLCOLOR_BTN, true},
               {ID_MINIMIZE, CTLCOLOR_BTN, true},
               {ID_DOCUMENT, CTLCOLOR_STATIC, true},
               {ID_PROGRAM_LIST, CTLCOLOR_LISTBOX, false}};
  for (const auto &c : cases) {
    HWND ctl = GetDlgItem(main, c.control);
    HDC dc = GetDC(ctl);
    LRESULT brush =
        SendMessage(main, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc),
                    static_cast<LPARAM>(
                        MAKELONG(LOWORD(reinterpret_cast<std::uintptr_t>(ctl)),
                                 static_cast<WORD>(c.type))));
    int mode = SetBkMode(dc, OPAQUE); // the mode the handler left
    ReleaseDC(ctl, dc);
    EXPECT_EQ(brush, c.face ? reinterpret_cast<LRESULT>(hbrBack) : 0)
        << "type " << c.type;
    EXPECT_EQ(mode, c.face ? TRANSPARENT : OPAQUE) << "type " << c.type;
  }
}

// ---------------------------------------------------------------------------
// Dropped files

TEST_F(MainWnd, DroppedFilesTheFirstExistingOneBecomesTheDocument) {
  std::string start = MakeDocument({"/a/one"}, "start.txt");
  std::string other = docs / "letter.odt";
  WriteWholeFile(other, "x");
  std::string second = docs / "second.txt";
  WriteWholeFile(second, "x");
  std::string missing = docs / "missing.odt";
  std::string folder = docs / "folder.odt";
  fs::create_directories(folder);
  QUrl web("https://example.org/letter.odt");
  auto file = [](const std::string &p) {
    return QUrl::fromLocalFile(QString::fromStdString(p));
  };
  // A name that is not UTF-8 arrives percent-encoded, byte for byte.
  std::string latin1 = docs / "caf\xe9.odt";
  WriteWholeFile(latin1, "x");
  QUrl latin1Url = QUrl::fromEncoded(
      "file://" + QByteArray(latin1.c_str()).toPercentEncoding("/"));

  const struct {
    const char *name;
    QList<QUrl> urls;
    bool minimised;
    std::string document; // the document afterwards
  } cases[] = {
      {"an existing file", {file(other)}, false, other},
      {"three files: the first counts",
       {file(other), file(second), file(start)},
       false,
       other},
      {"a missing file first", {file(missing), file(second)}, false, start},
      {"a folder", {file(folder)}, false, start},
      {"a web address", {web}, false, start},
      {"a web address, then a file: the file is the first file",
       {web, file(other)},
       false,
       other},
      {"a name that is not UTF-8", {latin1Url}, false, latin1},
      {"onto the minimised window", {file(other)}, true, other},
      {"a missing file onto the minimised window",
       {file(missing)},
       true,
       start},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Open(start);
    QWidget *w = W(main);
    EXPECT_TRUE(w->acceptDrops());
    if (c.minimised) {
      ShowWindow(main, SW_MINIMIZE);
      ASSERT_TRUE(IsIconic(main));
    }
    QMimeData mime;
    mime.setUrls(c.urls);
    QPoint at = w->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(w, &drop);

    EXPECT_EQ(Field(ID_DOCUMENT), c.document);
    bool changed = c.document != start;
    EXPECT_EQ(Entries(), changed ? std::vector<std::string>{}
                                 : std::vector<std::string>{"/a/one"});
    // A new document shows itself; an ignored drop leaves the window be.
    EXPECT_EQ(bool(IsIconic(main)), c.minimised && !changed);
  }
}

// A drop is taken as a copy, or a link where no copy is offered, and says so
// to the source: never the move a source proposes, after which a file
// manager may delete the file.
TEST_F(MainWnd, DropsAreCopiesNeverMoves) {
  std::string start = MakeDocument({"/a/one"}, "start.txt");
  std::string other = docs / "letter.odt";
  WriteWholeFile(other, "x");
  const struct {
    const char *name;
    Qt::DropActions offered;
    Qt::KeyboardModifiers modifiers; // Shift proposes a move
    Qt::DropAction taken;            // IgnoreAction: refused
  } cases[] = {
      {"move proposed, copy offered",
       Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::ShiftModifier,
       Qt::CopyAction},
      {"move proposed, link offered", Qt::MoveAction | Qt::LinkAction,
       Qt::ShiftModifier, Qt::LinkAction},
      {"only a move offered", Qt::MoveAction, Qt::NoModifier, Qt::IgnoreAction},
      {"copy proposed", Qt::CopyAction | Qt::MoveAction, Qt::NoModifier,
       Qt::CopyAction},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Open(start);
    QWidget *w = W(main);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(other))});
    QPoint at = w->rect().center();
    QDragEnterEvent enter(at, c.offered, &mime, Qt::LeftButton, c.modifiers);
    QDragMoveEvent move(at, c.offered, &mime, Qt::LeftButton, c.modifiers);
    QDropEvent drop(QPointF(at), c.offered, &mime, Qt::LeftButton, c.modifiers);
    if (c.modifiers & Qt::ShiftModifier) {
      ASSERT_EQ(drop.proposedAction(), Qt::MoveAction);
    }
    for (QDropEvent *event : {static_cast<QDropEvent *>(&enter),
                              static_cast<QDropEvent *>(&move), &drop}) {
      QApplication::sendEvent(w, event);
      SCOPED_TRACE("event type " + std::to_string(event->type()));
      EXPECT_EQ(event->isAccepted(), c.taken != Qt::IgnoreAction);
      if (c.taken != Qt::IgnoreAction) {
        EXPECT_EQ(event->dropAction(), c.taken);
      }
    }
    EXPECT_EQ(Field(ID_DOCUMENT), c.taken != Qt::IgnoreAction ? other : start);
  }
}

// Activating the window shows the list as stored, which another window may
// have changed, with the selection on the same entry.
TEST_F(MainWnd, ActivationShowsTheStoredList) {
  Open(MakeDocument({"/a/one", "/b/two", "/c/three"}));
  SendMessage(list, LB_SETCURSEL, 1, 0);
  SelChange(main);
  spy::Spy recorder;
  HWND other = spy::CreateOwner(recorder, "Other");
  ASSERT_TRUE(spy::ShowAndWait(other));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return QApplication::activeWindow() == W(other); }));
  WriteProfileFile("[.txt]\nProg0=/c/three\nProg1=/b/two\nProg2=/d/new\n");
  EXPECT_EQ(Entries().size(), 3u) << "the list changed before activation";
  W(main)->activateWindow();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return QApplication::activeWindow() == W(main); }));
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"/c/three", "/b/two", "/d/new"}));
  EXPECT_EQ(Selection(), 1);
  EXPECT_EQ(Field(ID_PROGRAM), "/b/two");
  QCoreApplication::processEvents();
  EXPECT_EQ(GetFocus(), list) << "focus on " << FocusName();
}

// g opens the program chooser; its "Other File…" opens on the program the
// text starts, not on the whole text with its arguments. Leaving both
// changes nothing.
TEST_F(MainWnd, BrowseProgramOpensOnTheProgramOfATextWithArguments) {
  std::string tool = docs / "tool.sh";
  WriteWholeFile(tool, "#!/bin/sh\n");
  fs::permissions(tool, fs::perms::owner_all);
  Open(MakeDocument({tool + " --flag value"}));
  std::string chooser, fileDialog, directory, selected;
  OnModal onModal([&](QWidget *dlg) {
    chooser = dlg->windowTitle().toStdString();
    QTimer::singleShot(0, [&] {
      if (auto *fd =
              qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
        fileDialog = fd->windowTitle().toStdString();
        directory = fd->directory().absolutePath().toStdString();
        QStringList files = fd->selectedFiles();
        selected = files.isEmpty() ? "" : files.first().toStdString();
        fd->reject();
      }
    });
    if (auto *other = dlg->findChild<QPushButton *>("otherFile"))
      other->click();
    if (auto *d = qobject_cast<QDialog *>(dlg))
      d->reject();
  });
  QTest::keyClick(ListWidget(), 'g');
  Pump(main);
  EXPECT_TRUE(onModal.seen());
  EXPECT_FALSE(onModal.forced());
  EXPECT_EQ(chooser, "Select Program");
  EXPECT_EQ(fileDialog, "Select Program");
  EXPECT_EQ(directory, docs.path());
  EXPECT_EQ(selected, tool);
  EXPECT_EQ(Field(ID_PROGRAM), tool + " --flag value");
  EXPECT_EQ(Selection(), 0);
}

// g and the chooser's keys: typing filters, Return picks the first match,
// which the program field shows with nothing selected and nothing stored;
// Escape changes nothing. The programs for the document's type come first.
TEST_F(MainWnd, ChooserPickIsShownNotStored) {
  ScratchDesktop desktop;
  const std::string pad = desktop.AddEntry("org.example.ScratchPad.desktop",
                                           "Scratch Pad", "text/plain;", "pad");
  desktop.AddEntry("org.example.Padding.desktop", "Padding Tool",
                   "application/x-nothing;", "padding");
  const struct {
    const char *typed;
    Qt::Key key;
    bool picked;
  } cases[] = {{"PAD", Qt::Key_Return, true}, {"pad", Qt::Key_Escape, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.picked ? ", Return" : ", Escape"));
    std::string doc = MakeDocument({"/a/one", "/b/two"});
    const std::string profile = ReadWholeFile(ConfigDir() + "/pelmor.ini");
    Open(doc);
    OnModal onModal([&](QWidget *dlg) {
      QWidget *filter = dlg->focusWidget();
      if (!filter)
        return;
      QTest::keyClicks(filter, c.typed);
      QTest::keyClick(filter, c.key);
    });
    QTest::keyClick(ListWidget(), 'g');
    Pump(main);
    EXPECT_TRUE(onModal.seen());
    EXPECT_FALSE(onModal.forced()) << "the chooser stayed open";
    EXPECT_EQ(onModal.title(), "Select Program");
    EXPECT_EQ(Field(ID_PROGRAM), c.picked ? pad : "/a/one");
    EXPECT_EQ(Selection(), c.picked ? -1 : 0);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"/a/one", "/b/two"}));
    EXPECT_EQ(ReadWholeFile(ConfigDir() + "/pelmor.ini"), profile);
    ExpectFocusOnList("after the chooser");
  }
}

// ---------------------------------------------------------------------------
// Drawing of the program list

class MainWndDrawing : public MainWnd {
protected:
  // Paints every entry: Qt paints only the entries in view.
  void PaintAll() {
    QListWidget *w = ListWidget();
    w->scrollToTop();
    w->viewport()->grab();
    w->scrollToBottom();
    w->viewport()->grab();
    w->scrollToTop();
  }
  std::vector<LRESULT> ItemData() const {
    std::vector<LRESULT> data;
    int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; i++)
      data.push_back(SendMessage(list, LB_GETITEMDATA, i, 0));
    return data;
  }
  // The icon area of an entry as drawn, 4 pixels in from the list's edge.
  QImage IconArea(int row) {
    QListWidget *w = ListWidget();
    w->scrollToItem(w->item(row));
    QImage all = w->viewport()->grab().toImage();
    QRect r = w->visualItemRect(w->item(row));
    return all.copy(4, r.top() + 4, 32, 32);
  }
  static QImage PictureOf(LRESULT handle) {
    const QPixmap *p = IconPixmap(reinterpret_cast<HICON>(handle));
    return p ? p->toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
  }
  static QImage Resource(const char *name) {
    HICON icon = LoadIcon(Main::hInstance, name);
    QImage image = PictureOf(reinterpret_cast<LRESULT>(icon));
    DestroyIcon(icon);
    return image;
  }
};

TEST_F(MainWndDrawing, EachEntryGetsItsIconOnceAndSharedIconsSurviveDeletes) {
  std::string missing1 = docs / "no-such-editor";
  std::string text = docs / "notes.txt";
  std::string script = docs / "tool.sh";
  std::string desktop = docs / "viewer.desktop";
  std::string missing2 = docs / "no-such-viewer";
  std::string plain = docs / "plain.desktop";
  std::string png = docs / "red.png";
  WriteWholeFile(text, "just text\n");
  WriteWholeFile(script, "#!/bin/sh\nexit 0\n");
  fs::permissions(script, fs::perms::owner_all);
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(png), "PNG"));
  WriteWholeFile(desktop, "[Desktop Entry]\nType=Application\nName=Viewer\n"
                          "Exec=true %f\nIcon=" +
                              png + "\n");
  WriteWholeFile(plain, "[Desktop Entry]\nType=Application\nName=Plain\n"
                        "Exec=true %f\n");
  enum { kMissing1, kText, kScript, kDesktop, kMissing2, kPlain };
  Open(MakeDocument({missing1, text, script, desktop, missing2, plain},
                    "data.dat"));
  ASSERT_EQ(Entries().size(), 6u);

  PaintAll();
  std::vector<LRESULT> data = ItemData();
  for (size_t i = 0; i < data.size(); i++)
    EXPECT_NE(data[i], 0) << "entry " << i << " has no icon after painting";
  // Missing files share one icon, plain files and programs without a
  // desktop entry share another, a desktop entry without an icon a third.
  EXPECT_EQ(data[kMissing1], data[kMissing2]);
  EXPECT_EQ(data[kText], data[kScript]);
  std::set<LRESULT> shared{data[kMissing1], data[kText], data[kPlain]};
  EXPECT_EQ(shared.size(), 3u) << "the shared icons are not distinct";
  EXPECT_EQ(shared.count(data[kDesktop]), 0u)
      << "the desktop entry did not get its own icon";
  EXPECT_TRUE(PictureOf(data[kMissing1]) == Resource("xnotfnd"))
      << "a missing program does not show the not-found icon";
  EXPECT_TRUE(PictureOf(data[kText]) == Resource("xdos"))
      << "a plain file does not show the console-program icon";
  EXPECT_TRUE(PictureOf(data[kPlain]) == Resource("xwin"))
      << "a desktop entry without an icon does not show the window icon";
  QImage own = PictureOf(data[kDesktop]);
  ASSERT_FALSE(own.isNull());
  EXPECT_EQ(Str(own.pixelColor(own.width() / 2, own.height() / 2)),
            Str(QColor(Qt::red)));
  EXPECT_EQ(ExtractIconIndexBuilds(), 1);

  // The selected entry is drawn in the highlight colours, the others in the
  // window colours.
  QListWidget *w = ListWidget();
  QImage shown = w->viewport()->grab().toImage();
  auto backAt = [&](int row) {
    QRect r = w->visualItemRect(w->item(row));
    return shown.pixelColor(shown.width() - 3, r.top() + 2);
  };
  EXPECT_EQ(Str(backAt(0)), Str(ColorOf(GetSysColor(COLOR_HIGHLIGHT))));
  EXPECT_EQ(Str(backAt(1)), Str(ColorOf(GetSysColor(COLOR_WINDOW))));

  // Redrawing does not look at the files again: entries keep their icons
  // when their files come and go.
  QImage missingBefore = IconArea(kMissing1);
  QImage textBefore = IconArea(kText);
  fs::remove(text);
  fs::remove(desktop);
  WriteWholeFile(missing1, "#!/bin/sh\n");
  fs::permissions(missing1, fs::perms::owner_all);
  PaintAll();
  EXPECT_EQ(ItemData(), data);
  EXPECT_EQ(ExtractIconIndexBuilds(), 1);

  // Deleting an entry that holds a shared icon leaves the icon to the
  // entries that share it.
  SendMessage(list, LB_DELETESTRING, kMissing2, 0);
  SendMessage(list, LB_DELETESTRING, kScript, 0);
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{missing1, text, desktop, plain}));
  PaintAll();
  EXPECT_EQ(ItemData(), (std::vector<LRESULT>{data[kMissing1], data[kText],
                                              data[kDesktop], data[kPlain]}));
  EXPECT_TRUE(IconArea(0) == missingBefore)
      << "the not-found icon changed when another entry holding it went";
  EXPECT_TRUE(IconArea(1) == textBefore)
      << "the console-program icon changed when another entry holding it went";

  // Emptying the list and closing the window release every icon once.
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  PaintAll();
  SendMessage(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main));
  Close();
}

// An entry with arguments is drawn by the program the launch would start:
// "tool.sh --flag" has tool.sh's icon, not the not-found icon.
TEST_F(MainWndDrawing, ProgramTextsWithArgumentsShowTheProgramsIcon) {
  std::string tool = docs / "tool.sh";
  WriteWholeFile(tool, "#!/bin/sh\n");
  fs::permissions(tool, fs::perms::owner_all);
  std::string missing = docs / "missing";
  Open(MakeDocument(
      {tool, tool + " --disable-server", "sh -c true", missing + " --flag"},
      "a.dat"));
  PaintAll();
  std::vector<LRESULT> data = ItemData();
  ASSERT_EQ(data.size(), 4u);
  QImage notFound = Resource("xnotfnd");
  EXPECT_EQ(data[1], data[0]) << "the text with arguments has another icon";
  EXPECT_FALSE(PictureOf(data[1]) == notFound);
  EXPECT_FALSE(PictureOf(data[2]) == notFound)
      << "a program found along PATH, with arguments";
  EXPECT_TRUE(PictureOf(data[3]) == notFound);
}

TEST_F(MainWndDrawing, ClosingWithEntriesReleasesTheirIconsOnce) {
  std::string text = docs / "notes.txt";
  WriteWholeFile(text, "just text\n");
  Open(MakeDocument({text, text + ".gone", text, text + ".gone"}, "a.dat"));
  PaintAll();
  std::vector<LRESULT> data = ItemData();
  ASSERT_EQ(data.size(), 4u);
  EXPECT_EQ(data[0], data[2]);
  EXPECT_EQ(data[1], data[3]);
  SendMessage(main, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(main));
  Close();
}

// An entry shows the name the desktop gives its program: a desktop entry's
// Name, not its file name; a program with arguments as its file name and
// its arguments.
TEST_F(MainWndDrawing, EntriesShowProgramNamesNotFileNames) {
  auto entry = [&](const std::string &path, const std::string &name) {
    fs::create_directories(fs::path(path).parent_path());
    WriteWholeFile(path, "[Desktop Entry]\nType=Application\nName=" + name +
                             "\nExec=true %f\n");
    return path;
  };
  std::string tool = docs / "tool.sh";
  std::string otherTool = docs / "x/tool.sh";
  fs::create_directories(docs / "x");
  for (const std::string &t : {tool, otherTool}) {
    WriteWholeFile(t, "#!/bin/sh\n");
    fs::permissions(t, fs::perms::owner_all);
  }
  enum { kFirst, kNotesA, kNotesB, kOther, kToolArgs, kOtherToolArgs, kTool };
  Open(
      MakeDocument({"/selected/first", entry(docs / "a/first.desktop", "Notes"),
                    entry(docs / "b/second.desktop", "Notes"),
                    entry(docs / "c/first.desktop", "Other"), tool + " --flag",
                    otherTool + " --flag", tool},
                   "a.dat"));
  QListWidget *w = ListWidget();
  // The text of a row, right of its icon, as drawn.
  auto text = [&](int row) {
    w->scrollToItem(w->item(row));
    QImage shown = w->viewport()->grab().toImage();
    QRect r = w->visualItemRect(w->item(row));
    return shown.copy(48, r.top(), shown.width() - 48, r.height());
  };
  EXPECT_TRUE(text(kNotesA) == text(kNotesB))
      << "entries of one Name in different files look different";
  EXPECT_FALSE(text(kNotesA) == text(kOther))
      << "entries of one file name but different Names look alike";
  EXPECT_TRUE(text(kToolArgs) == text(kOtherToolArgs))
      << "one program name and arguments in different folders look different";
  EXPECT_FALSE(text(kToolArgs) == text(kTool)) << "the arguments are not shown";
}

// The console icon is drawn exactly for the programs that start in a
// terminal (ExtractIcon's 1), the plain window for windowing programs
// without an icon of their own (0).
TEST_F(MainWndDrawing, ConsoleIconExactlyForProgramsThatStartInATerminal) {
  auto entry = [&](const std::string &name, const std::string &more) {
    std::string path = docs / name;
    WriteWholeFile(path, "[Desktop Entry]\nType=Application\nName=E\n"
                         "Exec=true %f\n" +
                             more);
    return path;
  };
  std::string script = docs / "tool.sh";
  WriteWholeFile(script, "#!/bin/sh\n");
  fs::permissions(script, fs::perms::owner_all);
  const std::string self = fs::read_symlink("/proc/self/exe");
  const struct {
    const char *what;
    std::string program;
    const char *icon;
  } cases[] = {
      {"a script", script, "xdos"},
      {"a script with arguments", script + " --flag", "xdos"},
      {"a console executable", argrecorder_PATH, "xdos"},
      {"a console executable along PATH", "sh -c true", "xdos"},
      {"a windowing executable no entry starts", self, "xwin"},
      {"an entry that runs in a terminal",
       entry("t.desktop", "Terminal=true\n"), "xdos"},
      {"an entry for a window", entry("w.desktop", "Terminal=false\n"), "xwin"},
      {"a missing program", docs / "gone", "xnotfnd"},
  };
  std::vector<std::string> programs;
  for (const auto &c : cases)
    programs.push_back(c.program);
  Open(MakeDocument(programs, "a.dat"));
  PaintAll();
  std::vector<LRESULT> data = ItemData();
  ASSERT_EQ(data.size(), std::size(cases));
  for (size_t i = 0; i < data.size(); i++) {
    const auto &c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(PictureOf(data[i]) == Resource(c.icon))
        << "not drawn with " << c.icon;
    std::vector<char> path(MAX_PATH_BUF);
    if (GetProgramPath(c.program.c_str(), path.data(),
                       static_cast<UINT>(path.size())) == 0)
      continue;
    HICON extracted = ExtractIcon(Main::hInstance, path.data(), 0);
    EXPECT_EQ(extracted == reinterpret_cast<HICON>(1),
              std::string(c.icon) == "xdos");
    if (extracted != reinterpret_cast<HICON>(1))
      DestroyIcon(extracted);
  }
}

// The desktop's suggestions for an empty list are drawn greyed, with a line
// that says what they are; the user's entries are drawn in the text colour.
TEST_F(MainWndDrawing, SuggestionsAreGreyedUnlikeTheUsersEntries) {
  ScratchDesktop desktop;
  std::string pad =
      desktop.AddEntry("org.example.Pad.desktop", "Pad", "text/plain;", "pad");
  std::string notes = desktop.AddEntry("org.example.Notes.desktop", "Notes",
                                       "text/plain;", "notes");
  desktop.SetMimeApps(
      "[Default Applications]\ntext/plain=org.example.Notes.desktop\n");
  std::string doc = desktop.Document("plan.txt", "plain words\n");
  const QColor back = ColorOf(GetSysColor(COLOR_WINDOW));
  const QColor fore = ColorOf(GetSysColor(COLOR_WINDOWTEXT));
  auto distance = [](const QColor &a, const QColor &b) {
    return std::max({std::abs(a.red() - b.red()),
                     std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
  };
  const int full = distance(fore, back);
  ASSERT_GT(full, 100) << "the palette's text does not stand out";
  // How far the darkest text of a row, right of its icon, is from the
  // background, in the rows' lines from top..bottom.
  auto strongest = [&](int row, int top, int bottom) {
    QListWidget *w = ListWidget();
    w->scrollToItem(w->item(row));
    QImage shown = w->viewport()->grab().toImage();
    QRect r = w->visualItemRect(w->item(row));
    int most = 0;
    for (int y = r.top() + top; y < r.top() + bottom; y++)
      for (int x = 48; x < shown.width() - 4; x++)
        most = std::max(most, distance(shown.pixelColor(x, y), back));
    return most;
  };

  std::filesystem::remove_all(ConfigDir());
  Open(doc);
  ASSERT_EQ(Entries(), (std::vector<std::string>{notes, pad}));
  ASSERT_TRUE(bSuggested);
  EXPECT_LE(strongest(1, 0, 40), full * 6 / 10) << "the suggestion is not grey";
  EXPECT_GT(strongest(1, 1, 19), full / 4) << "no name above";
  EXPECT_GT(strongest(1, 21, 39), full / 4) << "no line below";
  EXPECT_FALSE(fs::exists(ConfigDir() + "/pelmor.ini"));

  WriteProfileFile("[.txt]\nProg0=" + notes + "\nProg1=" + pad + "\n");
  Open(doc);
  ASSERT_FALSE(bSuggested);
  EXPECT_GT(strongest(1, 0, 40), full * 8 / 10)
      << "the user's entry is drawn greyed";
}

} // namespace
