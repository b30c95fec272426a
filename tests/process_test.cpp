// Starting a program: what the started program receives, and that it runs
// detached from the caller. The started program is the argument recorder,
// which writes what it saw into a file the test then reads.
#include "argrecord.h"
#include "error.h"
#include "process.h"
#include "testenv.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kRecorder = argrecorder_PATH;

// The state letter and parent of a process, from /proc/<pid>/stat; state 0
// when there is no such process.
struct ProcState {
  char state = 0;
  pid_t ppid = 0;
};
ProcState StateOf(pid_t pid) {
  ProcState result;
  std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
  size_t paren = stat.rfind(')');
  if (paren != std::string::npos && paren + 4 < stat.size()) {
    result.state = stat[paren + 2];
    result.ppid = static_cast<pid_t>(std::atol(stat.c_str() + paren + 4));
  }
  return result;
}

std::vector<pid_t> OurZombies() {
  std::vector<pid_t> zombies;
  DIR *proc = opendir("/proc");
  while (dirent *entry = proc ? readdir(proc) : nullptr) {
    pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
    if (pid <= 0)
      continue;
    ProcState st = StateOf(pid);
    if (st.ppid == getpid() && st.state == 'Z')
      zombies.push_back(pid);
  }
  if (proc)
    closedir(proc);
  return zombies;
}

std::string CurrentDir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

void MakeDir(const std::string &path) { fs::create_directories(path); }

// Another name for the recorder: a symbolic link, so that it is the same
// file, which the installed entry below starts.
void LinkRecorder(const std::string &to) {
  fs::remove(to);
  fs::create_symlink(kRecorder, to);
}

void WriteDesktopEntry(const std::string &path, const std::string &exec_args,
                       const std::string &extra = "") {
  WriteWholeFile(path, "[Desktop Entry]\nType=Application\nName=Recorder\n"
                       "Exec=\"" +
                           kRecorder + "\" " + exec_args + "\n" + extra);
}

class WinExecTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The recorder is a console program; an installed entry that starts it
    // without a terminal makes it a program of the desktop, started
    // directly. The entries are read once per process, so every case
    // installs the same one.
    fs::create_directories(data_ / "home/applications");
    fs::create_directories(data_ / "dirs");
    WriteWholeFile(data_ / "home/applications/pelmor-recorder.desktop",
                   "[Desktop Entry]\nType=Application\nName=Recorder\n"
                   "Terminal=false\nExec=\"" +
                       kRecorder + "\" %f\n");
    setenv("XDG_DATA_HOME", (data_ / "home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (data_ / "dirs").c_str(), 1);
    start_dir_ = CurrentDir();
    start_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    unsetenv("PELMOR_ARGRECORDER_SLEEP");
  }
  void TearDown() override {
    if (chdir(start_dir_.c_str()) != 0)
      ADD_FAILURE() << "cannot return to " << start_dir_;
    setenv("PATH", start_path_.c_str(), 1);
    unsetenv("PELMOR_ARGRECORDER_OUT");
    unsetenv("PELMOR_ARGRECORDER_SLEEP");
  }

  // A fresh record file name; the started program writes there.
  std::string NextRecord() {
    std::string path = dir_ / ("record-" + std::to_string(++records_));
    setenv("PELMOR_ARGRECORDER_OUT", path.c_str(), 1);
    return path;
  }

  static UINT Launch(const std::string &program, const std::string &document) {
    std::string line = program + " " + document;
    return WinExec(line.c_str(), program.c_str(), document.c_str(), SW_SHOW);
  }

  // Starts the program with the document and returns what it received.
  Record LaunchAndRecord(const std::string &program,
                         const std::string &document) {
    std::string record = NextRecord();
    EXPECT_GT(Launch(program, document), 31u);
    return ReadRecord(record);
  }

  TempDir data_{"pelmor-data"};
  TempDir dir_;
  std::string start_dir_, start_path_;
  int records_ = 0;
};

