// Starting a program: what the started program receives, and that it runs
// detached from the caller. The started program is the argument recorder,
// which writes what it saw into a file the test then reads.
#include "argrecord.h"
#include "process.h"
#include "testenv.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <dirent.h>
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

void CopyRecorder(const std::string &to) {
  fs::copy_file(kRecorder, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::perms::owner_all);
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
  CopyRecorder(program);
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
  CopyRecorder(dir_ / "bin/pelmor-recorder");
  setenv("PATH", (dir_ / "bin:" + start_path_).c_str(), 1);
  Record record = LaunchAndRecord("pelmor-recorder --x", "doc");
  EXPECT_EQ(record.args, (std::vector<std::string>{"--x", "doc"}));
}

// An empty or relative $PATH element, or no $PATH at all, would mean the
// current folder (the document's): a program lying there is never started.
TEST_F(WinExecTest, BareNameIsNeverTakenFromTheCurrentFolderThroughPath) {
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  CopyRecorder(dir_ / "pelmor-here-only");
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
  CopyRecorder(dir_ / "pelmor-here-only");
  WriteDesktopEntry(dir_ / "here.desktop", "%f");
  WriteWholeFile(dir_ / "no exec.desktop",
                 "[Desktop Entry]\nType=Application\nName=x\n");
  WriteWholeFile(dir_ / "garbage.desktop", "not a key file\n");
  WriteWholeFile(dir_ / "missing.desktop",
                 "[Desktop Entry]\nType=Application\nName=x\n"
                 "Exec=/nonexistent/pelmor-program %f\n");
  const struct {
    const char *name;
    std::string program;
    std::string document;
  } cases[] = {
      {"missing program", "/nonexistent/pelmor-program", "a\nb"},
      {"unknown bare name", "pelmor-no-such-program", "doc"},
      {"bare name only in the current folder", "pelmor-here-only", "doc"},
      {"bare entry name only in the current folder", "here.desktop", "doc"},
      {"not executable", dir_ / "notes.txt", "doc"},
      {"folder", dir_.path(), "doc"},
      {"unbalanced quote", "'" + kRecorder + " --x", "doc"},
      {"empty", "", "doc"},
      {"blanks only", "   ", "doc"},
      {"desktop entry without Exec", dir_ / "no exec.desktop", "doc"},
      {"desktop entry that is not a key file", dir_ / "garbage.desktop", "d"},
      {"desktop entry of a missing program", dir_ / "missing.desktop", "d"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string record = NextRecord();
    testing::internal::CaptureStderr();
    UINT result = Launch(c.program, c.document);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(result, 32u);
    EXPECT_EQ(err.rfind("pelmor: cannot start \"" + c.program, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(record)) << "something started";
  }
}

} // namespace
