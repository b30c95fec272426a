// The launch through real controls: OK starts the program with the document
// as one argument in the document's folder, then closes or minimises.
#include "argrecord.h"
#include "launcher_window.h"
#include "scratchdesktop.h"

#include <QCheckBox>
#include <QTest>
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

namespace {

const std::string kRecorder = argrecorder_PATH;

class Launch : public ::testing::Test {
protected:
  void SetUp() override {
    record_ = folder_ / "record";
    setenv("PELMOR_ARGRECORDER_OUT", record_.c_str(), 1);
    // The recorder is a console program: its terminal here runs it as it
    // is, so that what it records is what the launch gave it.
    std::string terminal = folder_ / "terminal";
    WriteWholeFile(terminal,
                   "#!/bin/sh\n[ \"$1\" = -e ] && shift\nexec \"$@\"\n");
    std::filesystem::permissions(terminal, std::filesystem::perms::owner_all);
    setenv("TERMINAL", terminal.c_str(), 1);
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
  }
  void TearDown() override { ASSERT_EQ(chdir(cwd_.c_str()), 0); }

  // Shows a document of that name (created in its own folder) with the
  // recorder as the program.
  std::string Prepare(LauncherWindow &w, const std::string &name) {
    std::string docs = folder_ / "docs";
    std::filesystem::create_directories(docs);
    std::string doc = docs + "/" + name;
    WriteWholeFile(doc, "x");
    SetDocument(w.hWnd, doc.c_str());
    SetDlgItemText(w.hWnd, ID_PROGRAM, kRecorder.c_str());
    SetButtons(w.hWnd);
    return doc;
  }