TEST_F(WinExecTest, DocumentReachesTheProgramAsOneUnchangedArgument) {
  const std::string ran = dir_ / "ran";
  const struct {
    const char *name;
    std::string document;
  } cases[] = {
      {"plain", "plan.txt"},
      {"blanks", " my  notes .txt "},
      {"quotes", "it's \"quoted\""},
      {"backslashes", "a\\b\\ c\\"},
      {"command substitution", "$(touch " + ran + "-subst)"},
      {"backquotes", "`touch " + ran + "-backquote`"},
      {"operators and glob", "a; b | c && d > " + ran + "-redirect *"},
      {"variables", "$HOME ${PATH}"},
      {"leading dash", "-rf"},
      {"field codes", "%f %U"},
      {"non-UTF-8 bytes", "caf\xe9 \xff\xfe.txt"},
      {"newline and tab", "line1\nline2\tend"},
      {"empty adds no argument", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Record record = LaunchAndRecord(kRecorder, c.document);
    std::vector<std::string> expected;
    if (!c.document.empty())
      expected.push_back(c.document);
    EXPECT_EQ(record.args, expected);
  }
  for (const char *suffix : {"-subst", "-backquote", "-redirect"})
    EXPECT_FALSE(fs::exists(ran + suffix)) << "a shell ran: " << suffix;
}

TEST_F(WinExecTest, ProgramTextNamingAFileIsUsedWholeBlanksAndAll) {
  MakeDir(dir_ / "my tools");
  const std::string program = dir_ / "my tools/arg recorder";
  LinkRecorder(program);
  Record record = LaunchAndRecord(program, "doc");
  EXPECT_EQ(record.args, std::vector<std::string>{"doc"});
}

TEST_F(WinExecTest, ProgramTextIsSplitIntoWordsWithoutExpansion) {
  gchar *quoted = g_shell_quote(kRecorder.c_str());
  const std::string program =
      std::string(quoted) + " --flag 'two words' back\\ slash \"$HOME\" *";
  g_free(quoted);
  Record record = LaunchAndRecord(program, "doc");
  EXPECT_EQ(record.args,
            (std::vector<std::string>{"--flag", "two words", "back slash",
                                      "$HOME", "*", "doc"}));
}

TEST_F(WinExecTest, BareNameIsLookedUpAlongPath) {
  MakeDir(dir_ / "bin");
  LinkRecorder(dir_ / "bin/pelmor-recorder");
  setenv("PATH", (dir_ / "bin:" + start_path_).c_str(), 1);
  Record record = LaunchAndRecord("pelmor-recorder --x", "doc");
  EXPECT_EQ(record.args, (std::vector<std::string>{"--x", "doc"}));
}

// An empty or relative $PATH element, or no $PATH at all, would mean the
// current folder (the document's): a program lying there is never started.
TEST_F(WinExecTest, BareNameIsNeverTakenFromTheCurrentFolderThroughPath) {
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  LinkRecorder(dir_ / "pelmor-here-only");
  const char *paths[] = {"/usr/bin:/bin:", ":/usr/bin", "/usr/bin::/bin", ".",
                         "bin:.",          nullptr};
  for (const char *path : paths) {
    SCOPED_TRACE(path ? path : "(unset)");
    if (path)
      setenv("PATH", path, 1);
    else
      unsetenv("PATH");
    const std::string record = NextRecord();
    testing::internal::CaptureStderr();
    UINT result = Launch("pelmor-here-only", "doc");
    testing::internal::GetCapturedStderr();
    EXPECT_LT(result, 32u);
    EXPECT_FALSE(fs::exists(record)) << "the program in the current folder ran";
  }
}

// Desktop entries are known by their ending in any letter case, for the
// launch as for the list's icons.
TEST_F(WinExecTest, DesktopEntryEndingInCapitalsIsAnEntry) {
  WriteDesktopEntry(dir_ / "RECORDER.DESKTOP", "%f");
  Record record = LaunchAndRecord(dir_ / "RECORDER.DESKTOP", "/tmp/doc.txt");
  EXPECT_EQ(record.args.back(), "/tmp/doc.txt");
}

TEST_F(WinExecTest, DesktopEntryGetsTheDocumentForItsFieldCode) {
  MakeDir(dir_ / "cwd here");
  ASSERT_EQ(chdir((dir_ / "cwd here").c_str()), 0);
  const std::string cwd = CurrentDir();
  const std::string document = dir_ / "my doc.txt";
  const std::string uri = "file://" + dir_.path() + "/my%20doc.txt";
  // A URL field code may get a local file as its path or as a file: URL.
  const std::vector<std::string> as_path{"--x", document}, as_uri{"--x", uri};
  const struct {
    const char *exec_args;
    std::string document;
    std::vector<std::vector<std::string>> accepted;
  } cases[] = {
      {"--x %f", document, {as_path}},
      {"--x %F", document, {as_path}},
      {"--x %u", document, {as_path, as_uri}},
      {"--x %U", document, {as_path, as_uri}},
      {"--x %f", "", {{"--x"}}},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.exec_args) + " with \"" + c.document + "\"");
    const std::string entry =
        dir_ / ("entry " + std::to_string(++n) + ".desktop");
    WriteDesktopEntry(entry, c.exec_args);
    Record record = LaunchAndRecord(entry, c.document);
    EXPECT_NE(std::find(c.accepted.begin(), c.accepted.end(), record.args),
              c.accepted.end())
        << "got " << ::testing::PrintToString(record.args) << ", expected "
        << ::testing::PrintToString(c.accepted);
    EXPECT_EQ(record.Field("cwd"), cwd);
  }
}

