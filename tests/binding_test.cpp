// Window object binding: what reaches the object, and when.
#include "winclass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
  UINT msg;
  HWND handleAtTheTime;
};

class RecordingWindow : public Window {
public:
  std::vector<Seen> seen;
  LRESULT result = 0x12345678;
  // WM_CREATE answers 0 so that creation goes on, WM_USER answers the stored result, and every
  // other message goes to DefWindowProc.
  LRESULT WndProc(UINT iMessage, WPARAM wParam, LPARAM lParam) override {
    seen.push_back({iMessage, hWnd});
    if (iMessage == WM_CREATE)
      return 0;
    if (iMessage == WM_USER)
      return result;
    return DefWindowProc(hWnd, iMessage, wParam, lParam);
  }
  // The object passes itself as the creation parameter; hWnd is assigned only when CreateWindow
  // returns, so any handle recorded during WM_CREATE was already in hWnd before that.
  void Create() {
    hWnd = CreateWindow("BindingTest", "t", WS_OVERLAPPED, 0, 0, 100, 100,
                        nullptr, nullptr, nullptr, this);
  }
};

// Spies on the window procedure itself to see what the binding passes on.
std::vector<std::pair<UINT, bool>> g_boundAtEntry;
// Records whether an object is already bound to the handle at entry, then passes the message on
// with its arguments unchanged.
LRESULT SpyProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_boundAtEntry.emplace_back(msg, GetPointer(hWnd) != nullptr);
  return WNDPROC(hWnd, msg, wParam, lParam);
}

void RegisterOnce() {
  // cbWndExtra reserves room for one Window pointer per window of the class.
  WNDCLASS wc{};
  wc.lpfnWndProc = SpyProc;
  wc.cbWndExtra = sizeof(Window *);
  wc.lpszClassName = "BindingTest";
  RegisterClass(&wc);
}

TEST(Binding, MessagesBeforeCreateGoToDefaultProcessing) {
  RegisterOnce();
  // Cleared only here, so the first entry is this window's first message.
  g_boundAtEntry.clear();
  RecordingWindow w;
  w.Create();
  ASSERT_TRUE(IsWindow(w.GetHandle()));
  // WM_NCCREATE came first, unbound; the object never saw it.
  ASSERT_GE(g_boundAtEntry.size(), 2u);
  EXPECT_EQ(g_boundAtEntry[0], std::make_pair(WM_NCCREATE, false));
  for (const Seen &s : w.seen)
    EXPECT_NE(s.msg, WM_NCCREATE);
  DestroyWindow(w.GetHandle());
}

TEST(Binding, CreateBindsThenReachesTheObjectWithItsHandle) {
  RegisterOnce();
  RecordingWindow w;
  w.Create();
  ASSERT_FALSE(w.seen.empty());
  EXPECT_EQ(w.seen[0].msg, WM_CREATE);
  // The handle is known from WM_CREATE on, before CreateWindow returns.
  EXPECT_EQ(w.seen[0].handleAtTheTime, w.GetHandle());
  EXPECT_EQ(GetPointer(w.GetHandle()), &w);
  DestroyWindow(w.GetHandle());
}

TEST(Binding, LaterMessagesAndResultsPassUnchanged) {
  RegisterOnce();
  RecordingWindow w;
  w.Create();
  HWND h = w.GetHandle();
  // A value wider than 32 bits shows that the whole LRESULT comes back through SendMessage.
  w.result = static_cast<LRESULT>(0x7FFFFFFF12345678LL);
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), w.result);
  // Cleared so that only the messages sent by DestroyWindow remain.
  w.seen.clear();
  DestroyWindow(h);
  std::vector<UINT> msgs;
  for (const Seen &s : w.seen)
    msgs.push_back(s.msg);
  EXPECT_EQ(msgs, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST(Binding, CreateRefusedByTheObjectDestroysTheWindow) {
  RegisterOnce();
  struct Refusing : Window {
    LRESULT WndProc(UINT m, WPARAM wp, LPARAM lp) override {
      return m == WM_CREATE ? -1 : DefWindowProc(hWnd, m, wp, lp);
    }
  } w;
  // Answering -1 to WM_CREATE makes CreateWindow fail and return null.
  EXPECT_EQ(CreateWindow("BindingTest", "t", WS_OVERLAPPED, 0, 0, 10, 10,
                         nullptr, nullptr, nullptr, &w),
            nullptr);
}

TEST(Binding, GetPointerOfUnboundOrUnknownWindowIsNull) {
  EXPECT_EQ(GetPointer(nullptr), nullptr);
  EXPECT_EQ(GetPointer(reinterpret_cast<HWND>(0x7777)), nullptr);
}

} // namespace
