// The open-file dialog and the two browse commands, with the dialog answered
// by the test the way a user would.
#include "commdlg.h"
#include "filterstr.h"
#include "launcher_window.h"
#include "testenv.h"
#include "winutil.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Cwd() {
  std::vector<char> buf(PATH_MAX);
  return getcwd(buf.data(), buf.size()) ? buf.data() : "";
}

// The whole of a literal, its embedded NULs included.
template <std::size_t N> std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

void MakeFile(const std::string &path, bool executable = false) {
  WriteWholeFile(path, "x\n");
  chmod(path.c_str(), executable ? 0755 : 0644);
}

// ---------------------------------------------------------------------------
// Filter strings
// ---------------------------------------------------------------------------

TEST(FilterString, EveryDelimiterBecomesATerminator) {
  struct Case {
    const char *name;
    std::string text; // as the string table holds it
    std::string pairs;
  } cases[] = {
      {"programs (177)", "Programs|*.exe;*.com;*.bat;*.pif|All Files|*.*|",
       Bytes("Programs\0*.exe;*.com;*.bat;*.pif\0All Files\0*.*\0\0")},
      {"documents (178)", "All Files|*.*|", Bytes("All Files\0*.*\0\0")},
      {"own delimiter", "Text#*.txt#", Bytes("Text\0*.txt\0\0")},
      {"bar kept under another delimiter", "A|B!*.c!", Bytes("A|B\0*.c\0\0")},
  };
  for (const Case &c : cases) {
    std::vector<char> buf(c.text.begin(), c.text.end());
    buf.push_back('\0');
    FilterToPairs(buf.data(), static_cast<UINT>(c.text.size()));
    EXPECT_EQ(std::string(buf.data(), buf.size()), c.pairs) << c.name;
  }
}

TEST(FilterString, TableHoldsTheDialogsFilters) {
  struct Case {
    UINT id;
    std::string text;
  } cases[] = {
      {IDS_FILTER_PROGRAMS, "Programs|*.exe;*.com;*.bat;*.pif|All Files|*.*|"},
      {IDS_FILTER_DOCUMENTS, "All Files|*.*|"},
  };
  for (const Case &c : cases) {
    char sz[256];
    EXPECT_EQ(LoadString(nullptr, c.id, sz, sizeof sz),
              static_cast<int>(c.text.size()))
        << "string " << c.id;
    EXPECT_EQ(sz, c.text) << "string " << c.id;
  }
}

