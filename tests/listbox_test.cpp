// The list box control and the window manager under it, driven as the
// program drives them: sequences of messages with their results, and the
// messages the owner window receives meanwhile.
#include "spy.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QListWidget>
#include <QToolTip>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using spy::Quoted;
using spy::Spy;

// One message sent to the list box, its expected result, and what the
// owner is expected to hear while it is handled (in any order).
struct Step {
  UINT msg;
  // Typed LPARAM so that negative positions such as -1 and -2 can be written; RunSteps casts it to
  // WPARAM when sending.
  LPARAM wParam = 0;
  std::string text; // lParam of the messages that take a text
  LPARAM value = 0; // lParam of LB_SETITEMDATA
  // For LB_GETTEXT this is the expected copied length; for failures it is LB_ERR.
  LRESULT want = 0; // expected result
  std::string got;  // LB_GETTEXT: the text expected in the buffer
  // Lines the spy is expected to record during this one message; RunSteps compares them as a set.
  std::vector<std::string> owner;
};

// Each helper below builds one Step. Here the LRESULT argument is the expected result: the
// position at which the entry lands.
Step Add(const std::string &text, LRESULT pos) {
  return {LB_ADDSTRING, 0, text, 0, pos, {}, {}};
}
Step Insert(LPARAM pos, const std::string &text, LRESULT want) {
  return {LB_INSERTSTRING, pos, text, 0, want, {}, {}};
}
// left is the number of entries remaining, which LB_DELETESTRING returns; owner lists the
// WM_DELETEITEM lines expected.
Step Delete(LPARAM pos, LRESULT left, std::vector<std::string> owner = {}) {
  return {LB_DELETESTRING, pos, {}, 0, left, {}, std::move(owner)};
}
// want is 0 but never compared, since Describe prints no result for LB_RESETCONTENT.
Step Reset(std::vector<std::string> owner = {}) {
  return {LB_RESETCONTENT, 0, {}, 0, 0, {}, std::move(owner)};
}
Step Count(LRESULT n) { return {LB_GETCOUNT, 0, {}, 0, n, {}, {}}; }
Step SetSel(LPARAM pos, LRESULT want) {
  return {LB_SETCURSEL, pos, {}, 0, want, {}, {}};
}
Step GetSel(LRESULT want) { return {LB_GETCURSEL, 0, {}, 0, want, {}, {}}; }
Step Find(LPARAM start, const std::string &text, LRESULT want) {
  return {LB_FINDSTRING, start, text, 0, want, {}, {}};
}
Step FindExact(LPARAM start, const std::string &text, LRESULT want) {
  return {LB_FINDSTRINGEXACT, start, text, 0, want, {}, {}};
}
Step TextLen(LPARAM pos, LRESULT want) {
  return {LB_GETTEXTLEN, pos, {}, 0, want, {}, {}};
}
// The expected result is got's length, so both the returned count and the copied bytes are
// checked.
Step Text(LPARAM pos, const std::string &got) {
  return {LB_GETTEXT, pos, {}, 0, static_cast<LRESULT>(got.size()), got, {}};
}
// No text is expected, because Describe appends the buffer only when the result is not LB_ERR.
Step TextErr(LPARAM pos) { return {LB_GETTEXT, pos, {}, 0, LB_ERR, {}, {}}; }
Step SetData(LPARAM pos, LPARAM value, LRESULT want = TRUE) {
  return {LB_SETITEMDATA, pos, {}, value, want, {}, {}};
}
Step GetData(LPARAM pos, LRESULT want) {
  return {LB_GETITEMDATA, pos, {}, 0, want, {}, {}};
}

// What the owner hears when entry item goes: its position and item data,
// and (live) the data the list box still reports for that position.
std::string Deleted(int item, LPARAM data) {
  // The data is written twice: once as the message's own item data, and once as the value the list
  // box still reports for that position. The expected line therefore requires the entry to still
  // be present while the owner is told. Deleted(1, 20) gives "WM_DELETEITEM ctl=107 item=1 data=20
  // live=20 from=list".
  return "WM_DELETEITEM ctl=107 item=" + std::to_string(item) +
         " data=" + std::to_string(data) + " live=" + std::to_string(data) +
         " from=list";
}

// The same function formats the expected line from want and the actual line from the real result,
// so the transcripts differ only where results or copied texts do. A message without a case here
// falls back to spy::MessageName.
std::string Describe(const Step &s, LRESULT result, const std::string &got) {
  std::string line;
  switch (s.msg) {
  case LB_ADDSTRING:
    line = "LB_ADDSTRING(" + Quoted(s.text) + ")";
    break;
  case LB_INSERTSTRING:
    line = "LB_INSERTSTRING(" + std::to_string(s.wParam) + ", " +
           Quoted(s.text) + ")";
    break;
  case LB_DELETESTRING:
    line = "LB_DELETESTRING(" + std::to_string(s.wParam) + ")";
    break;
  case LB_RESETCONTENT:
    return "LB_RESETCONTENT()"; // its result means nothing
  case LB_GETCOUNT:
    line = "LB_GETCOUNT()";
    break;
  case LB_SETCURSEL:
    line = "LB_SETCURSEL(" + std::to_string(s.wParam) + ")";
    break;
  case LB_GETCURSEL:
    line = "LB_GETCURSEL()";
    break;
  case LB_FINDSTRING:
    line = "LB_FINDSTRING(" + std::to_string(s.wParam) + ", " + Quoted(s.text) +
           ")";
    break;
  case LB_FINDSTRINGEXACT:
    line = "LB_FINDSTRINGEXACT(" + std::to_string(s.wParam) + ", " +
           Quoted(s.text) + ")";
    break;
  case LB_GETTEXTLEN:
    line = "LB_GETTEXTLEN(" + std::to_string(s.wParam) + ")";
    break;
  case LB_GETTEXT:
    line = "LB_GETTEXT(" + std::to_string(s.wParam) + ")";
    break;
  case LB_SETITEMDATA:
    line = "LB_SETITEMDATA(" + std::to_string(s.wParam) + ", " +
           std::to_string(s.value) + ")";
    break;
  case LB_GETITEMDATA:
    line = "LB_GETITEMDATA(" + std::to_string(s.wParam) + ")";
    break;
  default:
    line = spy::MessageName(s.msg);
  }
  line += " -> " + std::to_string(result);
  // For the expected line, got is the quoted expected text. For the actual line it may carry " (no
  // terminator)", which then shows as a difference.
  if (s.msg == LB_GETTEXT && result != LB_ERR)
    line += " " + got;
  return line;
}

