// The program chooser over a scratch desktop, driven as a user drives it:
// typing into its filter field, pressing Enter or Escape, double clicking,
// and choosing a file with "Other File…".
#include "commdlg.h"
#include "progdlg.h"
#include "scratchdesktop.h"
#include "spy.h"

#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each filter is a display name and a semicolon-separated pattern list, each ended by a NUL, and
// the array's own final NUL ends the list. The open-file dialog is expected to show only the
// names, "Programs" and "All Files".
const char kFilter[] = "Programs\0*.exe;*.com;*.bat;*.pif\0All Files\0*.*\0";

std::string Cwd() {
  std::vector<char> buf(PATH_MAX);
  // Gives an empty string if getcwd fails. It is used only to check that choosing through "Other
  // File…" leaves the working directory where it was.
  return getcwd(buf.data(), buf.size()) ? buf.data() : "";
}

// The chooser's parts, found as a user sees them.
struct Chooser {
  // Null until Run finds each part by object name. Run asserts that the filter field, list and
  // button were all found before handing the Chooser to a test.
  QDialog *dialog = nullptr;
  QLineEdit *filter = nullptr;
  QListWidget *list = nullptr;
  QPushButton *other = nullptr;

  // The names the list shows, in order.
  std::vector<std::string> Shown() const {
    // Hidden items are skipped, so the result is the visible list in list order, which is what the
    // tests compare against.
    std::vector<std::string> names;
    for (int i = 0; i < list->count(); ++i)
      if (!list->item(i)->isHidden())
        names.push_back(list->item(i)->text().toStdString());
    return names;
  }
  std::string Selected() const {
    // Empty when there is no current item, or when the current item is not selected. A current but
    // unselected item therefore counts as no selection.
    QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? item->text().toStdString() : "";
  }
  QListWidgetItem *Item(const std::string &name) const {
    // Returns the first item whose text matches exactly, whether hidden or not, and nullptr if
    // none does.
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().toStdString() == name)
        return list->item(i);
    return nullptr;
  }
};

// Applications for text (the second the user's default), two others, and
// two the desktop keeps out of its menus, one of them registered for text.
// The user reads German.
class ChooseProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before any entry is added, so Notes is listed under its German name, "Notizen". The
    // 16x16 red PNG gives the icon test a known pixel colour.
    setenv("LANGUAGE", "de", 1);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const std::string picture = desktop.root() / "red.png";
    ASSERT_TRUE(red.save(QString::fromStdString(picture), "PNG"));
    // The strings AddEntry returns are what the chooser later reports as the choice and shows as
    // an item's tooltip.
    notes =
        desktop.AddEntry("org.example.Notes.desktop", "Notes", "text/plain;",
                         "notes", "Name[de]=Notizen\nIcon=" + picture + "\n");
    zed = desktop.AddEntry("zed.desktop", "Zed Editor", "text/plain;", "zed");
    calc = desktop.AddEntry("calc.desktop", "Calculator", "", "gnome-calc");
    archiver = desktop.AddEntry("archiver.desktop", "archiver", "", "squash");
    viewer = desktop.AddEntry("viewer.desktop", "Viewer", "text/plain;",
                              "viewer", "NoDisplay=true\n");
    desktop.AddEntry("helper.desktop", "Helper", "", "helper",
                     "NoDisplay=true\n");
    // This program itself is never offered.
    desktop.AddEntry("self.desktop", "Self", "text/plain;",
                     desktop.ThisProgram());
    // Making zed the default for text/plain puts "Zed Editor" first for letter.txt and makes it
    // the initial selection.
    desktop.SetMimeApps("[Default Applications]\ntext/plain=zed.desktop\n");
    document = desktop.Document("letter.txt", "Dear Bob\n");

    // The owner is shown before any Run, so the chooser has a live owner it can disable and enable
    // again.
    owner = spy::CreateOwner(spy);
    ASSERT_TRUE(spy::ShowAndWait(owner));
  }

  // chosen is ChooseProgram's return value. file is the buffer text after the call, kept even on
  // cancel so tests can check it is untouched.
  struct Result {
    BOOL chosen = FALSE;
    std::string file;
  };

  // Opens the chooser and, once it runs, hands it to drive; a chooser still
  // open afterwards is a failure and is closed, so that no test waits for a
  // user.
  Result Run(const std::function<void(Chooser &)> &drive,
             const std::string &doc, const std::string &file = "",
             DWORD nMaxFile = MAX_PATH_BUF) {
    // The buffer is sized to hold the starting text plus its NUL even when nMaxFile is smaller.
    // Its zeroed bytes terminate the copied text. cp.nMaxFile still gets the caller's limit, not
    // the buffer size.
    std::vector<char> buf(std::max<DWORD>(nMaxFile, file.size() + 1));
    std::copy(file.begin(), file.end(), buf.begin());
    CHOOSEPROGRAM cp{};
    cp.hwndOwner = owner;
    cp.lpstrDocument = doc.c_str();
    cp.lpstrFilter = kFilter;
    cp.lpstrFile = buf.data();
    cp.nMaxFile = nMaxFile;
    bool ran = false;
    QTimer::singleShot(0, [&] {
      // QPointer turns null if the dialog is destroyed while being driven, so the visibility check
      // after drive never touches a deleted dialog.
      QPointer<QDialog> modal =
          qobject_cast<QDialog *>(QApplication::activeModalWidget());
      ASSERT_TRUE(modal) << "no modal dialog runs";
      ran = true;
      Chooser c{modal, modal->findChild<QLineEdit *>("filter"),
                modal->findChild<QListWidget *>("programs"),
                modal->findChild<QPushButton *>("otherFile")};
      EXPECT_FALSE(IsWindowEnabled(owner)) << "owner enabled while open";
      ASSERT_TRUE(c.filter && c.list && c.other);
      drive(c);
      // Rejecting a leftover chooser ends the modal loop, so a test that forgot to close it fails
      // instead of hanging.
      if (modal && modal->isVisible()) {
        ADD_FAILURE() << "the chooser is still open";
        modal->reject();
      }
    });
    Result r;
    r.chosen = ChooseProgram(&cp);
    r.file = buf.data();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "owner still disabled";
    return r;
  }

  ScratchDesktop desktop;
  std::string notes, zed, calc, archiver, viewer, document;
  spy::Spy spy;
  HWND owner = nullptr;
};