TEST(FilterPatterns, AdmitFilesAsTheOldPlatformAndLinuxAgree) {
  TempDir dir;
  MakeFile(dir / "tool", true);
  MakeFile(dir / "script");
  MakeFile(dir / "editor.desktop");
  MakeFile(dir / "notes.txt");
  MakeFile(dir / "SETUP.EXE");
  MakeFile(dir / "run.bat");
  MakeFile(dir / "Makefile");
  MakeFile(dir / "archive.tar.gz");
  const char *programs = "*.exe;*.com;*.bat;*.pif";
  struct Case {
    const char *patterns;
    const char *file;
    bool admitted;
  } cases[] = {
      {programs, "tool", true},           // execute permission
      {programs, "editor.desktop", true}, // a desktop entry is a program
      {programs, "SETUP.EXE", true},      // letter case ignored
      {programs, "run.bat", true},
      {programs, "notes.txt", false},
      {programs, "script", false}, // no execute permission
      {programs, "missing", false},
      {"*.*", "Makefile", true}, // "*.*" takes names without a dot
      {"*.*", "notes.txt", true},
      {"*.", "Makefile", true}, // '.' at the end: no extension
      {"*.", "notes.txt", false},
      {"*.txt", "tool", false}, // no program rule without *.exe
      {"*.pif", "tool", false},
      {"*.pif", "editor.desktop", true},
      {"*.com", "tool", true},
      {" *.gz ; *.txt", "archive.tar.gz", true},
      {"n?tes.*", "notes.txt", true},
      {"", "notes.txt", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FilterPatternsAdmit(c.patterns, (dir / c.file).c_str()) != 0,
              c.admitted)
        << "patterns \"" << c.patterns << "\", file " << c.file;
}

TEST(GetFileTitle, NameWithoutFolders) {
  struct Case {
    const char *path;
    WORD cb;
    short result;
    const char *title; // nullptr: the buffer is left alone
  } cases[] = {
      {"/usr/bin/editor", 128, 0, "editor"},
      {"viewer.exe", 128, 0, "viewer.exe"},
      {"/notes/My Plan.txt", 128, 0, "My Plan.txt"},
      {"/usr/bin/editor", 7, 0, "editor"}, // exactly fits
      {"/usr/bin/editor", 6, 7, nullptr},  // too small: the size it needs
      {"", 128, -1, nullptr},
      {"/usr/bin/", 128, -1, nullptr},
      {"/usr/..", 128, -1, nullptr},
  };
  for (const Case &c : cases) {
    char sz[128] = "unchanged";
    EXPECT_EQ(GetFileTitle(c.path, sz, c.cb), c.result) << "path " << c.path;
    EXPECT_STREQ(sz, c.title ? c.title : "unchanged") << "path " << c.path;
  }
}

// ---------------------------------------------------------------------------
// The dialog, answered by the test
// ---------------------------------------------------------------------------

// What the next open-file dialog showed, and how the test answered it. The
// answer is given from the dialog's own event loop; when no dialog comes, the
// answer finds none and nothing is recorded.
struct DialogRecord {
  std::string choose; // the file to choose; empty: Cancel
  bool seen = false;
  QString title;
  QStringList filters;
  QString selectedFilter;
  std::string directory;
  QStringList initial;
  bool existingOnly = false;
  // The file list's cells whose text its column cuts off ("name: text"),
  // and whether the columns fit side by side in the list; read with shown.
  std::vector<std::string> clipped;
  bool columnsFit = false;
  // The names the dialog's list shows in its folder, sorted; read once the
  // names in mustShow have appeared (the folder is read in the background).
  std::vector<std::string> mustShow;
  std::vector<std::string> shown;
};

std::vector<std::string> ShownNames(QFileDialog *dlg) {
  std::vector<std::string> names;
  auto *proxy = dlg->proxyModel();
  auto *fs =
      proxy ? qobject_cast<QFileSystemModel *>(proxy->sourceModel()) : nullptr;
  if (!fs)
    return names;
  QModelIndex root = proxy->mapFromSource(fs->index(dlg->directory().path()));
  for (int row = 0; row < proxy->rowCount(root); row++) {
    QModelIndex index = proxy->index(row, 0, root);
    std::string name = index.data().toString().toStdString();
    names.push_back((proxy->flags(index) & Qt::ItemIsEnabled)
                        ? name
                        : name + " (disabled)");
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The details view as the dialog opened it: a text is cut off when it is
// wider than its column less the cell's margins.
void ReadColumns(QFileDialog *dlg, DialogRecord &rec) {
  auto *tree = dlg->findChild<QTreeView *>("treeView");
  if (!tree)
    return;
  QHeaderView *header = tree->header();
  const QModelIndex root = tree->rootIndex();
  const QFontMetrics fm(tree->font());
  const int margin = fm.averageCharWidth();
  int total = 0;
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column))
      continue;
    total += header->sectionSize(column);
    for (int row = 0; row < tree->model()->rowCount(root); ++row) {
      const QModelIndex index = tree->model()->index(row, column, root);
      const QString text = index.data().toString();
      int width = fm.horizontalAdvance(text) + 2 * margin;
      if (column == 0)
        width += tree->iconSize().width();
      if (width > header->sectionSize(column))
        rec.clipped.push_back(
            tree->model()->index(row, 0, root).data().toString().toStdString() +
            ": " + text.toStdString());
    }
  }
  rec.columnsFit = total <= tree->viewport()->width();
}