// Sends the steps to a fresh list box and compares the whole transcript:
// each message with its result, and under it what the owner heard.
void RunSteps(const char *name, const std::vector<Step> &steps) {
  SCOPED_TRACE(name);
  // Each call gets its own spy, owner and list box, so no case sees entries or messages left by
  // another.
  Spy spy;
  HWND owner = spy::CreateOwner(spy);
  HWND list = spy::CreateListBox(owner);
  ASSERT_TRUE(list);
  spy.Name(list, "list");
  spy.Take(); // the WM_MEASUREITEM of creation

  std::vector<std::string> expected, actual;
  for (const Step &s : steps) {
    // The expected line for LB_GETTEXT carries the quoted expected text, in the same form RunSteps
    // builds from the buffer.
    expected.push_back(Describe(
        s, s.want, s.msg == LB_GETTEXT ? Quoted(s.got) : std::string()));
    for (const std::string &line : s.owner)
      expected.push_back("  " + line);

    LPARAM lParam = 0;
    // The buffer is filled with '#' so that a missing terminator shows: the byte after the copied
    // text must become '\0'. At 8192 bytes it leaves room for the 5000-byte text.
    std::vector<char> buffer(8192, '#');
    if (s.msg == LB_ADDSTRING || s.msg == LB_INSERTSTRING ||
        s.msg == LB_FINDSTRING || s.msg == LB_FINDSTRINGEXACT)
      lParam = reinterpret_cast<LPARAM>(s.text.c_str());
    if (s.msg == LB_SETITEMDATA)
      lParam = s.value;
    if (s.msg == LB_GETTEXT)
      lParam = reinterpret_cast<LPARAM>(buffer.data());
    LRESULT result =
        SendMessage(list, s.msg, static_cast<WPARAM>(s.wParam), lParam);
    std::string got;
    // The range check keeps buffer[result] inside the buffer; a negative result such as LB_ERR
    // leaves got empty.
    if (s.msg == LB_GETTEXT && result >= 0 &&
        result < static_cast<LRESULT>(buffer.size())) {
      got = Quoted(std::string(buffer.data(), result));
      if (buffer[result] != '\0')
        got += " (no terminator)";
    }
    actual.push_back(Describe(s, result, got));
    // Take returns what the spy recorded since the previous Take. Both sides are sorted because
    // the owner's messages may arrive in any order.
    std::vector<std::string> heard = spy.Take();
    std::sort(heard.begin(), heard.end());
    std::vector<std::string> wanted = s.owner;
    std::sort(wanted.begin(), wanted.end());
    // Keep the expected order where the sets agree, so only real
    // differences show.
    if (heard == wanted)
      heard = s.owner;
    for (const std::string &line : heard)
      actual.push_back("  " + line);
  }
  // All steps go into one comparison, so a failure prints the whole transcript with each
  // difference in context.
  EXPECT_EQ(expected, actual) << "case: " << name;
}

struct Case {
  const char *name;
  std::vector<Step> steps;
};

// Every case runs against a fresh list box through RunSteps.
void RunCases(const std::vector<Case> &cases) {
  for (const Case &c : cases)
    RunSteps(c.name, c.steps);
}

// In the second case, inserting at 2 on [a, b] appends d at 2. Inserting c at 2 then pushes d to
// 3, and -1 appends e at 4, giving a b c d e.
TEST(ListBoxMessages, AddInsertAndCount) {
  RunCases({
      {"add returns the positions in order",
       {Count(0), Add("a", 0), Add("b", 1), Add("c", 2), Count(3), Text(0, "a"),
        Text(1, "b"), Text(2, "c")}},
      {"insert at the front, the end, the middle and -1 (append)",
       {Add("b", 0), Insert(0, "a", 0), Insert(2, "d", 2), Insert(2, "c", 2),
        Insert(-1, "e", 4), Count(5), Text(0, "a"), Text(1, "b"), Text(2, "c"),
        Text(3, "d"), Text(4, "e")}},
      {"insert into an empty list at 0 and at -1",
       {Insert(0, "x", 0), Insert(-1, "y", 1), Text(0, "x"), Text(1, "y")}},
      {"insert past the end or below -1 fails and adds nothing",
       {Add("a", 0), Insert(2, "x", LB_ERR), Insert(-2, "x", LB_ERR),
        Insert(100, "x", LB_ERR), Count(1), Text(0, "a")}},
  });
}