// For letter.txt: Zed Editor (the default), then the other text programs, Notizen and Viewer
// (listed although NoDisplay), then the rest. "archiver" sorts before "Calculator" because case is
// ignored. Helper and Self never appear, and Viewer is gone without a document.
TEST_F(ChooseProgramTest, ListsTheTypesProgramsFirstThenAllByName) {
  struct Case {
    const char *what;
    std::string document;
    std::vector<std::string> shown;
  } cases[] = {
      // The default, the other registered programs (even one kept out of
      // the menus), then the rest by name, ignoring case.
      {"text document",
       document,
       {"Zed Editor", "Notizen", "Viewer", "archiver", "Calculator"}},
      {"no document", "", {"archiver", "Calculator", "Notizen", "Zed Editor"}},
  };
  for (const Case &c : cases) {
    Result r = Run(
        [&](Chooser &ch) {
          EXPECT_EQ(ch.dialog->windowTitle(), "Select Program");
          EXPECT_EQ(ch.Shown(), c.shown) << c.what;
          EXPECT_EQ(ch.Selected(), c.shown.front()) << c.what;
          EXPECT_EQ(ch.dialog->focusWidget(), ch.filter) << c.what;
          EXPECT_EQ(ch.other->text().toStdString(), "Other File\u2026");
          QTest::keyClick(ch.filter, Qt::Key_Escape);
        },
        c.document);
    EXPECT_FALSE(r.chosen) << c.what;
  }
}

// The tooltip must equal the entry's path. The pixel at the icon's centre must be red, even for an
// entry with Terminal=true.
TEST_F(ChooseProgramTest, EntriesShowTheirIconsAndPaths) {
  // A program that runs in a terminal still shows the icon its entry names.
  const std::string console = desktop.AddEntry(
      "console.desktop", "Console Editor", "", "coned",
      "Terminal=true\nIcon=" + (desktop.root() / "red.png") + "\n");
  Run(
      [&](Chooser &ch) {
        for (const std::string &name :
             std::vector<std::string>{"Notizen", "Console Editor"}) {
          QListWidgetItem *item = ch.Item(name);
          ASSERT_TRUE(item) << name;
          EXPECT_EQ(item->toolTip().toStdString(),
                    name == "Notizen" ? notes : console);
          const QImage icon =
              item->icon().pixmap(ch.list->iconSize()).toImage();
          ASSERT_FALSE(icon.isNull()) << name;
          EXPECT_EQ(icon.pixelColor(icon.rect().center()), QColor(Qt::red))
              << name;
        }
        ch.dialog->reject();
      },
      document);
}