void AnswerNextDialog(std::shared_ptr<DialogRecord> rec) {
  QTimer::singleShot(0, [rec] {
    auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dlg)
      return;
    rec->seen = true;
    rec->title = dlg->windowTitle();
    rec->filters = dlg->nameFilters();
    rec->selectedFilter = dlg->selectedNameFilter();
    rec->directory = dlg->directory().absolutePath().toStdString();
    rec->initial = dlg->selectedFiles();
    rec->existingOnly = dlg->fileMode() == QFileDialog::ExistingFile;
    if (!rec->mustShow.empty()) {
      auto allThere = [&] {
        std::vector<std::string> now = ShownNames(dlg);
        return std::includes(now.begin(), now.end(), rec->mustShow.begin(),
                             rec->mustShow.end());
      };
      (void)QTest::qWaitFor(allThere, 10000);
      rec->shown = ShownNames(dlg);
      ReadColumns(dlg, *rec);
    }
    if (rec->choose.empty()) {
      dlg->reject();
      return;
    }
    // As a user picks a file: in the list, not typed.
    if (QWidget *focus = dlg->focusWidget())
      focus->clearFocus();
    dlg->selectFile(QString::fromStdString(rec->choose));
    // A refused choice shows a warning and keeps the dialog open: close both,
    // so that the test fails instead of waiting for a user.
    QTimer::singleShot(0, [] {
      if (auto *box =
              qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
        box->close();
    });
    static_cast<QDialog *>(dlg)->accept(); // the Open button
    if (dlg->isVisible()) {
      ADD_FAILURE() << "the dialog refused " << rec->choose;
      dlg->reject();
    }
  });
}

// The program browse opens the program chooser first: the answer goes to
// the open-file dialog its "Other File…" opens. A cancelled file dialog
// leaves the chooser open, which is then cancelled too.
void AnswerThroughChooser(std::shared_ptr<DialogRecord> rec) {
  QTimer::singleShot(0, [rec] {
    QWidget *chooser = QApplication::activeModalWidget();
    if (!chooser || qobject_cast<QFileDialog *>(chooser))
      return;
    AnswerNextDialog(rec);
    if (auto *other = chooser->findChild<QPushButton *>("otherFile"))
      other->click();
    if (chooser->isVisible())
      static_cast<QDialog *>(chooser)->reject();
  });
}

class Dialog : public ::testing::Test {
protected:
  void SetUp() override { savedCwd_ = Cwd(); }
  void TearDown() override {
    [[maybe_unused]] int rc = chdir(savedCwd_.c_str());
  }

  std::shared_ptr<DialogRecord> Answer(const std::string &choose = "") {
    auto rec = std::make_shared<DialogRecord>();
    rec->choose = choose;
    return rec;
  }

  LauncherWindow w;

private:
  std::string savedCwd_;
};

TEST_F(Dialog, MissingFilterStringShowsNoDialog) {
  auto rec = Answer();
  AnswerNextDialog(rec);
  char szName[MAX_PATH_BUF] = "/some/name.txt";
  EXPECT_EQ(Get_In_File(w.hWnd, 999, "Select", szName), 0);
  QApplication::processEvents(); // the answer runs here, after the call
  EXPECT_FALSE(rec->seen);
  EXPECT_STREQ(szName, "/some/name.txt");
}