// The second case ends with GetData(0, 0), showing that the failed SetData at position 1 left
// entry 0's data untouched.
TEST(ListBoxMessages, OutOfRangePositionsGiveLbErr) {
  RunCases({
      {"empty list",
       {TextLen(0, LB_ERR), TextErr(0), GetData(0, LB_ERR),
        SetData(0, 5, LB_ERR), Delete(0, LB_ERR), SetSel(0, LB_ERR),
        GetSel(LB_ERR), Count(0)}},
      {"one entry, positions 1 and -1",
       {Add("a", 0), TextLen(1, LB_ERR), TextLen(-1, LB_ERR), TextErr(1),
        TextErr(-1), GetData(1, LB_ERR), GetData(-1, LB_ERR),
        SetData(1, 5, LB_ERR), Delete(1, LB_ERR), Delete(-1, LB_ERR), Count(1),
        GetData(0, 0)}},
  });
}

// latin1 and utf8 are handed over as raw bytes; the length and FindExact checks show that nothing
// is converted on the way in or out.
TEST(ListBoxMessages, TextsAreKeptByteForByte) {
  const std::string latin1 = "/home/caf\xE9/\xFF\xFE.sh"; // not UTF-8
  const std::string utf8 = "/opt/\xC3\x89"
                           "diteur/ed";
  std::string longText;
  // One byte is added per pass, so the loop stops at exactly 5000 bytes: letters, with a '/' at
  // every 17th position.
  for (int i = 0; longText.size() < 5000; ++i)
    longText += (i % 17 == 0) ? '/' : static_cast<char>('a' + i % 26);
  // Places a byte that is not UTF-8 deep inside the text, past the first 4000 bytes.
  longText[4000] = '\xE9';
  // The long text goes in ahead of "short", so the entry after it is checked for damage too.
  RunCases({
      {"bytes that are not UTF-8",
       {Add(latin1, 0), TextLen(0, static_cast<LRESULT>(latin1.size())),
        Text(0, latin1), FindExact(-1, latin1, 0)}},
      {"UTF-8 text",
       {Add(utf8, 0), TextLen(0, static_cast<LRESULT>(utf8.size())),
        Text(0, utf8)}},
      {"a 5000-byte text",
       {Add("short", 0), Insert(0, longText, 0), TextLen(0, 5000),
        Text(0, longText), Text(1, "short")}},
      {"an empty text", {Add("", 0), TextLen(0, 0), Text(0, "")}},
  });
}