TEST_F(ChooseProgramTest, TypingFiltersAndEnterPicksTheSelection) {
  // The filter matches in any case against the name, the executable ("squash" finds archiver) and
  // the file id ("example.notes"). "e" keeps all five in order, and two Down presses move from Zed
  // Editor to Viewer. "edit" leaves only Zed Editor, so Down stays on it.
  struct Case {
    const char *typed;
    std::vector<int> keys; // pressed after typing
    std::vector<std::string> shown;
    std::string selected;
    std::string chosen; // empty: Enter picks nothing, Escape closes
  } cases[] = {
      {"zed", {}, {"Zed Editor"}, "Zed Editor", zed},
      {"CALC", {}, {"Calculator"}, "Calculator", calc},     // any case
      {"squash", {}, {"archiver"}, "archiver", archiver},   // the program
      {"example.notes", {}, {"Notizen"}, "Notizen", notes}, // the file id
      {"e",
       {},
       {"Zed Editor", "Notizen", "Viewer", "archiver", "Calculator"},
       "Zed Editor",
       zed},
      {"e",
       {Qt::Key_Down, Qt::Key_Down},
       {"Zed Editor", "Notizen", "Viewer", "archiver", "Calculator"},
       "Viewer",
       viewer},
      {"edit", {Qt::Key_Down}, {"Zed Editor"}, "Zed Editor", zed},
      {"no such program", {}, {}, "", ""},
  };
  for (const Case &c : cases) {
    bool stillOpen = false;
    Result r = Run(
        [&](Chooser &ch) {
          QTest::keyClicks(ch.filter, c.typed);
          for (int key : c.keys)
            QTest::keyClick(ch.filter, static_cast<Qt::Key>(key));
          EXPECT_EQ(ch.Shown(), c.shown) << c.typed;
          EXPECT_EQ(ch.Selected(), c.selected) << c.typed;
          // With nothing selected, Return leaves the chooser open. Escape then closes it, and the
          // buffer keeps "unchanged".
          QTest::keyClick(ch.filter, Qt::Key_Return);
          stillOpen = ch.dialog->isVisible();
          if (stillOpen)
            QTest::keyClick(ch.filter, Qt::Key_Escape);
        },
        document, "unchanged");
    EXPECT_EQ(stillOpen, c.chosen.empty()) << c.typed;
    EXPECT_EQ(r.chosen != FALSE, !c.chosen.empty()) << c.typed;
    EXPECT_EQ(r.file, c.chosen.empty() ? "unchanged" : c.chosen) << c.typed;
  }
}

TEST_F(ChooseProgramTest, DoubleClickPicks) {
  Result r = Run(
      [&](Chooser &ch) {
        QListWidgetItem *item = ch.Item("Calculator");
        ASSERT_TRUE(item);
        spy::DoubleClick(ch.list->viewport(),
                         ch.list->visualItemRect(item).center());
      },
      document);
  EXPECT_TRUE(r.chosen);
  EXPECT_EQ(r.file, calc);
}

TEST_F(ChooseProgramTest, EscapeAndCancelChangeNothing) {
  // Escape, the Cancel button (its text compared with '&' mnemonics removed) and closing the
  // window must all return FALSE and leave the buffer text alone, even though typing "zed"
  // selected a program.
  struct Case {
    const char *what;
    std::function<void(Chooser &)> close;
  } cases[] = {
      {"Escape",
       [](Chooser &ch) { QTest::keyClick(ch.filter, Qt::Key_Escape); }},
      {"Cancel",
       [](Chooser &ch) {
         auto buttons = ch.dialog->findChildren<QPushButton *>();
         for (QPushButton *b : buttons)
           if (b->text().remove('&') == "Cancel")
             b->click();
       }},
      {"Close", [](Chooser &ch) { ch.dialog->close(); }},
  };
  for (const Case &c : cases) {
    Result r = Run(
        [&](Chooser &ch) {
          QTest::keyClicks(ch.filter, "zed");
          c.close(ch);
        },
        document, "/usr/bin/editor --new");
    EXPECT_FALSE(r.chosen) << c.what;
    EXPECT_EQ(r.file, "/usr/bin/editor --new") << c.what;
  }
}

