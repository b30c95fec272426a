// Document selection and program list editing on real controls, with the
// profile in the test's own configuration folder.
#include "launcher_window.h"
#include "scratchdesktop.h"
#include "testenv.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <optional>

namespace {

// Every test in this file reads and writes this one profile under the test's configuration folder,
// so each test rewrites it or removes the folder before relying on its contents.
std::string ProfilePath() { return ConfigDir() + "/pelmor.ini"; }

// The folder is made first because many tests start with remove_all on it; the file is then
// replaced whole, so a later call discards whatever an earlier case or window left.
void WriteProfileFile(const std::string &text) {
  std::filesystem::create_directories(ConfigDir());
  WriteWholeFile(ProfilePath(), text);
}

// Gives ExtensionOf a buffer of EXT_BUF chars and returns its text up to the first NUL, so rows
// can compare plain strings.
std::string Ext(const char *path) {
  char buf[EXT_BUF];
  ExtensionOf(path, buf);
  return buf;
}

// The table fixes the extension rules: only the last component counts, with '\\' and '/' both
// ending a folder; leading blanks are skipped; a component named "." or ".." has none; a bare
// trailing dot gives "."; a leading dot starts an extension, so ".bashrc" gives ".bas"; at most
// three characters follow the dot ("README.TEXT" gives ".TEX"), counted as characters and not
// bytes, as the Cyrillic row shows.
TEST(Extension, RuleTable) {
  struct Case {
    const char *path;
    const char *ext;
  } cases[] = {
      {"C:\\NOTES\\PLAN.TXT", ".TXT"},
      {"c:\\notes\\plan.txt", ".txt"},
      {"/home/me/plan.txt", ".txt"},
      {"   /home/me/plan.txt", ".txt"},
      {"C:\\README.TEXT", ".TEX"},
      {"C:\\NOTES\\PLAN.", "."},
      {"C:\\DATA\\REPORT", ""},
      {"C:\\DATA.OLD\\REPORT", ""},
      {"/data.old/report", ""},
      {"C:\\DIR\\.", ""},
      {"C:\\DIR\\..", ""},
      {"/dir/..", ""},
      {".", ""},
      {"..", ""},
      {"C:..", ""},
      {"C:NAME.EXT", ".EXT"},
      {"C:.", ""},
      {"dir/name:with.colon", ".col"},
      {"a:b/c.d", ".d"},
      {"mixed\\sep/x.tar.gz", ".gz"},
      {"/home/me/.bashrc", ".bas"},
      {"/home/me/My Notes/plan v2.md", ".md"},
      {"/tmp/résumé.тхтx", ".тхт"},
      {"/tmp/a.\xe2\x82", ".\xe2\x82"},
      {"", ""},
  };
  // Each failure names its path, so one broken rule does not hide the rest.
  for (const Case &c : cases)
    EXPECT_EQ(Ext(c.path), c.ext) << "path: " << c.path;
}

// The loop starts from "/" and adds 17-byte folders until the size reaches 300: 18 of them, 307
// bytes. The dots in those folders must not count; only "letter.odt" gives the answer.
TEST(Extension, WholePathCountsHoweverDeep) {
  std::string deep = "/";
  while (deep.size() < 300)
    deep += "folder.with.dots/";
  EXPECT_EQ(Ext((deep + "letter.odt").c_str()), ".odt");
}

// The section header is spelled exactly as the extension. Entries load in ProgN order, the first
// is selected and copied into the program field, and OK, Add, Delete and To Top all become
// enabled.
TEST(SetDocument, LoadsSectionSelectsFirstAndEnablesButtons) {
  WriteProfileFile("[.TXT]\nProg0=/usr/bin/editor\nProg1=/opt/viewer\n");
  LauncherWindow w;
  SetDocument(w.hWnd, "/notes/PLAN.TXT");
  EXPECT_EQ(w.Entries(),
            (std::vector<std::string>{"/usr/bin/editor", "/opt/viewer"}));
  EXPECT_EQ(w.Selection(), 0);
  // szExt is the global that keeps the extension of the shown document, in the document's own
  // letter case.
  EXPECT_STREQ(szExt, ".TXT");
  EXPECT_EQ(w.Field(ID_PROGRAM), "/usr/bin/editor");
  EXPECT_EQ(w.Field(ID_DOCUMENT), "/notes/PLAN.TXT");
  for (int id : {IDOK, ID_ADD, ID_DELETE, ID_TO_TOP})
    EXPECT_TRUE(w.Enabled(id)) << "control " << id;
}

// A lower-case header still serves an upper-case extension, so section lookup ignores letter case.
TEST(SetDocument, SectionsMatchWithoutLetterCase) {
  WriteProfileFile("[.txt]\nProg0=/usr/bin/editor\n");
  LauncherWindow w;
  SetDocument(w.hWnd, "/notes/PLAN.TXT");
  EXPECT_EQ(w.Entries(), std::vector<std::string>{"/usr/bin/editor"});
}

// Both the empty document and an extension without a section leave no entries, no selection and
// every button disabled, while the document field still shows the given text unchanged.
TEST(SetDocument, EmptyOrUnknownLeavesEverythingDisabled) {
  WriteProfileFile("[.TXT]\nProg0=/usr/bin/editor\n");
  for (const char *doc : {"", "/notes/plan.odt"}) {
    LauncherWindow w;
    SetDocument(w.hWnd, doc);
    EXPECT_TRUE(w.Entries().empty()) << doc;
    EXPECT_EQ(w.Selection(), -1) << doc;
    EXPECT_EQ(w.Field(ID_PROGRAM), "") << doc;
    EXPECT_EQ(w.Field(ID_DOCUMENT), doc);
    for (int id : {IDOK, ID_ADD, ID_DELETE, ID_TO_TOP})
      EXPECT_FALSE(w.Enabled(id)) << doc << " control " << id;
  }
}

// Rows fix where the list ends: at a value starting with '+', or at the first missing ProgN. An
// empty value is still an entry, a gap (Prog2 missing) hides Prog3, and a list starting at Prog1
// is empty.
TEST(SetDocument, ListEndsAtFirstMissingKeyOrPlus) {
  struct Case {
    const char *section;
    std::vector<std::string> entries;
  } cases[] = {
      {"Prog0=/a\nProg1=+stop\nProg2=/c\n", {"/a"}},
      {"Prog0=+\nProg1=/b\n", {}},
      {"Prog0=\nProg1=/b\n", {"", "/b"}},
      {"Prog0=/a\nProg1=/b\nProg3=/d\n", {"/a", "/b"}},
      {"Prog1=/b\n", {}},
  };
  // Loading happens inside SetDocument, so each row writes its profile first and then uses a fresh
  // window.
  for (const Case &c : cases) {
    WriteProfileFile(std::string("[.txt]\n") + c.section);
    LauncherWindow w;
    SetDocument(w.hWnd, "/x/doc.txt");
    EXPECT_EQ(w.Entries(), c.entries) << c.section;
  }
}

TEST(SetDocument, LongValuesLoadWhole) {
  // A 1000-byte value is far above the 128 bytes that Get in the profile helpers uses by default;
  // it must still reach the list and the program field whole.
  std::string prog = "/opt/" + std::string(1000, 'p') + "/tool";
  WriteProfileFile("[.txt]\nProg0=" + prog + "\n");
  LauncherWindow w;
  SetDocument(w.hWnd, "/x/doc.txt");
  EXPECT_EQ(w.Entries(), std::vector<std::string>{prog});
  EXPECT_EQ(w.Field(ID_PROGRAM), prog);
}

// Values are read into a buffer of the longest path: only a longer value is
// cut, and never inside a character.
TEST(SetDocument, ValuesLongerThanAPathAreCut) {
  // The value is PATH_MAX+101 bytes. With a buffer of PATH_MAX and one byte for the terminator,
  // PATH_MAX-1 bytes are kept (4095 when PATH_MAX is 4096), and the cut must not disturb reading
  // the next key.
  std::string prog = "/" + std::string(PATH_MAX + 100, 'p');
  WriteProfileFile("[.txt]\nProg0=" + prog + "\nProg1=/next\n");
  LauncherWindow w;
  SetDocument(w.hWnd, "/x/doc.txt");
  EXPECT_EQ(w.Entries(),
            (std::vector<std::string>{prog.substr(0, PATH_MAX - 1), "/next"}));
}

// The click goes through the list's viewport, so the list's own selection handling runs rather
// than LB_SETCURSEL, and it must update the field and enable Delete and OK.
TEST(ProgramList, UserClickShowsEntryAndDoubleClickLaunchesOnlyWhenEnabled) {
  WriteProfileFile("[.txt]\nProg0=/a\nProg1=/b\n");
  LauncherWindow w;
  SetDocument(w.hWnd, "/x/doc.txt");
  w.Show();
  auto *list = qobject_cast<QListWidget *>(LauncherWindow::WidgetOf(w.hList));
  QRect r = list->visualItemRect(list->item(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(w.Selection(), 1);
  EXPECT_EQ(w.Field(ID_PROGRAM), "/b");
  EXPECT_TRUE(w.Enabled(ID_DELETE));
  EXPECT_TRUE(w.Enabled(IDOK));

  // With no document OK is disabled: a double click only moves the focus.
  SetDocument(w.hWnd, "");
  // SetDocument("") emptied the list, so one item is put back directly to have something to
  // double-click; with OK disabled the window must survive.
  SendMessage(w.hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("/c"));
  r = list->visualItemRect(list->item(0));
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_TRUE(IsWindow(w.hWnd));
  EXPECT_EQ(GetFocus(), w.hList);
}

// Add, Delete and To Top: a table of starting lists, a command and the list,
// selection and profile section that must follow.
struct EditCase {
  // Names the row in SCOPED_TRACE output.
  const char *name;
  std::vector<std::string> before;
  int select;               // -1: nothing selected
  // Typed after SelChange, so it replaces the selected entry's text in the field.
  const char *programField; // set after selecting (a browsed program), or null
  const char *document;
  int command;
  std::vector<std::string> after;
  int selAfter;
  // Whether the profile must differ from its text before the command; when false it must stay byte
  // for byte.
  bool written;
};

// Builds the exact section text the profile is expected to hold, numbering from Prog0; {"/a","/b"}
// gives "[.txt]\nProg0=/a\nProg1=/b\n". An empty list gives "", matching the row where deleting
// the only entry removes the whole section.
std::string Section(const std::vector<std::string> &entries,
                    const char *ext = ".txt") {
  if (entries.empty())
    return "";
  std::string s = std::string("[") + ext + "]\n";
  for (size_t i = 0; i < entries.size(); i++)
    s += "Prog" + std::to_string(i) + "=" + entries[i] + "\n";
  return s;
}

// Add appends and selects the new entry but refuses one equal up to letter case, an empty or
// multi-line program, and a document whose extension is missing, a bare dot or one containing ']'.
// Delete selects the follower, or the new last entry; To Top of the first entry writes nothing.
TEST(Editing, CommandTable) {
  // clang-format off
  const EditCase cases[] = {
      {"add to empty list", {}, -1, "/usr/bin/vi", "/d/a.txt", ID_ADD,
       {"/usr/bin/vi"}, 0, true},
      {"add appends last", {"/a", "/b"}, -1, "/c", "/d/a.txt", ID_ADD,
       {"/a", "/b", "/c"}, 2, true},
      {"add refuses an equal entry, case ignored", {"/APPS/EDIT"}, -1,
       "/apps/edit", "/d/a.txt", ID_ADD, {"/APPS/EDIT"}, -1, false},
      {"add accepts a prefix of an entry", {"/usr/bin/vim"}, -1, "/usr/bin/vi",
       "/d/a.txt", ID_ADD, {"/usr/bin/vim", "/usr/bin/vi"}, 1, true},
      {"add accepts an entry's extension", {"/apps/ed"}, -1, "/apps/edit",
       "/d/a.txt", ID_ADD, {"/apps/ed", "/apps/edit"}, 1, true},
      {"add of the selected entry does nothing", {"/a", "/b"}, 1, nullptr,
       "/d/a.txt", ID_ADD, {"/a", "/b"}, 1, false},
      {"add without extension does nothing", {}, -1, "/c", "/d/README",
       ID_ADD, {}, -1, false},
      {"add with a bare dot does nothing", {}, -1, "/c", "/d/plan.", ID_ADD,
       {}, -1, false},
      {"add with empty program does nothing", {"/a"}, -1, "", "/d/a.txt",
       ID_ADD, {"/a"}, -1, false},
      {"add of a program with a line break does nothing", {"/a"}, -1,
       "/bin/x\nProg9=/evil", "/d/a.txt", ID_ADD, {"/a"}, -1, false},
      {"add for an extension the profile cannot name does nothing", {}, -1,
       "/c", "/d/a.x]y", ID_ADD, {}, -1, false},
      {"delete middle selects follower", {"/a", "/b", "/c"}, 1, nullptr,
       "/d/a.txt", ID_DELETE, {"/a", "/c"}, 1, true},
      {"delete last selects new last", {"/a", "/b", "/c"}, 2, nullptr,
       "/d/a.txt", ID_DELETE, {"/a", "/b"}, 1, true},
      {"delete only entry removes section", {"/a"}, 0, nullptr, "/d/a.txt",
       ID_DELETE, {}, -1, true},
      {"delete with nothing selected", {"/a"}, -1, nullptr, "/d/a.txt",
       ID_DELETE, {"/a"}, -1, false},
      {"to top of third", {"/x", "/y", "/z"}, 2, nullptr, "/d/a.txt",
       ID_TO_TOP, {"/z", "/x", "/y"}, 0, true},
      {"to top of first writes nothing", {"/x", "/y"}, 0, nullptr, "/d/a.txt",
       ID_TO_TOP, {"/x", "/y"}, 0, false},
      {"to top with nothing selected", {"/x", "/y"}, -1, nullptr, "/d/a.txt",
       ID_TO_TOP, {"/x", "/y"}, -1, false},
  };
  // clang-format on
  for (const EditCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the folder gives rows with an empty starting list no profile at all.
    std::filesystem::remove_all(ConfigDir());
    // An unrelated section goes first so that each written row also proves other sections are kept
    // unchanged and in front.
    if (!c.before.empty())
      WriteProfileFile("[other]\nkey=kept\n" + Section(c.before));
    LauncherWindow w;
    SetDocument(w.hWnd, c.document);
    // An index of -1 clears the selection; SelChange then copies the selection into the program
    // field as a user's choice would.
    SendMessage(w.hList, LB_SETCURSEL, c.select, 0);
    SelChange(w.hWnd);
    if (c.programField)
      SetDlgItemText(w.hWnd, ID_PROGRAM, c.programField);
    // The enabled state is recomputed here, so a command sent while its button is disabled still
    // reaches the window.
    SetButtons(w.hWnd);
    std::string fileBefore = ReadWholeFile(ProfilePath());
    // Commands arrive also while their button is disabled.
    w.Command(c.command);
    EXPECT_EQ(w.Entries(), c.after);
    EXPECT_EQ(w.Selection(), c.selAfter);
    std::string fileAfter = ReadWholeFile(ProfilePath());
    // Rows that must not write compare with the file as it was just before the command.
    if (!c.written) {
      EXPECT_EQ(fileAfter, fileBefore);
    } else {
      std::string expected = Section(c.after);
      // When after is empty, Section gives "" and the file must hold only the kept section.
      std::string kept = c.before.empty() ? "" : "[other]\nkey=kept\n";
      EXPECT_EQ(fileAfter, kept + expected);
      // The program field follows the selection after an edit.
      if (c.selAfter >= 0)
        EXPECT_EQ(w.Field(ID_PROGRAM), c.after[c.selAfter]);
      else
        EXPECT_EQ(w.Field(ID_PROGRAM), "");
    }
  }
}

// What the list holds comes back from the profile exactly, also texts
// with blanks at their ends or in quotes.
TEST(Editing, ProgramTextsComeBackExactly) {
  // Texts with blanks at either end, quotes, '=' and ';' must survive the write and the read
  // unchanged.
  const std::vector<std::string> texts = {
      "/opt/My Tool ", " /opt/lead",     "'single'", "\"double\"",
      "a\"b ",         "/usr/bin/plain", "x=y;z"};
  {
    // This window is destroyed at the end of the block, so the second window reads only what was
    // written to the profile.
    LauncherWindow w;
    SetDocument(w.hWnd, "/d/a.txt");
    for (const std::string &t : texts) {
      // Clearing the selection makes each Add take the typed text as a new program.
      SendMessage(w.hList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      SetDlgItemText(w.hWnd, ID_PROGRAM, t.c_str());
      w.Command(ID_ADD);
    }
  }
  LauncherWindow w;
  SetDocument(w.hWnd, "/d/a.txt");
  EXPECT_EQ(w.Entries(), texts);
}

// To Top must remove and reinsert only the moved entry: its item data becomes 0 while /x, now at
// index 1, keeps 77. An added entry also starts with 0.
TEST(Editing, ItemDataOfAddedAndMovedEntriesIsZero) {
  WriteProfileFile(Section({"/x", "/y", "/z"}));
  LauncherWindow w;
  SetDocument(w.hWnd, "/d/a.txt");
  for (int i = 0; i < 3; i++)
    SendMessage(w.hList, LB_SETITEMDATA, i, 77);
  SendMessage(w.hList, LB_SETCURSEL, 2, 0);
  w.Command(ID_TO_TOP);
  EXPECT_EQ(SendMessage(w.hList, LB_GETITEMDATA, 0, 0), 0);
  EXPECT_EQ(SendMessage(w.hList, LB_GETITEMDATA, 1, 0), 77);
  SendMessage(w.hList, LB_SETCURSEL, -1, 0);
  SetDlgItemText(w.hWnd, ID_PROGRAM, "/new");
  w.Command(ID_ADD);
  EXPECT_EQ(SendMessage(w.hList, LB_GETITEMDATA, 3, 0), 0);
}

// Every command, ID_MINIMIZE included, must leave the focus on the list, so focus is moved away
// before each one.
TEST(Editing, EveryCommandGivesTheListTheFocus) {
  WriteProfileFile(Section({"/x", "/y"}));
  LauncherWindow w;
  SetDocument(w.hWnd, "/d/a.txt");
  w.Show();
  for (int id : {ID_ADD, ID_DELETE, ID_TO_TOP, ID_MINIMIZE}) {
    SetFocus(GetDlgItem(w.hWnd, IDCANCEL));
    w.Command(id);
    EXPECT_EQ(GetFocus(), w.hList) << "command " << id;
  }
  // OK while disabled: nothing happens but the focus.
  SetDocument(w.hWnd, "");
  SetFocus(GetDlgItem(w.hWnd, IDCANCEL));
  w.Command(IDOK);
  EXPECT_TRUE(IsWindow(w.hWnd));
  EXPECT_EQ(GetFocus(), w.hList);
}

// The edit rules on their own: an edit names its entry by text and applies
// to the list as stored, which another window may have changed.
TEST(ListEdit, RulesTable) {
  // occurrence picks which of several equal entries is meant, 0 being the first; position is where
  // the entry stands afterwards, or where it stood for a delete, and -1 when no stored entry
  // matched.
  struct Case {
    const char *name;
    std::vector<std::string> stored;
    int kind;
    std::string text;
    long occurrence;
    std::vector<std::string> after;
    BOOL changed;
    long position;
  };
  // cut is exactly what loading shows for whole, as in ValuesLongerThanAPathAreCut; the row with
  // both checks that such a shortened entry still names the full stored value.
  const std::string cut(PATH_MAX - 1, 'x');
  const std::string whole = cut + "/tail";
  // clang-format off
  const Case cases[] = {
      {"to top moves the stored entry", {"a1", "a2", "a3"}, LISTEDIT_TO_TOP,
       "a3", 0, {"a3", "a1", "a2"}, TRUE, 0},
      {"to top of an entry already first", {"a2", "a1"}, LISTEDIT_TO_TOP, "a2",
       0, {"a2", "a1"}, FALSE, 0},
      {"to top of an entry deleted elsewhere never brings it back",
       {"a1", "a3"}, LISTEDIT_TO_TOP, "a2", 0, {"a1", "a3"}, FALSE, -1},
      {"to top keeps entries added elsewhere", {"a1", "a2", "new"},
       LISTEDIT_TO_TOP, "a2", 0, {"a2", "a1", "new"}, TRUE, 0},
      {"to top of the second of two equal entries", {"x", "y", "x"},
       LISTEDIT_TO_TOP, "x", 1, {"x", "x", "y"}, TRUE, 0},
      {"to top names entries exactly, letter case counts", {"a1", "A2"},
       LISTEDIT_TO_TOP, "a2", 0, {"a1", "A2"}, FALSE, -1},
      {"delete removes the stored entry", {"a2", "a1", "a3"}, LISTEDIT_DELETE,
       "a3", 0, {"a2", "a1"}, TRUE, 2},
      {"delete of an entry deleted elsewhere does nothing", {"a1", "a2"},
       LISTEDIT_DELETE, "a3", 0, {"a1", "a2"}, FALSE, -1},
      {"delete keeps entries added elsewhere", {"new", "a1", "a2"},
       LISTEDIT_DELETE, "a1", 0, {"new", "a2"}, TRUE, 1},
      {"delete of an occurrence no longer stored does nothing", {"x", "y"},
       LISTEDIT_DELETE, "x", 1, {"x", "y"}, FALSE, -1},
      {"add appends", {"a1"}, LISTEDIT_ADD, "a2", 0, {"a1", "a2"}, TRUE, 1},
      {"add never doubles an entry added elsewhere, case ignored",
       {"a1", "/Usr/Bin/VI"}, LISTEDIT_ADD, "/usr/bin/vi", 0,
       {"a1", "/Usr/Bin/VI"}, FALSE, 1},
      {"add ignores letter case beyond ASCII", {"/opt/Éditeur"}, LISTEDIT_ADD,
       "/opt/éditeur", 0, {"/opt/Éditeur"}, FALSE, 0},
      {"add to an empty list", {}, LISTEDIT_ADD, "a1", 0, {"a1"}, TRUE, 0},
      {"an entry cut when loaded names its whole stored value", {"a", whole},
       LISTEDIT_TO_TOP, cut, 0, {whole, "a"}, TRUE, 0},
      {"add first to an empty list", {}, LISTEDIT_ADD_FIRST, "a1", 0, {"a1"},
       TRUE, 0},
      {"add first goes before what is stored", {"a1", "a2"},
       LISTEDIT_ADD_FIRST, "s", 0, {"s", "a1", "a2"}, TRUE, 0},
      {"add first of a stored entry moves it, case ignored",
       {"a1", "/Usr/Bin/VI"}, LISTEDIT_ADD_FIRST, "/usr/bin/vi", 0,
       {"/Usr/Bin/VI", "a1"}, TRUE, 0},
      {"add first of the first entry changes nothing", {"a1", "a2"},
       LISTEDIT_ADD_FIRST, "A1", 0, {"a1", "a2"}, FALSE, 0},
  };
  // clang-format on
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // Each row edits a copy of its stored list. ApplyListEdit changes the vector in place and
  // reports changed and position. To Top and Delete match text exactly, while Add and Add First
  // ignore letter case, beyond ASCII too once LC_CTYPE is set above.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> list = c.stored;
    LISTEDIT edit;
    edit.kind = c.kind;
    edit.text = c.text;
    edit.occurrence = c.occurrence;
    ApplyListEdit(list, &edit);
    EXPECT_EQ(list, c.after);
    EXPECT_EQ(edit.changed, c.changed);
    EXPECT_EQ(edit.position, c.position);
  }
}

// Two windows on one list: each edit applies to what is stored, so neither
// undoes the other's.
TEST(Editing, TwoWindowsNeverUndoEachOthersEdits) {
  // The first window moves a2 to the top; the second still shows a1 a2 a3 and deletes a3. Saving
  // its own shown list would write a1 a2 and undo the move; deleting a3 by text from the stored
  // list gives a2 a1.
  WriteProfileFile(Section({"a1", "a2", "a3"}));
  LauncherWindow first, second;
  SetDocument(first.hWnd, "/d/one.txt");
  SetDocument(second.hWnd, "/d/two.txt");
  SendMessage(first.hList, LB_SETCURSEL, 1, 0);
  first.Command(ID_TO_TOP);
  EXPECT_EQ(ReadWholeFile(ProfilePath()), Section({"a2", "a1", "a3"}));
  // The second window still shows a1 a2 a3.
  SendMessage(second.hList, LB_SETCURSEL, 2, 0);
  second.Command(ID_DELETE);
  EXPECT_EQ(ReadWholeFile(ProfilePath()), Section({"a2", "a1"}));
  // It shows what is stored, with the entry that took a3's place selected.
  EXPECT_EQ(second.Entries(), (std::vector<std::string>{"a2", "a1"}));
  // Two entries remain, so index 1 is the new last, a1.
  EXPECT_EQ(second.Selection(), 1);
  EXPECT_EQ(second.Field(ID_PROGRAM), "a1");
}

// The window on /d/a.txt as a user leaves it: entry select selected and, when
// given, a browsed program in the program field (with nothing selected).
void ShowDocumentWithSelection(LauncherWindow &w, int select,
                               const char *program) {
  // The document is fixed at /d/a.txt; the typed program is set after SelChange so it overrides
  // the selected entry's text.
  SetDocument(w.hWnd, "/d/a.txt");
  SendMessage(w.hList, LB_SETCURSEL, select, 0);
  SelChange(w.hWnd);
  if (program)
    SetDlgItemText(w.hWnd, ID_PROGRAM, program);
}

// A window whose list is stale: another window changed the file after this
// one loaded it. The command applies to the stored list, and the window
// then shows what is stored.
TEST(Editing, StaleWindowTable) {
  // shown is loaded first and stored is written afterwards, as another window would write it. In
  // "delete keeps what was added elsewhere", a1 is deleted from a1 a2 b, leaving a2 b, and the
  // follower a2 at index 0 is selected.
  struct Case {
    const char *name;
    std::vector<std::string> shown;  // what the window loaded
    std::vector<std::string> stored; // what another window left meanwhile
    int select;
    const char *program; // typed into the program field, or null
    int command;
    std::vector<std::string> after; // the file and the window afterwards
    int selAfter;
  };
  // clang-format off
  const Case cases[] = {
      {"to top of an entry deleted elsewhere", {"a1", "a2", "a3"},
       {"a1", "a3"}, 1, nullptr, ID_TO_TOP, {"a1", "a3"}, 1},
      {"delete of an entry deleted elsewhere", {"a1", "a2", "a3"},
       {"a1", "a2"}, 2, nullptr, ID_DELETE, {"a1", "a2"}, 1},
      {"delete keeps what was added elsewhere", {"a1", "a2"},
       {"a1", "a2", "b"}, 0, nullptr, ID_DELETE, {"a2", "b"}, 0},
      {"to top keeps another window's order", {"a1", "a2", "a3"},
       {"a3", "a1", "a2"}, 2, nullptr, ID_TO_TOP, {"a3", "a1", "a2"}, 0},
      {"add of a program added elsewhere", {"a1"}, {"a1", "/Bin/Ed"}, -1,
       "/bin/ed", ID_ADD, {"a1", "/Bin/Ed"}, 1},
      {"add after a delete elsewhere", {"a1", "a2"}, {"a2"}, -1, "/bin/ed",
       ID_ADD, {"a2", "/bin/ed"}, 1},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteProfileFile(Section(c.shown));
    LauncherWindow w;
    ShowDocumentWithSelection(w, c.select, c.program);
    // The buttons reflect the loaded list, before the file changes under the window.
    SetButtons(w.hWnd);
    // Written after loading, so the window's list is stale when the command arrives.
    WriteProfileFile(Section(c.stored));
    w.Command(c.command);
    EXPECT_EQ(ReadWholeFile(ProfilePath()), Section(c.after));
    EXPECT_EQ(w.Entries(), c.after);
    EXPECT_EQ(w.Selection(), c.selAfter);
    // Every row ends with an entry selected, so indexing after with selAfter stays in range.
    EXPECT_EQ(w.Field(ID_PROGRAM), c.after[c.selAfter]);
  }
}

// Showing the stored list again (on activation) keeps the selection on the
// same entry, and a browsed program in the program field.
TEST(Editing, ShowStoredListKeepsTheSelectionByText) {
  // The selection is matched by text: "b" selected at index 1 moves to index 2 in c a b; a
  // vanished entry passes the selection to its follower at the same index, or to the new last; an
  // empty list leaves nothing selected and an empty field.
  struct Case {
    const char *name;
    std::vector<std::string> stored;
    int select;
    const char *program; // a browsed program, shown with nothing selected
    int selAfter;
    std::string field;
  };
  const Case cases[] = {
      {"the entry moved", {"c", "a", "b"}, 1, nullptr, 2, "b"},
      {"the entry went: its follower", {"a", "c"}, 1, nullptr, 1, "c"},
      {"the last entry went: the new last", {"a"}, 2, nullptr, 0, "a"},
      {"everything went", {}, 1, nullptr, -1, ""},
      {"a browsed program stays", {"b", "a"}, -1, "/bin/ed", -1, "/bin/ed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteProfileFile(Section({"a", "b", "c"}));
    LauncherWindow w;
    ShowDocumentWithSelection(w, c.select, c.program);
    WriteProfileFile(Section(c.stored));
    ShowStoredList(w.hWnd);
    EXPECT_EQ(w.Entries(), c.stored);
    EXPECT_EQ(w.Selection(), c.selAfter);
    EXPECT_EQ(w.Field(ID_PROGRAM), c.field);
    // Delete is enabled exactly when an entry is selected after the list is shown again.
    EXPECT_EQ(w.Enabled(ID_DELETE), c.selAfter >= 0);
  }
}

// A save that fails is shown: the window shows the list as stored, with the
// same entry selected, and a message box names the file and the reason;
// standard error says the same in one line.
TEST(Editing, FailedSaveIsShownAndTheStoredListKept) {
  // The profile is made read-only for everyone, so each command's save fails with "Permission
  // denied".
  const std::vector<std::string> stored{"/a", "/b", "/c"};
  WriteProfileFile(Section(stored));
  std::filesystem::permissions(ProfilePath(),
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
  const struct {
    int command;
    int select;
    const char *program;
  } commands[] = {
      {ID_TO_TOP, 2, nullptr}, {ID_DELETE, 1, nullptr}, {ID_ADD, -1, "/new"}};
  for (const auto &c : commands) {
    SCOPED_TRACE("command " + std::to_string(c.command));
    LauncherWindow w;
    ShowDocumentWithSelection(w, c.select, c.program);
    // MessageBoxes records each box's text and whether its owner window was enabled while the box
    // was up.
    MessageBoxes boxes;
    testing::internal::CaptureStderr();
    w.Command(c.command);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(boxes.shown.size(), 1u);
    const std::string &text = boxes.shown[0];
    EXPECT_NE(text.find(ProfilePath()), std::string::npos) << text;
    EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
    EXPECT_FALSE(boxes.ownerEnabled[0])
        << "the window took input under the box";
    EXPECT_TRUE(IsWindowEnabled(w.hWnd));
    EXPECT_EQ(w.Entries(), stored);
    EXPECT_EQ(w.Selection(), c.select);
    // The Add row keeps the browsed program in the field; the other rows keep the selected stored
    // entry.
    EXPECT_EQ(w.Field(ID_PROGRAM), c.program ? c.program : stored[c.select]);
    EXPECT_EQ(ReadWholeFile(ProfilePath()), Section(stored));
    // The path must appear once in standard error: one line per failure, not repeated.
    size_t lines = 0;
    for (size_t at = err.find(ProfilePath()); at != std::string::npos;
         at = err.find(ProfilePath(), at + 1))
      lines++;
    EXPECT_EQ(lines, 1u) << err;
  }
}

// Lists of any length: nothing counts or numbers entries in 16 bits.
TEST(Editing, ToTopOnAListLongerThan32767KeepsEveryEntry) {
  // 32770 is just above 32767, the largest signed 16-bit value, so an index or count kept in 16
  // bits would wrap on the last entry.
  const int n = 32770;
  std::vector<std::string> entries;
  for (int i = 0; i < n; i++)
    entries.push_back("/p" + std::to_string(i));
  WriteProfileFile(Section(entries));
  LauncherWindow w;
  SetDocument(w.hWnd, "/d/a.txt");
  ASSERT_EQ(SendMessage(w.hList, LB_GETCOUNT, 0, 0), n);
  SendMessage(w.hList, LB_SETCURSEL, n - 1, 0);
  w.Command(ID_TO_TOP);
  std::vector<std::string> expected = entries;
  // Expected order: the last entry copied to the front, then the original last dropped.
  expected.insert(expected.begin(), expected.back());
  expected.pop_back();
  // Comparing with == inside EXPECT_EQ makes a failure print a bool rather than two lists of 32770
  // entries.
  EXPECT_EQ(ReadWholeFile(ProfilePath()) == Section(expected), true);
  EXPECT_EQ(w.Entries() == expected, true);
  EXPECT_EQ(w.Selection(), 0);
}

// ---------------------------------------------------------------------------
// Suggestions: an empty list offers the desktop's programs for the document.

// Two programs for plain text; the user made Notes the default, although Pad
// is registered first.
class Suggestions : public ::testing::Test {
protected:
  // Pad is registered first, but the mime apps file makes Notes the default, so the suggestions
  // read {notes, pad}: the default first, then the rest. The profile is removed so that nothing is
  // stored.
  void SetUp() override {
    pad = desktop.AddEntry("org.example.Pad.desktop", "Pad", "text/plain;",
                           "pad");
    notes = desktop.AddEntry("org.example.Notes.desktop", "Notes",
                             "text/plain;", "notes");
    desktop.SetMimeApps(
        "[Default Applications]\ntext/plain=org.example.Notes.desktop\n");
    txt = desktop.Document("plan.txt", "plain words\n");
    // A document without an extension; the rows expect it to be suggested the same programs as
    // plan.txt.
    bare = desktop.Document("plan", "plain words\n");
    std::filesystem::remove_all(ConfigDir());
  }

  ScratchDesktop desktop;
  // pad and notes hold what AddEntry returned, the text the list and program field are expected to
  // show.
  std::string pad, notes, txt, bare;
};

// Suggestions appear only while nothing is stored. Add or To Top of a suggestion stores it as the
// first entry, before whatever another window stored, moving it there if already stored; Delete
// ignores a suggestion, and nothing is stored for a document without an extension.
TEST_F(Suggestions, RulesTable) {
  const std::string ed = "/bin/ed";
  const std::string kUnchanged = "<unchanged>";
  struct Case {
    const char *name;
    std::vector<std::string> stored; // before the document is shown
    const std::string *document;
    // -2 keeps the selection SetDocument made; -1 clears it.
    int select;          // selected before the command; -2: as shown
    const char *program; // a browsed program, or null
    // A list another window writes after the buttons are set and before the command.
    std::optional<std::vector<std::string>> meanwhile; // another window
    int command;                                       // 0: none
    std::vector<std::string> entries;
    int selAfter;
    bool suggested;
    // In the row where the only stored entry is deleted, "" means the file is left empty rather
    // than removed.
    std::string file; // the [.txt] section afterwards, or kUnchanged
  };
  // clang-format off
  const Case cases[] = {
      {"an empty list offers the default first, selected", {}, &txt, -2,
       nullptr, {}, 0, {notes, pad}, 0, true, kUnchanged},
      {"a stored list offers nothing else", {ed}, &txt, -2, nullptr, {}, 0,
       {ed}, 0, false, kUnchanged},
      {"a document without an extension gets suggestions", {}, &bare, -2,
       nullptr, {}, 0, {notes, pad}, 0, true, kUnchanged},
      {"looking at another suggestion writes nothing", {}, &txt, 1, nullptr,
       {}, 0, {notes, pad}, 1, true, kUnchanged},
      {"add stores the default as the first entry", {}, &txt, -2, nullptr, {},
       ID_ADD, {notes}, 0, false, Section({notes})},
      {"add stores the selected suggestion", {}, &txt, 1, nullptr, {}, ID_ADD,
       {pad}, 0, false, Section({pad})},
      {"to top stores the selected suggestion", {}, &txt, 1, nullptr, {},
       ID_TO_TOP, {pad}, 0, false, Section({pad})},
      {"to top stores the default too", {}, &txt, 0, nullptr, {}, ID_TO_TOP,
       {notes}, 0, false, Section({notes})},
      {"delete does nothing on a suggestion", {}, &txt, 1, nullptr, {},
       ID_DELETE, {notes, pad}, 1, true, kUnchanged},
      {"add stays refused without an extension", {}, &bare, -2, nullptr, {},
       ID_ADD, {notes, pad}, 0, true, kUnchanged},
      {"to top stays refused without an extension", {}, &bare, 1, nullptr, {},
       ID_TO_TOP, {notes, pad}, 1, true, kUnchanged},
      {"add of a browsed program beside suggestions", {}, &txt, -1, "/bin/ed",
       {}, ID_ADD, {ed}, 0, false, Section({ed})},
      {"add puts the suggestion before what another window stored", {}, &txt,
       1, nullptr, std::vector<std::string>{ed}, ID_ADD, {pad, ed}, 0, false,
       Section({pad, ed})},
      {"add of a suggestion another window stored moves it first", {}, &txt,
       0, nullptr, std::vector<std::string>{ed, notes}, ID_ADD, {notes, ed}, 0,
       false, Section({notes, ed})},
      {"deleting the only stored entry offers the suggestions", {ed}, &txt, 0,
       nullptr, {}, ID_DELETE, {notes, pad}, 0, true, ""},
      {"to top of a stored entry is as before", {ed, pad}, &txt, 1, nullptr,
       {}, ID_TO_TOP, {pad, ed}, 0, false, Section({pad, ed})},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(ConfigDir());
    if (!c.stored.empty())
      WriteProfileFile(Section(c.stored));
    const std::string before = ReadWholeFile(ProfilePath());
    LauncherWindow w;
    SetDocument(w.hWnd, c.document->c_str());
    // Selecting goes through SelChange so that the program field follows, as in the other tables.
    if (c.select != -2) {
      SendMessage(w.hList, LB_SETCURSEL, c.select, 0);
      SelChange(w.hWnd);
    }
    if (c.program)
      SetDlgItemText(w.hWnd, ID_PROGRAM, c.program);
    SetButtons(w.hWnd);
    // Written only now, so the command meets a list that changed after the window loaded it.
    if (c.meanwhile)
      WriteProfileFile(Section(*c.meanwhile));
    if (c.command)
      w.Command(c.command);
    EXPECT_EQ(w.Entries(), c.entries);
    EXPECT_EQ(w.Selection(), c.selAfter);
    // bSuggested is the global flag telling whether the shown list is suggestions rather than
    // stored entries.
    EXPECT_EQ(bool(bSuggested), c.suggested);
    EXPECT_EQ(w.Field(ID_PROGRAM), c.selAfter >= 0 ? c.entries[c.selAfter]
                                   : c.program     ? c.program
                                                   : "");
    // OK starts what is selected; Delete has nothing to remove from a
    // suggestion.
    EXPECT_TRUE(w.Enabled(IDOK));
    // Delete needs a stored entry selected; a selected suggestion never enables it.
    EXPECT_EQ(w.Enabled(ID_DELETE), !c.suggested && c.selAfter >= 0);
    EXPECT_EQ(w.Enabled(ID_TO_TOP), c.selAfter >= 0);
    if (c.file == kUnchanged)
      EXPECT_EQ(ReadWholeFile(ProfilePath()), before);
    else
      EXPECT_EQ(ReadWholeFile(ProfilePath()), c.file);
    // When nothing was ever stored, only looked at or refused, the profile must not even be
    // created.
    if (c.meanwhile == std::nullopt && c.stored.empty() &&
        c.file == kUnchanged) {
      EXPECT_FALSE(std::filesystem::exists(ProfilePath()))
          << "the profile was written";
    }
  }
}

// Showing the list again on activation: the suggestions stay as they are
// while nothing is stored, give way to a list another window stored, and
// come back when another window emptied the list.
TEST_F(Suggestions, ShowStoredListTable) {
  // Between showing the document and ShowStoredList the configuration folder is removed and, when
  // stored is not empty, rewritten, standing for another window's edits.
  const std::string ed = "/bin/ed";
  struct Case {
    const char *name;
    std::vector<std::string> before; // stored when the document was shown
    int select;                      // -2: as shown
    const char *program;             // a browsed program, or null
    std::vector<std::string> stored; // what another window left
    std::vector<std::string> entries;
    int selAfter;
    bool suggested;
  };
  // clang-format off
  const Case cases[] = {
      {"nothing stored: the suggestion stays selected", {}, 1, nullptr, {},
       {notes, pad}, 1, true},
      {"a list stored elsewhere replaces the suggestions", {}, -2, nullptr,
       {ed}, {ed}, 0, false},
      {"the selected suggestion stored elsewhere stays selected", {}, 1,
       nullptr, {ed, pad}, {ed, pad}, 1, false},
      {"a browsed program stays beside a stored list", {}, -1, "/bin/vi",
       {ed}, {ed}, -1, false},
      {"a list emptied elsewhere gives way to the suggestions", {ed}, -2,
       nullptr, {}, {notes, pad}, 0, true},
      {"a browsed program stays when the suggestions come back", {ed}, -1,
       "/bin/vi", {}, {notes, pad}, -1, true},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(ConfigDir());
    if (!c.before.empty())
      WriteProfileFile(Section(c.before));
    LauncherWindow w;
    SetDocument(w.hWnd, txt.c_str());
    if (c.select != -2) {
      SendMessage(w.hList, LB_SETCURSEL, c.select, 0);
      SelChange(w.hWnd);
    }
    if (c.program)
      SetDlgItemText(w.hWnd, ID_PROGRAM, c.program);
    // Removing the whole folder stands for another window emptying the list, which brings the
    // suggestions back.
    std::filesystem::remove_all(ConfigDir());
    if (!c.stored.empty())
      WriteProfileFile(Section(c.stored));
    ShowStoredList(w.hWnd);
    EXPECT_EQ(w.Entries(), c.entries);
    EXPECT_EQ(w.Selection(), c.selAfter);
    EXPECT_EQ(bool(bSuggested), c.suggested);
    // Every row with nothing selected gives a program, so the expected string is never built from
    // a null pointer.
    EXPECT_EQ(w.Field(ID_PROGRAM),
              c.selAfter >= 0 ? c.entries[c.selAfter] : c.program);
    EXPECT_EQ(w.Enabled(ID_DELETE), !c.suggested && c.selAfter >= 0);
  }
}

// A document in a folder without programs for its type: the list is empty,
// as before there were suggestions.
TEST_F(Suggestions, NoneForATypeWithoutProgramsOrWithoutADocument) {
  // No desktop entry registered here lists this document's type, so nothing is suggested.
  const std::string pdf =
      desktop.Document("paper.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
  // The empty document is checked too: neither gets suggestions, and OK stays disabled with an
  // empty list.
  for (const std::string &doc : {pdf, std::string()}) {
    LauncherWindow w;
    SetDocument(w.hWnd, doc.c_str());
    EXPECT_EQ(w.Entries(), std::vector<std::string>{}) << doc;
    EXPECT_FALSE(bSuggested) << doc;
    EXPECT_FALSE(w.Enabled(IDOK)) << doc;
  }
}

} // namespace