TEST(ListBoxMessages, FindStringMatchesPrefixesIgnoringCase) {
  // Six entries shared by the cases below. The last two hold bytes outside ASCII, so the
  // case-insensitive match is checked on them too.
  const std::vector<Step> fill = {Add("/usr/bin/vim", 0),
                                  Add("/usr/bin/Emacs", 1),
                                  Add("/opt/vi", 2),
                                  Add("/usr/bin/emacs-nox", 3),
                                  Add("/opt/\xC3\x9C"
                                      "ber",
                                      4),
                                  Add("/opt/A\xFF", 5)};
  // Returns a copy of fill followed by more, so each case starts by filling its own fresh list.
  auto with = [&fill](std::vector<Step> more) {
    std::vector<Step> all = fill;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // Tracing the wrap case: Find(1, emacs) looks at 2, then 3, and finds emacs-nox. Find(3, emacs)
  // looks at 4 and 5, wraps to 0, and finds Emacs at 1. Find(0, vim) checks 1 to 5 and reaches 0
  // last. In the no-match case, "vim" is no prefix of any entry and "/usr/bin/vim2" is longer than
  // its entry.
  RunCases({
      {"empty list",
       {Find(-1, "a", LB_ERR), FindExact(-1, "a", LB_ERR),
        Find(0, "a", LB_ERR)}},
      {"-1 searches from the top; a prefix is enough",
       with({Find(-1, "/usr/bin/vi", 0), Find(-1, "/usr/bin/e", 1),
             Find(-1, "/opt/", 2)})},
      {"letter case is ignored",
       with({Find(-1, "/USR/BIN/EMACS", 1), Find(-1, "/opt/\xC3\xBC", 4),
             Find(-1, "/OPT/a\xFF", 5)})},
      {"the search starts after the start position and wraps",
       with({Find(1, "/usr/bin/emacs", 3), Find(3, "/usr/bin/emacs", 1),
             Find(0, "/usr/bin/vim", 0), Find(4, "/usr", 0)})},
      {"no match", with({Find(-1, "/nothing", LB_ERR), Find(-1, "vim", LB_ERR),
                         Find(-1, "/usr/bin/vim2", LB_ERR)})},
  });
}

// In the second case, FindExact(0, "ed") skips entry 0, looks at 1, and finds "ED" at 2 with case
// ignored. FindExact(2, "ed") wraps to 0, and FindExact(1, "vi") reaches 1 only after every other
// entry.
TEST(ListBoxMessages, FindStringExactMatchesWholeTextsOnly) {
  RunCases({
      {"a shorter name is found by prefix only",
       {Add("/usr/bin/vim", 0), Find(-1, "/usr/bin/vi", 0),
        FindExact(-1, "/usr/bin/vi", LB_ERR), Add("/usr/bin/vi", 1),
        FindExact(-1, "/usr/bin/vi", 1), FindExact(-1, "/USR/BIN/VIM", 0)}},
      {"start position and wrap",
       {Add("ed", 0), Add("vi", 1), Add("ED", 2), FindExact(-1, "ed", 0),
        FindExact(0, "ed", 2), FindExact(2, "ed", 0), FindExact(1, "vi", 1)}},
  });
}

// In the last case b is selected at 1. Inserting z before it moves the selection to 2, deleting z
// brings it back to 1, and deleting c at 2 leaves it on b. Only the deletions reach the owner.
TEST(ListBoxMessages, ProgramSelectionNotifiesNobody) {
  RunCases({
      {"select, move, remove",
       {Add("a", 0), Add("b", 1), Add("c", 2), GetSel(LB_ERR), SetSel(1, 1),
        GetSel(1), SetSel(2, 2), GetSel(2), SetSel(-1, LB_ERR), GetSel(LB_ERR),
        SetSel(0, 0), GetSel(0)}},
      {"out of range fails",
       {Add("a", 0), SetSel(1, LB_ERR), SetSel(-5, LB_ERR)}},
      {"the selection stays with its entry",
       {Add("a", 0), Add("b", 1), Add("c", 2), SetSel(1, 1), Insert(0, "z", 0),
        GetSel(2), Delete(0, 3, {Deleted(0, 0)}), GetSel(1),
        Delete(2, 2, {Deleted(2, 0)}), GetSel(1), Text(1, "b")}},
  });
}

TEST(ListBoxMessages, ItemDataFollowsItsEntry) {
  // A static's address gives an item data value that is a real pointer.
  static int anchor;
  const LPARAM pointer =
      static_cast<LPARAM>(reinterpret_cast<std::uintptr_t>(&anchor));
  // Every bit set except the top one: the largest value an LPARAM can hold as a positive number.
  const LPARAM widest = static_cast<LPARAM>(~std::uintptr_t{0} >> 1);
  // In the second case, inserting new at 0 gives it data 0 and moves 10 and 20 down to 1 and 2.
  // Deleting 1 then reports data 10, after which 20 sits at 1.
  RunCases({
      {"new entries have data 0; values round-trip",
       {Add("a", 0), GetData(0, 0), SetData(0, pointer), GetData(0, pointer),
        SetData(0, widest), GetData(0, widest), SetData(0, -5), GetData(0, -5),
        Add("b", 1), GetData(1, 0)}},
      {"data moves with the entry on insert and delete",
       {Add("a", 0), Add("b", 1), SetData(0, 10), SetData(1, 20),
        Insert(0, "new", 0), GetData(0, 0), GetData(1, 10), GetData(2, 20),
        Delete(1, 2, {Deleted(1, 10)}), GetData(1, 20)}},
  });
}

TEST(ListBoxMessages, OwnerHearsOfEveryEntryThatGoes) {
  const std::vector<Step> fill = {Add("a", 0),    Add("b", 1),
                                  Add("c", 2),    SetData(0, 10),
                                  SetData(1, 20), SetData(2, 30)};
  auto with = [&fill](std::vector<Step> more) {
    std::vector<Step> all = fill;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // With a, b and c holding 10, 20 and 30, deleting 1 reports 20 and returns 2 left, and c moves
  // up to 1. After a reset nothing stays selected, and a new entry starts with data 0.
  RunCases({
      {"delete returns the count left; WM_DELETEITEM while the entry lives",
       with({Delete(1, 2, {Deleted(1, 20)}), Text(1, "c"),
             Delete(1, 1, {Deleted(1, 30)}), Delete(0, 0, {Deleted(0, 10)}),
             Count(0)})},
      {"reset: one WM_DELETEITEM per entry",
       with({Reset({Deleted(0, 10), Deleted(1, 20), Deleted(2, 30)}), Count(0),
             GetSel(LB_ERR), Add("x", 0), GetData(0, 0)})},
      {"reset of an empty list tells nothing", {Reset(), Count(0)}},
      {"a failed delete tells nothing", with({Delete(3, LB_ERR), Count(3)})},
  });
}

// Destroying the list box, or its owner (which destroys the list box with
// it), releases each remaining entry through the owner.
TEST(ListBoxMessages, DestroyingSendsDeleteItemForEachEntry) {
  for (bool destroyOwner : {false, true}) {
    SCOPED_TRACE(destroyOwner ? "owner destroyed" : "list box destroyed");
    // The spy records only these three messages, so the transcript holds the owner's destruction
    // and the entries' release.
    Spy spy({WM_DELETEITEM, WM_DESTROY, WM_NCDESTROY});
    HWND owner = spy::CreateOwner(spy);
    HWND list = spy::CreateListBox(owner);
    spy.Name(owner, "owner");
    spy.Name(list, "list");
    // LB_ADDSTRING's result is the position at which the data is set; the two entries get 11 and
    // 22.
    for (LPARAM data : {11, 22})
      SendMessage(
          list, LB_SETITEMDATA,
          SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("entry")),
          data);

    EXPECT_TRUE(DestroyWindow(destroyOwner ? owner : list));
    std::vector<std::string> expected = {"owner: " + Deleted(0, 11),
                                         "owner: " + Deleted(1, 22)};
    if (destroyOwner) {
      expected.insert(expected.begin(), "owner: WM_DESTROY");
      expected.push_back("owner: WM_NCDESTROY");
    }
    std::vector<std::string> heard = spy.Take();
    // The order among the entries is not relied on.
    auto first = heard.begin() + (destroyOwner && !heard.empty() ? 1 : 0);
    auto last = heard.end() - (destroyOwner && !heard.empty() ? 1 : 0);
    if (first < last)
      std::sort(first, last);
    EXPECT_EQ(expected, heard);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(IsWindow(owner), destroyOwner ? FALSE : TRUE);
    // The identifier no longer finds the list box, whichever window was destroyed.
    EXPECT_EQ(GetDlgItem(owner, spy::kListId), nullptr);
    // Qt frees the widgets later; nothing more reaches the owner.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(std::vector<std::string>{}, spy.Take());
  }
}

// The owner is asked for the entry height once, while the list box is
// being created; every entry then has the height it answered, and the
// list's whole width, whatever the length of its text.
TEST(ListBoxMessages, MeasureItemOnceAtCreationSetsEntryHeight) {
  // Two different heights, so the check cannot pass through a built-in default.
  for (UINT height : {40u, 23u}) {
    SCOPED_TRACE("owner answers " + std::to_string(height));
    Spy spy;
    spy.itemHeight = height;
    HWND owner = spy::CreateOwner(spy);
    HWND list = spy::CreateListBox(owner);
    spy.Name(list, "list");
    // Exactly one WM_MEASUREITEM is heard here, and none later while entries are added and the
    // window is shown.
    EXPECT_EQ(std::vector<std::string>{"WM_MEASUREITEM ctl=107"}, spy.Take());

    std::string longText = "/opt/" + std::string(300, 'x') + "/tool";
    for (const char *text : {"/usr/bin/vim", "/bin/ed", longText.c_str()})
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    ASSERT_TRUE(spy::ShowAndWait(owner));
    EXPECT_EQ(std::vector<std::string>{}, spy.Take());

    QListWidget *w = spy::ListWidgetOf(list);
    ASSERT_NE(w, nullptr);
    // Entries stack at the answered height from the top: with 23, rows start at 0, 23 and 46. Each
    // row is as wide as the viewport, including the one with 300 x's.
    for (int row = 0; row < 3; ++row) {
      QRect r = w->visualItemRect(w->item(row));
      EXPECT_EQ(static_cast<int>(height), r.height()) << "row " << row;
      EXPECT_EQ(static_cast<int>(height) * row, r.top()) << "row " << row;
      EXPECT_EQ(0, r.left()) << "row " << row;
      EXPECT_EQ(w->viewport()->width(), r.width()) << "row " << row;
    }
  }
}

// A list box that is not owner-drawn asks nothing.
TEST(ListBoxMessages, PlainListBoxDoesNotMeasure) {
  Spy spy;
  HWND owner = spy::CreateOwner(spy);
  // The style has no owner-draw flag, and the spy hears nothing.
  ASSERT_TRUE(spy::CreateListBox(owner, WS_CHILD | WS_VISIBLE | LBS_NOTIFY));
  EXPECT_EQ(std::vector<std::string>{}, spy.Take());
}

// The user's clicks and keys notify the owner; each case starts from a
// shown window with three entries and no selection.
class ListBoxInput : public ::testing::Test {
protected:
  // Builds the owner and a list box with the given style, adds three entries, and shows the window
  // and waits. It then drains the spy, so each test hears only its own actions.
  void Make(DWORD style) {
    owner = spy::CreateOwner(spy);
    list = spy::CreateListBox(owner, style);
    ASSERT_TRUE(list);
    spy.Name(list, "list");
    for (const char *text : {"/usr/bin/vim", "/usr/bin/gedit", "/bin/ed"})
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    ASSERT_TRUE(spy::ShowAndWait(owner));
    spy.Take();
  }
  void SetUp() override { Make(spy::kListStyle); }

  Spy spy;
  HWND owner = nullptr;
  HWND list = nullptr;
};

// These spy lines are compared verbatim.
const std::string kSelChange = "WM_COMMAND id=107 code=1 from=list";
const std::string kDblClk = "WM_COMMAND id=107 code=2 from=list";

TEST_F(ListBoxInput, ShowingTheWindowNotifiesNothing) {
  QCoreApplication::processEvents();
  EXPECT_EQ(std::vector<std::string>{}, spy.Take());
  EXPECT_EQ(LB_ERR, SendMessage(list, LB_GETCURSEL, 0, 0));
}

TEST_F(ListBoxInput, ClickSelectsAndSendsSelChange) {
  spy::ClickEntry(list, 2);
  EXPECT_EQ(std::vector<std::string>{kSelChange}, spy.Take());
  EXPECT_EQ(2, SendMessage(list, LB_GETCURSEL, 0, 0));

  spy::ClickEntry(list, 0);
  EXPECT_EQ(std::vector<std::string>{kSelChange}, spy.Take());
  EXPECT_EQ(0, SendMessage(list, LB_GETCURSEL, 0, 0));

  // Selecting from the program afterwards still tells nobody.
  SendMessage(list, LB_SETCURSEL, 1, 0);
  EXPECT_EQ(std::vector<std::string>{}, spy.Take());
}

// The first double click lands on an unselected entry, so the selection change comes before the
// double click.
TEST_F(ListBoxInput, DoubleClickSendsSelChangeThenDblClk) {
  spy::DoubleClickEntry(list, 1);
  EXPECT_EQ((std::vector<std::string>{kSelChange, kDblClk}), spy.Take());
  EXPECT_EQ(1, SendMessage(list, LB_GETCURSEL, 0, 0));

  // On the entry already selected only the double click is news.
  spy::DoubleClickEntry(list, 1);
  EXPECT_EQ(std::vector<std::string>{kDblClk}, spy.Take());
}

// Keys reach the list box as the program's message loop delivers them
// (queued WM_KEYDOWN, dispatched to the list box); moving the selection is
// the user's doing and notifies.
TEST_F(ListBoxInput, ArrowKeysMoveSelectionAndSendSelChange) {
  struct Case {
    const char *key;
    int qtKey;
    int from;
    int to;
  } cases[] = {{"Down", Qt::Key_Down, 0, 1},
               {"Up", Qt::Key_Up, 2, 1},
               {"End", Qt::Key_End, 0, 2},
               {"Home", Qt::Key_Home, 1, 0},
               {"Up at the top", Qt::Key_Up, 0, 0}};
  // Focus is set once. Each case sets its start selection from the program, which notifies nobody,
  // then processes events and drains the spy, so only the key's effect is counted. Up at the top
  // leaves the selection where it is and sends nothing.
  SetFocus(list);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " from " + std::to_string(c.from));
    SendMessage(list, LB_SETCURSEL, c.from, 0);
    QCoreApplication::processEvents();
    spy.Take();
    spy::TypeKeyThroughLoop(spy::ListWidgetOf(list), c.qtKey);
    EXPECT_EQ(c.from == c.to ? std::vector<std::string>{}
                             : std::vector<std::string>{kSelChange},
              spy.Take());
    EXPECT_EQ(c.to, SendMessage(list, LB_GETCURSEL, 0, 0));
  }
}