TEST_F(ChooseProgramTest, ChoiceThatDoesNotFitIsRefused) {
  // nMaxFile equals zed.size(), one byte short of the NUL. The chooser must refuse: FALSE, with
  // "keep" still in the buffer.
  Result r = Run(
      [&](Chooser &ch) {
        QTest::keyClicks(ch.filter, "zed");
        QTest::keyClick(ch.filter, Qt::Key_Return);
      },
      document, "keep", static_cast<DWORD>(zed.size())); // one byte short
  EXPECT_FALSE(r.chosen);
  EXPECT_EQ(r.file, "keep");
}

// What the open-file dialog showed and how the test answered it.
struct FileDialogSeen {
  bool seen = false;
  QStringList filters;
  std::string directory;
  QStringList initial;
};

// Presses "Other File…" and answers the open-file dialog with file (empty:
// Cancel); returns what the dialog showed.
FileDialogSeen OtherFile(Chooser &ch, const std::string &file) {
  FileDialogSeen seen;
  // The timer is armed before the click because click() runs the file dialog's own modal loop and
  // returns only after it closes. The timer fires inside that loop.
  QTimer::singleShot(0, [&] {
    auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dlg)
      return;
    seen.seen = true;
    seen.filters = dlg->nameFilters();
    seen.directory = dlg->directory().absolutePath().toStdString();
    seen.initial = dlg->selectedFiles();
    if (file.empty()) {
      dlg->reject();
      return;
    }
    if (QWidget *focus = dlg->focusWidget())
      focus->clearFocus();
    dlg->selectFile(QString::fromStdString(file));
    static_cast<QDialog *>(dlg)->accept();
    // A dialog still visible after accept has refused the selection. Rejecting it prevents a hang
    // and lets the test carry on to the next checks.
    if (dlg->isVisible()) {
      ADD_FAILURE() << "the open-file dialog refused " << file;
      dlg->reject();
    }
  });
  ch.other->click();
  return seen;
}

TEST_F(ChooseProgramTest, OtherFileChoosesAnyExecutable) {
  // tool is always the file picked in the open-file dialog, so every case must return it whatever
  // the chooser started with.
  const std::string tool = desktop.root() / "bin/gnome-calc";
  const std::string bin = desktop.root() / "bin";
  // Where the file dialog opens and what it selects follow the chooser's starting text. A path
  // opens its own folder. "notes --new-window" loses its arguments and is looked up along PATH,
  // giving bin/notes. A desktop entry opens data/applications.
  struct Case {
    const char *what;
    std::string program; // the text the chooser starts with
    std::string folder;  // where the open-file dialog opens
    std::string initial; // the file it starts with selected
  } cases[] = {
      {"a program's path", desktop.root() / "bin/zed", bin,
       desktop.root() / "bin/zed"},
      {"a program with arguments, found along PATH", "notes --new-window", bin,
       desktop.root() / "bin/notes"},
      {"a desktop entry", notes, desktop.root() / "data/applications", notes},
  };
  const std::string cwd = Cwd();
  for (const Case &c : cases) {
    FileDialogSeen seen;
    Result r = Run(
        [&](Chooser &ch) {
          // The list selection made by typing "zed" must not override the file picked through
          // "Other File…".
          QTest::keyClicks(ch.filter, "zed"); // a selection does not count
          seen = OtherFile(ch, tool);
        },
        document, c.program);
    ASSERT_TRUE(seen.seen) << c.what;
    EXPECT_EQ(seen.filters, (QStringList{"Programs", "All Files"})) << c.what;
    EXPECT_EQ(seen.directory, c.folder) << c.what;
    EXPECT_EQ(seen.initial, QStringList{QString::fromStdString(c.initial)})
        << c.what;
    EXPECT_TRUE(r.chosen) << c.what;
    EXPECT_EQ(r.file, tool) << c.what;
    EXPECT_EQ(Cwd(), cwd) << c.what; // the working directory stays
  }
}

TEST_F(ChooseProgramTest, CancelledOtherFileReturnsToTheChooser) {
  // Cancelling the file dialog must leave the chooser open as the active modal widget. Typing
  // "squash" and pressing Return then still picks archiver, replacing the starting
  // "/usr/bin/editor".
  Result r = Run(
      [&](Chooser &ch) {
        FileDialogSeen seen = OtherFile(ch, "");
        EXPECT_TRUE(seen.seen);
        EXPECT_TRUE(ch.dialog->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), ch.dialog);
        QTest::keyClicks(ch.filter, "squash");
        QTest::keyClick(ch.filter, Qt::Key_Return);
      },
      document, "/usr/bin/editor");
  EXPECT_TRUE(r.chosen);
  EXPECT_EQ(r.file, archiver);
}

} // namespace