TEST_F(Dialog, ProgramsFilterOffersPairsAndAdmitsPrograms) {
  TempDir dir;
  MakeFile(dir / "tool", true);
  MakeFile(dir / "editor.desktop");
  MakeFile(dir / "notes.txt");
  MakeFile(dir / "SETUP.EXE");
  std::filesystem::create_directory(dir / "sub.txt");
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  auto rec = Answer();
  rec->mustShow = {"SETUP.EXE", "editor.desktop", "sub.txt", "tool"};
  AnswerNextDialog(rec);
  char szName[MAX_PATH_BUF] = "tool";
  EXPECT_EQ(Get_In_File(w.hWnd, IDS_FILTER_PROGRAMS, "Select Program", szName),
            0);
  ASSERT_TRUE(rec->seen);
  EXPECT_EQ(rec->title, "Select Program");
  // Descriptions only: the patterns admit more than they say.
  EXPECT_EQ(rec->filters, (QStringList{"Programs", "All Files"}));
  EXPECT_EQ(rec->selectedFilter, "Programs");
  EXPECT_EQ(rec->directory, dir.path());
  EXPECT_EQ(rec->initial, QStringList{QString::fromStdString(dir / "tool")});
  EXPECT_TRUE(rec->existingOnly);
  EXPECT_EQ(rec->shown, rec->mustShow); // not notes.txt
  // Every column is readable and in view when the dialog opens.
  EXPECT_EQ(rec->clipped, std::vector<std::string>{});
  EXPECT_TRUE(rec->columnsFit);
  EXPECT_STREQ(szName, "tool"); // Cancel leaves the name alone
  EXPECT_EQ(Cwd(), dir.path());
}

TEST_F(Dialog, DocumentsFilterAdmitsEveryFileAndOkChangesFolder) {
  TempDir start, other;
  MakeFile(start / "Makefile");
  MakeFile(start / "notes.txt");
  MakeFile(other / "README");
  ASSERT_EQ(chdir(start.path().c_str()), 0);
  auto rec = Answer(other / "README");
  rec->mustShow = {"Makefile", "notes.txt"};
  AnswerNextDialog(rec);
  char szName[MAX_PATH_BUF] = "";
  EXPECT_EQ(
      Get_In_File(w.hWnd, IDS_FILTER_DOCUMENTS, "Select Document", szName), 1);
  ASSERT_TRUE(rec->seen);
  EXPECT_EQ(rec->filters, QStringList{"All Files"});
  EXPECT_EQ(rec->directory, start.path());
  EXPECT_TRUE(rec->initial.isEmpty()); // an empty name box
  EXPECT_EQ(rec->shown, rec->mustShow);
  EXPECT_EQ(std::string(szName), other / "README");
  EXPECT_EQ(Cwd(), other.path());
}

TEST_F(Dialog, NameThatIsNotUtf8ComesBackByteForByte) {
  TempDir dir;
  const std::string latin1 = dir / "caf\xe9.txt";
  MakeFile(latin1);
  MakeFile(dir / "caf\xe9.odt");
  // The user picks the name as the list shows it.
  const std::string shown =
      QFile::decodeName(QByteArray::fromStdString(latin1)).toStdString();
  auto rec = Answer(shown);
  AnswerNextDialog(rec);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  char szName[MAX_PATH_BUF] = "";
  EXPECT_EQ(
      Get_In_File(w.hWnd, IDS_FILTER_DOCUMENTS, "Select Document", szName), 1);
  EXPECT_EQ(std::string(szName), latin1);
}

TEST_F(Dialog, OpenFileNameReportsWhereNameAndExtensionStart) {
  TempDir dir;
  MakeFile(dir / "plan.v2.txt");
  auto rec = Answer(dir / "plan.v2.txt");
  AnswerNextDialog(rec);
  char szFile[MAX_PATH_BUF] = "";
  char szTitle[MAX_PATH_BUF] = "";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = w.hWnd;
  ofn.lpstrFilter = "Text\0*.txt\0All\0*.*\0";
  ofn.nFilterIndex = 2;
  ofn.lpstrFile = szFile;
  ofn.nMaxFile = sizeof szFile;
  ofn.lpstrFileTitle = szTitle;
  ofn.nMaxFileTitle = sizeof szTitle;
  ofn.lpstrInitialDir = dir.path().c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  const std::string cwd = Cwd();
  ASSERT_TRUE(GetOpenFileName(&ofn));
  EXPECT_EQ(rec->selectedFilter, "All");
  EXPECT_EQ(rec->directory, dir.path());
  const std::string path = dir / "plan.v2.txt";
  EXPECT_EQ(std::string(szFile), path);
  EXPECT_STREQ(szTitle, "plan.v2.txt");
  EXPECT_EQ(ofn.nFileOffset, path.size() - 11);
  EXPECT_EQ(ofn.nFileExtension, path.size() - 3);
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  EXPECT_EQ(Cwd(), cwd); // OFN_NOCHANGEDIR
}