// OK-like handling: the owner destroys itself while the double click is
// still being delivered to the list box.
TEST_F(ListBoxInput, OwnerMayDestroyItselfOnDblClk) {
  // onMessage runs for each message the owner receives, so the owner is destroyed while the double
  // click is still being handled for the list box.
  spy.onMessage = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && UnpackCommand(wParam, lParam).code == LBN_DBLCLK)
      DestroyWindow(hwnd);
  };
  spy::DoubleClickEntry(list, 0);
  // Delivers the deletions Qt deferred, then handles whatever is still queued, before the
  // transcript is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  std::vector<std::string> heard = spy.Take();
  // The two notifications come first, in that order. The three WM_DELETEITEM lines after them are
  // sorted, each with data 0 since none was set.
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(kSelChange, heard[0]);
  EXPECT_EQ(kDblClk, heard[1]);
  std::sort(heard.begin() + 2, heard.end());
  // The entries went with the list box; the data lookups still worked.
  EXPECT_EQ(
      (std::vector<std::string>{Deleted(0, 0), Deleted(1, 0), Deleted(2, 0)}),
      std::vector<std::string>(heard.begin() + 2, heard.end()));
  EXPECT_FALSE(IsWindow(owner));
  EXPECT_FALSE(IsWindow(list));
}