  TempDir folder_{"pelmor-launch"};
  std::string record_;
  std::string cwd_;
};

TEST_F(Launch, DocumentIsOneUnchangedArgumentAndItsFolderIsCurrent) {
  const char *names[] = {
      "plan v2.txt",       "it's \"quoted\".txt", "$(touch pwned).txt",
      "`touch pwned`.txt", "a;b|c&d>e.txt",       "star*.txt",
      "-rf.txt",           "caf\xe9-latin1.txt",
  };
  for (const char *name : names) {
    SCOPED_TRACE(name);
    std::filesystem::remove(record_);
    LauncherWindow w;
    std::string doc = Prepare(w, name);
    w.Command(IDOK);
    Record r = ReadRecord(record_);
    EXPECT_EQ(r.args, std::vector<std::string>{doc});
    EXPECT_EQ(r.Field("cwd"), folder_ / "docs");
    EXPECT_FALSE(IsWindow(w.hWnd)) << "the window closes after a launch";
    EXPECT_FALSE(std::filesystem::exists(folder_ / "docs/pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
  }
}

TEST_F(Launch, MinimizeCheckedKeepsTheWindowAndItsState) {
  WriteWholeFile((std::filesystem::create_directories(ConfigDir()),
                  ConfigDir() + "/pelmor.ini"),
                 "[.txt]\nProg0=" + kRecorder + "\nProg1=/other\n");
  LauncherWindow w;
  w.Show();
  std::string doc = Prepare(w, "notes.txt");
  SelChange(w.hWnd); // the list's entry 0 is the recorder itself
  w.Command(ID_MINIMIZE);
  EXPECT_EQ(IsDlgButtonChecked(w.hWnd, ID_MINIMIZE), 1u);
  w.Command(IDOK);
  Record r = ReadRecord(record_);
  EXPECT_EQ(r.args, std::vector<std::string>{doc});
  ASSERT_TRUE(IsWindow(w.hWnd));
  EXPECT_TRUE(IsIconic(w.hWnd));
  EXPECT_EQ(w.Field(ID_DOCUMENT), doc);
  EXPECT_EQ(w.Entries(), (std::vector<std::string>{kRecorder, "/other"}));
  EXPECT_EQ(w.Selection(), 0);
}

// A program that cannot start: the window stays as it was, neither closed
// nor minimised, and a message box shows the command and the reason;
// standard error says the same in one line.
TEST_F(Launch, FailedStartKeepsTheWindowAndSaysWhy) {
  std::string notExecutable = folder_ / "not-executable";
  WriteWholeFile(notExecutable, "#!/bin/sh\n");
  std::string broken = folder_ / "broken.desktop";
  WriteWholeFile(broken, "[Desktop Entry]\nType=Application\nName=Broken\n"
                         "Exec=/no/such/program-of-the-entry %f\n");
  const struct {
    std::string program;
    const char *reason;
  } cases[] = {
      {"/no/such/program", "No such file or directory"},
      {"no-such-program-on-the-path --flag", "No such file or directory"},
      {notExecutable, "Permission denied"},
      {broken, "desktop entry"},
  };
  for (bool minimize : {false, true}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(c.program + (minimize ? ", Minimize checked" : ""));
      LauncherWindow w;
      w.Show();
      std::string doc = Prepare(w, "doc.txt");
      SetDlgItemText(w.hWnd, ID_PROGRAM, c.program.c_str());
      if (minimize)
        w.Command(ID_MINIMIZE);
      MessageBoxes boxes;
      testing::internal::CaptureStderr();
      w.Command(IDOK);
      std::string err = testing::internal::GetCapturedStderr();
      ASSERT_TRUE(IsWindow(w.hWnd)) << "the window closed";
      EXPECT_FALSE(IsIconic(w.hWnd)) << "the window was minimised";
      ASSERT_EQ(boxes.shown.size(), 1u);
      std::string line = c.program + " " + doc;
      EXPECT_NE(boxes.shown[0].find(line), std::string::npos) << boxes.shown[0];
      EXPECT_NE(boxes.shown[0].find(c.reason), std::string::npos)
          << boxes.shown[0];
      EXPECT_FALSE(boxes.ownerEnabled[0]);
      EXPECT_TRUE(IsWindowEnabled(w.hWnd));
      size_t lines = 0;
      for (size_t at = err.find(line); at != std::string::npos;
           at = err.find(line, at + 1))
        lines++;
      EXPECT_EQ(lines, 1u) << err;
      EXPECT_EQ(w.Field(ID_PROGRAM), c.program);
      EXPECT_EQ(w.Field(ID_DOCUMENT), doc);
    }
  }
}

TEST_F(Launch, DisabledOkStartsNothing) {
  LauncherWindow w;
  SetDocument(w.hWnd, "");
  SetDlgItemText(w.hWnd, ID_PROGRAM, kRecorder.c_str());
  SetButtons(w.hWnd); // no document: OK is disabled
  ASSERT_FALSE(w.Enabled(IDOK));
  w.Command(IDOK);
  EXPECT_TRUE(IsWindow(w.hWnd));
  QTest::qWait(50);
  EXPECT_FALSE(std::filesystem::exists(record_));
}

TEST_F(Launch, CancelClosesWithoutWritingTheProfile) {
  std::filesystem::create_directories(ConfigDir());
  WriteWholeFile(ConfigDir() + "/pelmor.ini", "[.txt]\nProg0=/a\n");
  LauncherWindow w;
  Prepare(w, "doc.txt");
  w.Command(IDCANCEL);
  EXPECT_FALSE(IsWindow(w.hWnd));
  EXPECT_EQ(ReadWholeFile(ConfigDir() + "/pelmor.ini"), "[.txt]\nProg0=/a\n");
}

TEST_F(Launch, MinimizeToggles) {
  LauncherWindow w;
  w.Show();
  w.Command(ID_MINIMIZE);
  w.Command(ID_MINIMIZE);
  EXPECT_EQ(IsDlgButtonChecked(w.hWnd, ID_MINIMIZE), 0u);
  // A click reaches the window as the command: it toggles once.
  auto *box = qobject_cast<QCheckBox *>(
      LauncherWindow::WidgetOf(GetDlgItem(w.hWnd, ID_MINIMIZE)));
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(IsDlgButtonChecked(w.hWnd, ID_MINIMIZE), 1u);
}

// An empty list offers the desktop's programs, the default selected: OK
// starts it with the document exactly as it starts a listed program, also
// for a document without an extension, and nothing is written.
TEST_F(Launch, EmptyListStartsTheDesktopsDefaultAndWritesNothing) {
  ScratchDesktop desktop;
  desktop.AddEntry("org.example.Other.desktop", "Other", "text/plain;",
                   "other");
  const std::string entry = desktop.AddEntry(
      "org.example.Recorder.desktop", "Recorder", "text/plain;", kRecorder);
  desktop.SetMimeApps(
      "[Default Applications]\ntext/plain=org.example.Recorder.desktop\n");
  std::filesystem::remove_all(ConfigDir());
  for (const char *name : {"plan v2.txt", "README"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove(record_);
    const std::string doc = desktop.Document(name, "plain words\n");
    LauncherWindow w;
    SetDocument(w.hWnd, doc.c_str());
    ASSERT_EQ(w.Field(ID_PROGRAM), entry);
    w.Command(IDOK);
    Record r = ReadRecord(record_);
    EXPECT_EQ(r.args, std::vector<std::string>{doc});
    EXPECT_EQ(r.Field("cwd"), desktop.root() / "docs");
    EXPECT_FALSE(IsWindow(w.hWnd)) << "the window closes after a launch";
    EXPECT_FALSE(std::filesystem::exists(ConfigDir() + "/pelmor.ini"))
        << "the profile was written";
  }
}

} // namespace