// The Path key is the entry's own choice of folder, so it wins.
TEST_F(WinExecTest, DesktopEntryPathKeyChoosesItsFolder) {
  MakeDir(dir_ / "entry folder");
  const std::string entry = dir_ / "with path.desktop";
  WriteDesktopEntry(entry, "%f", "Path=" + (dir_ / "entry folder") + "\n");
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  Record record = LaunchAndRecord(entry, "doc");
  EXPECT_EQ(record.Field("cwd"), dir_ / "entry folder");
}

// Ends a started program that a failed assertion would otherwise leave
// sleeping with the test's output pipes open.
struct EndProcess {
  pid_t pid = 0;
  ~EndProcess() {
    if (pid > 0)
      kill(pid, SIGTERM);
  }
};

enum class Route { Program, DesktopEntry };
void PrintTo(Route route, std::ostream *os) {
  *os << (route == Route::Program ? "program" : "desktop entry");
}

class WinExecDetachTest : public WinExecTest,
                          public ::testing::WithParamInterface<Route> {};

TEST_P(WinExecDetachTest, StartedProgramIsDetached) {
  std::string program = kRecorder;
  if (GetParam() == Route::DesktopEntry) {
    program = dir_ / "recorder.desktop";
    WriteDesktopEntry(program, "%f");
  }
  MakeDir(dir_ / "work dir");
  ASSERT_EQ(chdir((dir_ / "work dir").c_str()), 0);
  const std::string cwd = CurrentDir();
  // Descriptors a careless start would hand on: none is close-on-exec.
  int extra = open("/dev/null", O_RDONLY);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_GE(extra, 3);
  // Standard input that is not /dev/null already, as from a terminal.
  int saved_stdin = dup(STDIN_FILENO);
  ASSERT_EQ(dup2(pipe_fds[0], STDIN_FILENO), STDIN_FILENO);
  setenv("PELMOR_ARGRECORDER_SLEEP", "20", 1);

  const std::string record_path = NextRecord();
  EXPECT_GT(Launch(program, "doc"), 31u);
  Record record = ReadRecord(record_path);
  EndProcess running{record.Id("pid")};
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
  close(extra);
  close(pipe_fds[0]);
  close(pipe_fds[1]);

  EXPECT_EQ(record.Fds(), (std::vector<int>{0, 1, 2})) << record.Field("fds");
  EXPECT_EQ(record.Field("stdin_null"), "1");
  EXPECT_EQ(record.Id("sid"), record.Id("pid")) << "not a session leader";
  EXPECT_NE(record.Id("sid"), getsid(0));
  EXPECT_NE(record.Id("ppid"), getpid()) << "still the caller's child";
  EXPECT_EQ(record.Field("cwd"), cwd);
  // The recorder sleeps after writing: WinExec came back while it runs.
  ProcState state = StateOf(running.pid);
  EXPECT_TRUE(state.state != 0 && state.state != 'Z')
      << "state " << state.state;

  // Once it has ended, nothing of it stays behind as our zombie.
  kill(running.pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((state = StateOf(running.pid)).state != 0 && state.state != 'Z' &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  running.pid = 0;
  EXPECT_EQ(OurZombies(), std::vector<pid_t>{});
}

INSTANTIATE_TEST_SUITE_P(Routes, WinExecDetachTest,
                         ::testing::Values(Route::Program, Route::DesktopEntry),
                         [](const ::testing::TestParamInfo<Route> &info) {
                           return info.param == Route::Program ? "Program"
                                                               : "DesktopEntry";
                         });

TEST_F(WinExecTest, FailedStartStartsNothingAndSaysSoInOneLine) {
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  WriteWholeFile(dir_ / "notes.txt", "text\n");
  LinkRecorder(dir_ / "pelmor-here-only");
  WriteDesktopEntry(dir_ / "here.desktop", "%f");
  WriteWholeFile(dir_ / "no exec.desktop",
                 "[Desktop Entry]\nType=Application\nName=x\n");
  WriteWholeFile(dir_ / "garbage.desktop", "not a key file\n");
  WriteWholeFile(dir_ / "missing.desktop",
                 "[Desktop Entry]\nType=Application\nName=x\n"
                 "Exec=/nonexistent/pelmor-program %f\n");
  WriteWholeFile(dir_ / "link.desktop",
                 "[Desktop Entry]\nType=Link\nName=x\nURL=file:///\n");
  WriteDesktopEntry(dir_ / "gone folder.desktop", "%f",
                    "Path=" + (dir_ / "no such folder") + "\n");
  const struct {
    const char *name;
    std::string program;
    std::string document;
    DWORD error;
  } cases[] = {
      {"missing program", "/nonexistent/pelmor-program", "a\nb", ENOENT},
      {"unknown bare name", "pelmor-no-such-program", "doc", ENOENT},
      {"bare name only in the current folder", "pelmor-here-only", "doc",
       ENOENT},
      {"bare entry name only in the current folder", "here.desktop", "doc",
       ENOENT},
      {"not executable", dir_ / "notes.txt", "doc", EACCES},
      {"folder", dir_.path(), "doc", EACCES},
      {"unbalanced quote", "'" + kRecorder + " --x", "doc", EINVAL},
      {"empty", "", "doc", ENOENT},
      {"blanks only", "   ", "doc", ENOENT},
      {"desktop entry without Exec", dir_ / "no exec.desktop", "doc",
       ERROR_BAD_DESKTOP_ENTRY},
      {"desktop entry that is not a key file", dir_ / "garbage.desktop", "d",
       ERROR_BAD_DESKTOP_ENTRY},
      {"desktop entry of a missing program", dir_ / "missing.desktop", "d",
       ERROR_BAD_DESKTOP_ENTRY},
      {"desktop entry of another type", dir_ / "link.desktop", "d",
       ERROR_BAD_DESKTOP_ENTRY},
      {"desktop entry whose Path folder is gone", dir_ / "gone folder.desktop",
       "d", ERROR_BAD_DESKTOP_ENTRY},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFailedStart(c.program, c.document, c.error, NextRecord());
  }
}

// The program a text names is the one WinExec starts: the list checks and
// draws that file, not the whole text.
TEST_F(WinExecTest, ProgramPathIsTheFileAStartWouldUse) {
  MakeDir(dir_ / "bin");
  MakeDir(dir_ / "rel");
  MakeDir(dir_ / "my tools");
  LinkRecorder(dir_ / "bin/pelmor-recorder");
  LinkRecorder(dir_ / "rel/pelmor-relative");
  LinkRecorder(dir_ / "my tools/arg recorder");
  WriteDesktopEntry(dir_ / "Notes.desktop", "%f");
  WriteWholeFile(dir_ / "notes.txt", "text\n");
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  // Relative and empty elements would mean the current folder.
  setenv("PATH", ("rel::" + (dir_ / "bin") + ":/usr/bin:/bin").c_str(), 1);
  const std::string spaced = dir_ / "my tools/arg recorder";
  const struct {
    const char *name;
    std::string program;
    std::string path; // empty: none
  } cases[] = {
      {"whole text with blanks naming a file", spaced, spaced},
      {"bare name on PATH with arguments", "pelmor-recorder --disable-server",
       dir_ / "bin/pelmor-recorder"},
      {"bare name alone", "pelmor-recorder", dir_ / "bin/pelmor-recorder"},
      {"quoted first word with blanks", "'" + spaced + "' --x 'a b'", spaced},
      {"blanks escaped with backslashes",
       dir_.path() + "/my\\ tools/arg\\ recorder \"two words\"", spaced},
      {"desktop entry", dir_ / "Notes.desktop", dir_ / "Notes.desktop"},
      {"file that is no program", dir_ / "notes.txt", dir_ / "notes.txt"},
      {"bare name not on PATH", "pelmor-no-such-program --x", ""},
      {"bare name only in a relative PATH folder", "pelmor-relative", ""},
      {"missing file named with a '/'", dir_ / "gone --x", ""},
      {"folder", dir_ / "bin", ""},
      {"empty text", "", ""},
      {"blanks only", "  \t ", ""},
      {"unbalanced quote", "'pelmor-recorder", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    char path[PATH_MAX] = "unchanged";
    UINT n = GetProgramPath(c.program.c_str(), path, sizeof path);
    EXPECT_EQ(std::string(path), c.path);
    EXPECT_EQ(n, c.path.size());
  }
}

// A path that does not fit is not cut short into the name of another file.
TEST_F(WinExecTest, ProgramPathThatDoesNotFitIsNotCopied) {
  const std::string entry = dir_ / "Notes.desktop";
  WriteDesktopEntry(entry, "%f");
  char small[8] = "x";
  EXPECT_EQ(GetProgramPath(entry.c_str(), small, sizeof small), entry.size());
  EXPECT_STREQ(small, "");
  EXPECT_EQ(GetProgramPath(entry.c_str(), nullptr, 0), entry.size());
  std::vector<char> exact(entry.size() + 1);
  EXPECT_EQ(GetProgramPath(entry.c_str(), exact.data(), exact.size()),
            entry.size());
  EXPECT_EQ(std::string(exact.data()), entry);
}

} // namespace