// The tooltip the list box shows where the mouse rests over an entry.
std::string TooltipAt(HWND list, int row) {
  QWidget *viewport = spy::ListWidgetOf(list)->viewport();
  QPoint pos = spy::EntryCentre(list, row);
  QHelpEvent event(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
  QApplication::sendEvent(viewport, &event);
  return QToolTip::isVisible() ? QToolTip::text().toStdString() : "<none>";
}

// Each entry's tooltip is its whole text, whatever the owner draws in the
// entry, and stays with its entry when others come and go.
TEST_F(ListBoxInput, EntryTooltipIsItsWholeText) {
  const std::string longPath =
      "/home/j\xC3\xBCrgen/.local/share/applications/"
      "org.example.AVeryLongNameForAnEditorOfNotes.desktop";
  struct Step {
    const char *action;
    std::vector<std::string> tips; // by row
  } steps[] = {
      {"start", {"/usr/bin/vim", "/usr/bin/gedit", "/bin/ed"}},
      {"insert at 0", {longPath, "/usr/bin/vim", "/usr/bin/gedit", "/bin/ed"}},
      {"delete 2", {longPath, "/usr/bin/vim", "/bin/ed"}},
      {"delete 0", {"/usr/bin/vim", "/bin/ed"}},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.action);
    std::string action = s.action;
    // After the insert the rows are the long path, vim, gedit and ed. Deleting 2 removes gedit,
    // and deleting 0 then removes the long path.
    if (action == "insert at 0")
      SendMessage(list, LB_INSERTSTRING, 0,
                  reinterpret_cast<LPARAM>(longPath.c_str()));
    else if (action == "delete 2")
      SendMessage(list, LB_DELETESTRING, 2, 0);
    else if (action == "delete 0")
      SendMessage(list, LB_DELETESTRING, 0, 0);
    QCoreApplication::processEvents();
    std::vector<std::string> tips;
    for (int row = 0; row < static_cast<int>(s.tips.size()); ++row)
      tips.push_back(TooltipAt(list, row));
    EXPECT_EQ(s.tips, tips);
  }
  // Looking tells the owner nothing and selects nothing.
  std::vector<std::string> heard = spy.Take();
  // The deletions' WM_DELETEITEM lines are expected, so they are removed before checking that
  // nothing else was heard; rfind at position 0 tests for the prefix.
  heard.erase(std::remove_if(heard.begin(), heard.end(),
                             [](const std::string &line) {
                               return line.rfind("WM_DELETEITEM", 0) == 0;
                             }),
              heard.end());
  EXPECT_EQ(std::vector<std::string>{}, heard);
  EXPECT_EQ(LB_ERR, SendMessage(list, LB_GETCURSEL, 0, 0));
}

class QuietListBoxInput : public ListBoxInput {
protected:
  // The same style without LBS_NOTIFY.
  void SetUp() override { Make(spy::kListStyle & ~LBS_NOTIFY); }
};