TEST_F(Dialog, PathLongerThanTheBufferIsRefused) {
  TempDir dir;
  MakeFile(dir / "letter.odt");
  auto rec = Answer(dir / "letter.odt");
  AnswerNextDialog(rec);
  char szFile[16] = "keep";
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = szFile;
  ofn.nMaxFile = sizeof szFile;
  ofn.lpstrInitialDir = dir.path().c_str();
  ofn.Flags = OFN_FILEMUSTEXIST;
  const std::string cwd = Cwd();
  EXPECT_FALSE(GetOpenFileName(&ofn));
  EXPECT_TRUE(rec->seen);
  EXPECT_STREQ(szFile, "keep");
  EXPECT_EQ(Cwd(), cwd);
}

// ---------------------------------------------------------------------------
// The browse commands
// ---------------------------------------------------------------------------

std::string ProfilePath() { return ConfigDir() + "/pelmor.ini"; }

// A document with its program list shown, in folders of its own; the files
// to choose lie in another folder.
class Browse : public Dialog {
protected:
  void SetUp() override {
    Dialog::SetUp();
    MakeFile(tools / "editor", true);
    MakeFile(tools / "viewer", true);
    MakeFile(docs / "plan.txt");
    MakeFile(other / "letter.odt");
    MakeFile(other / "player", true);
    std::filesystem::create_directories(ConfigDir());
    profile = "[.txt]\nProg0=" + (tools / "editor") +
              "\nProg1=" + (tools / "viewer") +
              "\n[.odt]\nProg0=" + (tools / "viewer") + "\n";
    WriteWholeFile(ProfilePath(), profile);
    w.Show();
  }
  void OpenPlan() {
    SetDocument(w.hWnd, (docs / "plan.txt").c_str());
    ASSERT_EQ(w.Selection(), 0);
  }

  struct State {
    std::string document, program;
    std::vector<std::string> entries;
    int selection;
    bool ok, add, del, toTop;
    bool operator==(const State &o) const {
      return document == o.document && program == o.program &&
             entries == o.entries && selection == o.selection && ok == o.ok &&
             add == o.add && del == o.del && toTop == o.toTop;
    }
    friend std::ostream &operator<<(std::ostream &os, const State &s) {
      os << "{document " << s.document << ", program " << s.program
         << ", entries";
      for (const std::string &e : s.entries)
        os << " " << e;
      return os << ", selection " << s.selection << ", ok/add/delete/top "
                << s.ok << s.add << s.del << s.toTop << "}";
    }
  };
  State Now() const {
    return {w.Field(ID_DOCUMENT), w.Field(ID_PROGRAM), w.Entries(),
            w.Selection(),        w.Enabled(IDOK),     w.Enabled(ID_ADD),
            w.Enabled(ID_DELETE), w.Enabled(ID_TO_TOP)};
  }
  // Runs a browse command with the focus elsewhere.
  void Run(void (*command)(HWND)) {
    SetFocus(GetDlgItem(w.hWnd, ID_MINIMIZE));
    ASSERT_NE(GetFocus(), w.hList);
    command(w.hWnd);
  }
  // The profile is untouched, and the list has the focus: the window's
  // focus, which it gets back as soon as it is active again.
  void ExpectAfterCommand() {
    EXPECT_EQ(ReadWholeFile(ProfilePath()), profile);
    EXPECT_EQ(LauncherWindow::WidgetOf(w.hWnd)->focusWidget(),
              LauncherWindow::WidgetOf(w.hList));
  }

  TempDir tools, docs, other;
  std::string profile;
};

TEST_F(Browse, DocumentChosenInAnotherFolderLoadsItsList) {
  OpenPlan();
  auto rec = Answer(other / "letter.odt");
  AnswerNextDialog(rec);
  Run(BrowseDocument);
  ASSERT_TRUE(rec->seen);
  EXPECT_EQ(rec->title, "Select Document");
  EXPECT_EQ(rec->directory, docs.path()); // the document's folder
  EXPECT_EQ(rec->initial,
            QStringList{QString::fromStdString(docs / "plan.txt")});
  EXPECT_EQ(w.Field(ID_DOCUMENT), other / "letter.odt");
  EXPECT_EQ(w.Entries(), std::vector<std::string>{tools / "viewer"});
  EXPECT_EQ(w.Selection(), 0);
  EXPECT_EQ(w.Field(ID_PROGRAM), tools / "viewer");
  for (int id : {IDOK, ID_ADD, ID_DELETE, ID_TO_TOP})
    EXPECT_TRUE(w.Enabled(id)) << "control " << id;
  EXPECT_EQ(Cwd(), other.path());
  ExpectAfterCommand();
}

TEST_F(Browse, ProgramChosenInAnotherFolderIsShownNotAdded) {
  MakeFile(docs / "notes.md"); // no list for .md
  struct Case {
    std::string document;
    State expected;
  } cases[] = {
      // Delete and To Top keep what the old selection gave them.
      {docs / "plan.txt",
       {docs / "plan.txt", other / "player",
        std::vector<std::string>{tools / "editor", tools / "viewer"}, -1, true,
        true, true, true}},
      {docs / "notes.md",
       {docs / "notes.md", other / "player", {}, -1, true, true, false, false}},
  };
  for (const Case &c : cases) {
    SetDocument(w.hWnd, c.document.c_str());
    const std::string program = w.Field(ID_PROGRAM);
    const std::string cwd = Cwd();
    auto rec = Answer(other / "player");
    AnswerThroughChooser(rec);
    Run(BrowseProgram);
    ASSERT_TRUE(rec->seen) << c.document;
    EXPECT_EQ(rec->title, "Select Program");
    if (!program.empty()) {
      EXPECT_EQ(rec->directory, tools.path()); // the program's folder
      EXPECT_EQ(rec->initial, QStringList{QString::fromStdString(program)});
    }
    EXPECT_EQ(Now(), c.expected) << c.document;
    // The chooser leaves the working directory where the program's folder
    // made it: choosing there changes nothing.
    EXPECT_EQ(Cwd(), program.empty() ? cwd : tools.path()) << c.document;
    ExpectAfterCommand();
  }
}

TEST_F(Browse, CancelChangesNothing) {
  struct Case {
    const char *name;
    void (*command)(HWND);
    std::string folder; // current afterwards: the field's file's folder
  } cases[] = {
      {"document", BrowseDocument, docs.path()},
      {"program", BrowseProgram, tools.path()},
  };
  for (const Case &c : cases) {
    OpenPlan();
    const State before = Now();
    auto rec = Answer();
    if (c.command == BrowseProgram)
      AnswerThroughChooser(rec);
    else
      AnswerNextDialog(rec);
    Run(c.command);
    EXPECT_TRUE(rec->seen) << c.name;
    EXPECT_EQ(Now(), before) << c.name;
    EXPECT_EQ(Cwd(), c.folder) << c.name;
    ExpectAfterCommand();
  }
}

TEST_F(Browse, ProgramWithoutDocumentLeavesOkAndAddDisabled) {
  SetDocument(w.hWnd, "");
  auto rec = Answer(other / "player");
  AnswerThroughChooser(rec);
  Run(BrowseProgram);
  ASSERT_TRUE(rec->seen);
  EXPECT_TRUE(rec->initial.isEmpty());
  EXPECT_EQ(w.Field(ID_PROGRAM), other / "player");
  for (int id : {IDOK, ID_ADD, ID_DELETE, ID_TO_TOP})
    EXPECT_FALSE(w.Enabled(id)) << "control " << id;
  ExpectAfterCommand();
}

} // namespace