TEST_F(QuietListBoxInput, WithoutNotifyStyleClicksTellNothing) {
  spy::ClickEntry(list, 1);
  spy::DoubleClickEntry(list, 2);
  EXPECT_EQ(std::vector<std::string>{}, spy.Take());
  // The clicks still select: the double click leaves entry 2 selected.
  EXPECT_EQ(2, SendMessage(list, LB_GETCURSEL, 0, 0));
}

// --- The window manager under the controls ---

TEST(WindowManager, DialogItemsAreFoundByIdentifier) {
  Spy spy;
  HWND owner = spy::CreateOwner(spy);
  HWND list = spy::CreateListBox(owner);
  HWND label = spy::CreateControl(
      owner, "static", "Program:", WS_CHILD | WS_VISIBLE | SS_LEFT, 200);
  HWND ok = spy::CreateControl(owner, "button", "OK",
                               WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 1);
  HWND child = spy::CreateControl(owner, spy.className(), "", WS_CHILD, 300,
                                  RECT{0, 0, 10, 10}, &spy);
  struct Case {
    HWND hwnd;
    int id;
  } cases[] = {{list, spy::kListId}, {label, 200}, {ok, 1}, {child, 300}};
  for (const Case &c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.id));
    ASSERT_TRUE(c.hwnd);
    EXPECT_EQ(c.hwnd, GetDlgItem(owner, c.id));
    EXPECT_EQ(c.id, GetDlgCtrlID(c.hwnd));
    EXPECT_EQ(owner, GetParent(c.hwnd));
  }
  // Lookups find only direct children. An unknown identifier, the list box asked for itself, and a
  // null parent all give nullptr, and the top-level owner has no parent.
  EXPECT_EQ(nullptr, GetDlgItem(owner, 999));
  EXPECT_EQ(nullptr, GetDlgItem(list, spy::kListId)); // not its own child
  EXPECT_EQ(nullptr, GetDlgItem(nullptr, 1));
  EXPECT_EQ(nullptr, GetParent(owner));

  // SendDlgItemMessage reaches the child with that identifier.
  EXPECT_EQ(0, SendDlgItemMessage(owner, spy::kListId, LB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>("x")));
  EXPECT_EQ(1, SendDlgItemMessage(owner, spy::kListId, LB_GETCOUNT, 0, 0));
  // An identifier with no child gives 0.
  EXPECT_EQ(0, SendDlgItemMessage(owner, 999, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(1, SendMessage(list, LB_GETCOUNT, 0, 0));
}

// The text a window is created with, then set and read back, byte for
// byte, for each kind of window.
TEST(WindowManager, WindowTextRoundTrips) {
  Spy spy;
  // The title mixes UTF-8 bytes with a byte that is not UTF-8, so the round trip is checked byte
  // for byte on a top-level window too.
  HWND owner = spy::CreateOwner(spy, "Pelmor \xE2\x80\x93 caf\xE9");
  struct Kind {
    const char *name;
    HWND hwnd;
    std::string created;
  } kinds[] = {
      {"top-level window", owner, "Pelmor \xE2\x80\x93 caf\xE9"},
      {"child window of a program class",
       spy::CreateControl(owner, spy.className(), "Child text", WS_CHILD, 300,
                          RECT{0, 0, 10, 10}, &spy),
       "Child text"},
      {"static",
       spy::CreateControl(owner, "static",
                          "Program:", WS_CHILD | WS_VISIBLE | SS_LEFT, 200),
       "Program:"},
      {"button",
       spy::CreateControl(owner, "button", "&Open",
                          WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 1),
       "&Open"},
  };
  // A path with non-UTF-8 bytes, the empty text, markup that must come back as written, and 300
  // bytes, all within the 512-byte buffer.
  const std::string texts[] = {"/home/u/\xFF\xFE odd.txt", "", "<b>x</b>",
                               std::string(300, 'p')};
  for (const Kind &k : kinds) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(k.hwnd);
    char buffer[512];
    EXPECT_EQ(static_cast<int>(k.created.size()),
              GetWindowText(k.hwnd, buffer, sizeof buffer));
    EXPECT_EQ(Quoted(k.created), Quoted(buffer));
    for (const std::string &text : texts) {
      EXPECT_TRUE(SetWindowText(k.hwnd, text.c_str()));
      EXPECT_EQ(static_cast<int>(text.size()), GetWindowTextLength(k.hwnd));
      EXPECT_EQ(static_cast<int>(text.size()),
                GetWindowText(k.hwnd, buffer, sizeof buffer));
      EXPECT_EQ(Quoted(text), Quoted(buffer));
    }
  }
  // The same through the dialog-item calls.
  EXPECT_TRUE(SetDlgItemText(owner, 200, "/usr/bin/vim"));
  char buffer[64];
  // 12 is the length of "/usr/bin/vim", without the terminator.
  EXPECT_EQ(12u, GetDlgItemText(owner, 200, buffer, sizeof buffer));
  EXPECT_STREQ("/usr/bin/vim", buffer);
}

// GetWindowText copies at most nMaxCount - 1 bytes and a terminator.
TEST(WindowManager, GetWindowTextTruncatesToBuffer) {
  Spy spy;
  HWND owner = spy::CreateOwner(spy, "program");
  HWND label =
      spy::CreateControl(owner, "static", "program", WS_CHILD | SS_LEFT, 200);
  // Each case gives the size passed, the bytes copied and the text expected. A size of 7 copies
  // six bytes and the terminator, a size of 1 copies only the terminator, and a size of 0 writes
  // nothing.
  struct Case {
    int max;
    int copied;
    const char *text;
  } cases[] = {{100, 7, "program"}, {8, 7, "program"}, {7, 6, "progra"},
               {2, 1, "p"},         {1, 0, ""},        {0, 0, nullptr}};
  for (HWND hwnd : {owner, label}) {
    for (const Case &c : cases) {
      SCOPED_TRACE((hwnd == owner ? "window, max " : "static, max ") +
                   std::to_string(c.max));
      char buffer[16];
      // '#' in every byte shows which bytes were written; buffer[c.copied + 1] stays within the 16
      // bytes for every case.
      std::fill(std::begin(buffer), std::end(buffer), '#');
      EXPECT_EQ(c.copied, GetWindowText(hwnd, buffer, c.max));
      if (c.text) {
        EXPECT_EQ('\0', buffer[c.copied]) << "terminator";
        EXPECT_EQ(Quoted(c.text), Quoted(std::string(buffer, c.copied)));
        EXPECT_EQ('#', buffer[c.copied + 1]) << "written past the terminator";
      } else {
        EXPECT_EQ('#', buffer[0]) << "nothing may be written";
      }
    }
  }
}

// WM_DESTROY goes to the window, then its children are destroyed one after
// the other (each WM_DESTROY, WM_NCDESTROY), then the window's WM_NCDESTROY.
TEST(WindowManager, DestroyOrderWithTwoChildren) {
  Spy spy({WM_DESTROY, WM_NCDESTROY});
  HWND owner = spy::CreateOwner(spy);
  HWND child1 = spy::CreateControl(owner, spy.className(), "", WS_CHILD, 1,
                                   RECT{0, 0, 10, 10}, &spy);
  HWND child2 = spy::CreateControl(owner, spy.className(), "", WS_CHILD, 2,
                                   RECT{0, 0, 10, 10}, &spy);
  ASSERT_TRUE(child1 && child2);
  spy.Name(owner, "owner");
  spy.Name(child1, "child1");
  spy.Name(child2, "child2");
  const std::pair<HWND, const char *> all[] = {
      {owner, "owner"}, {child1, "child1"}, {child2, "child2"}};
  // After each recorded message, notes which of the three windows still exist. Each window
  // outlives its own WM_NCDESTROY, child1 is gone before child2's WM_DESTROY, and the owner goes
  // last.
  spy.onMessage = [&](HWND, UINT, WPARAM, LPARAM) {
    std::string alive = "  alive:";
    for (const auto &w : all)
      if (IsWindow(w.first))
        alive += std::string(" ") + w.second;
    spy.Note(alive);
  };

  EXPECT_TRUE(DestroyWindow(owner));
  EXPECT_EQ(
      (std::vector<std::string>{
          "owner: WM_DESTROY", "  alive: owner child1 child2",
          "child1: WM_DESTROY", "  alive: owner child1 child2",
          "child1: WM_NCDESTROY", "  alive: owner child1 child2",
          "child2: WM_DESTROY", "  alive: owner child2", "child2: WM_NCDESTROY",
          "  alive: owner child2", "owner: WM_NCDESTROY", "  alive: owner"}),
      spy.Take());
  for (const auto &w : all)
    EXPECT_FALSE(IsWindow(w.first)) << w.second;
  // Destroying a window a second time fails.
  EXPECT_FALSE(DestroyWindow(owner));
  EXPECT_FALSE(DestroyWindow(child1));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(std::vector<std::string>{}, spy.Take());
}

// WM_COMMAND: identifier in wParam, sender in the low and notification
// code in the high word of lParam.
TEST(WindowManager, CommandParametersRoundTrip) {
  Spy spy;
  HWND owner = spy::CreateOwner(spy);
  HWND list = spy::CreateListBox(owner);
  spy.Name(list, "list");
  spy.Take();
  // Builds a handle from a number, for senders that are not real windows.
  const auto handle = [](std::uintptr_t n) {
    return reinterpret_cast<HWND>(n);
  };
  // The sender travels in the low word, so only handles up to 0xFFFF round-trip. 0xFFFF fills both
  // words, and the list case needs the list box's handle to fit too.
  struct Case {
    int id;
    UINT code;
    HWND sender;
  } cases[] = {{spy::kListId, LBN_SELCHANGE, list},
               {spy::kListId, LBN_DBLCLK, list},
               {1, BN_CLICKED, handle(1)},
               {0xFFFF, 0xFFFF, handle(0xFFFF)},
               {0, 0, nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.id) + " code " +
                 std::to_string(c.code));
    CommandParams p = MakeCommand(c.id, c.code, c.sender);
    EXPECT_EQ(static_cast<WPARAM>(c.id), p.wParam);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c.sender), LOWORD(p.lParam));
    EXPECT_EQ(c.code, HIWORD(p.lParam));
    Command back = UnpackCommand(p.wParam, p.lParam);
    EXPECT_EQ(c.id, back.id);
    EXPECT_EQ(c.code, back.code);
    EXPECT_EQ(c.sender, back.sender);

    // SendCommand must reach the owner as a single WM_COMMAND line with the same fields; NameOf
    // names the sender as the spy knows it.
    SendCommand(owner, c.id, c.code, c.sender);
    EXPECT_EQ(std::vector<std::string>{"WM_COMMAND id=" + std::to_string(c.id) +
                                       " code=" + std::to_string(c.code) +
                                       " from=" + spy.NameOf(c.sender)},
              spy.Take());
  }
}

} // namespace
