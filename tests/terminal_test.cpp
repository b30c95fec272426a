// Console programs and their terminal: which programs start in one, which
// terminal is chosen, and what the terminal is given. The terminal is the
// argument recorder, so a test reads exactly what a terminal would get.
#include "argrecord.h"
#include "elffixture.h"
#include "error.h"
#include "extracticon_internal.h"
#include "pathsearch.h"
#include "process.h"
#include "terminal.h"
#include "testenv.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The argument recorder program. It is copied into bin as pelmor-console, started by its own path
// from recorder.desktop with Terminal=false, and named in $TERMINAL by the launch test, so one
// binary is a console program under one name and not under the other.
const std::string kRecorder = argrecorder_PATH;

// The permissions replace whatever the file had with read, write and execute for the owner only,
// so the file is executable for the user who runs the tests.
void WriteExecutable(const std::string &path, const std::string &text) {
  WriteWholeFile(path, text);
  fs::permissions(path, fs::perms::owner_all);
}

// The entry always has Name=Test. more follows the Exec line as written, so each of its lines must
// end in its own newline. Without more, the entry has no Terminal key at all.
void WriteEntry(const std::string &path, const std::string &exec,
                const std::string &more = "") {
  WriteWholeFile(path, "[Desktop Entry]\nType=Application\nName=Test\nExec=" +
                           exec + "\n" + more);
}

// g_shell_quote wraps the word in single quotes, so a path with blanks or quotes stays one word
// when read back as shell words, in an Exec line or in $TERMINAL. For example, a b becomes 'a b'.
std::string Quoted(const std::string &word) {
  gchar *quoted = g_shell_quote(word.c_str());
  std::string text = quoted;
  g_free(quoted);
  return text;
}

// The programs and desktop entries every case sees. The installed entries
// are read once per process, so they are made once per process too, before
// the first lookup.
struct World {
  TempDir dir{"pelmor-terminal"};
  // SetUp puts this folder first on PATH for every case, so bare names such as tui-script resolve
  // here.
  std::string bin = dir / "bin";
  // Under the folder that becomes XDG_DATA_HOME, so entries written here are the installed ones
  // that lookups by executable find.
  std::string apps = dir / "home/applications";
  // Entries named by their own path, and the real file behind the two symlinks.
  std::string files = dir / "files";

  World() {
    // "work dir" and "entry dir" hold a blank so that the launch tests check that a working folder
    // reaches the terminal as one piece.
    for (const std::string &folder :
         {bin, apps, files, dir / "dirs", dir / "rel", dir / "work dir",
          dir / "entry dir"})
      fs::create_directories(folder);
    // XDG_DATA_DIRS points at an empty folder, so no entry installed on the machine takes part in
    // any lookup.
    setenv("XDG_DATA_HOME", (dir / "home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (dir / "dirs").c_str(), 1);

    WriteExecutable(bin + "/console-script", "#!/bin/sh\nexit 0\n");
    // No "#!": the system runs it with /bin/sh.
    WriteExecutable(bin + "/plain-script", "exit 0\n");
    // No execute bit: expected not to start in a terminal, and to fail to start with EACCES.
    WriteWholeFile(bin + "/not-executable", "#!/bin/sh\nexit 0\n");
    // A console ELF with no entry naming this path, so only the libraries it needs decide for it.
    fs::copy_file(kRecorder, bin + "/pelmor-console");
    fs::permissions(bin + "/pelmor-console", fs::perms::owner_all);
    // Not in any entry: its libX11 dependency alone makes it need no terminal.
    WriteElf(bin + "/x11-program", {{"libX11.so.6", "libc.so.6"}});
    // A file of two names, each with an entry of its own (as vim and gvim
    // are one file on Debian).
    WriteElf(files + "/editor", {{"libc.so.6"}});
    // Both links resolve to the same file, yet the cases expect a terminal for one name and not
    // the other. The decision therefore follows the name that was started, through that name's
    // entry.
    fs::create_symlink(files + "/editor", bin + "/pelmor-vim");
    fs::create_symlink(files + "/editor", bin + "/pelmor-gvim");
    WriteExecutable(bin + "/tui-script", "#!/bin/sh\nexit 0\n");
    WriteExecutable(bin + "/gui-script", "#!/bin/sh\nexit 0\n");
    // Links libX11, but its entry says Terminal=true and the case expects a terminal: an installed
    // entry wins over the libraries.
    WriteElf(bin + "/gui-by-entry", {{"libX11.so.6"}});
    // Reachable only through the relative PATH folder "rel". ChoosesTheTerminal expects it never
    // to be chosen.
    WriteExecutable(dir / "rel/relative-term", "#!/bin/sh\n");

    // Installed entries: they decide for the executables they start.
    WriteEntry(apps + "/tui.desktop", bin + "/tui-script %f",
               "Terminal=true\n");
    WriteEntry(apps + "/gui.desktop", bin + "/gui-script %f",
               "Terminal=false\n");
    WriteEntry(apps + "/gui-elf.desktop", bin + "/gui-by-entry",
               "Terminal=true\n");
    WriteEntry(apps + "/vim.desktop", bin + "/pelmor-vim %F",
               "Terminal=true\n");
    WriteEntry(apps + "/gvim.desktop", bin + "/pelmor-gvim -f %F",
               "Terminal=false\n");
    WriteEntry(apps + "/recorder.desktop", Quoted(kRecorder) + " %f",
               "Terminal=false\n");

    // Entries given by their file, as a list holds them.
    WriteEntry(files + "/console.desktop", bin + "/console-script --opt %f",
               "Terminal=true\n");
    // The Path value contains a blank. The launch test expects the terminal to start in that
    // folder and not in the document's folder.
    WriteEntry(files + "/in-folder.desktop", bin + "/console-script %f",
               "Terminal=true\nPath=" + (dir / "entry dir") + "\n");
    WriteEntry(files + "/window.desktop", bin + "/console-script %f",
               "Terminal=false\n");
    // No Terminal key: treated like Terminal=false.
    WriteEntry(files + "/unsaid.desktop", bin + "/console-script %f");
    // Terminal=true does not help here. The program is missing, so the entry counts as no console
    // program, and launching it fails with ERROR_BAD_DESKTOP_ENTRY.
    WriteEntry(files + "/missing.desktop", "/nonexistent/pelmor %f",
               "Terminal=true\n");
    // No [Desktop Entry] group and a control byte, so it is no entry and needs no terminal.
    WriteWholeFile(files + "/broken.desktop", "Terminal=true\n\x01\n");
  }
};

// The world is built on the first call, in the first case's SetUp. That is before any lookup, and
// the one instance serves every later case in the process.
World &TheWorld() {
  static World world;
  return world;
}

// Each case sets $PATH and $TERMINAL as it needs; they are put back after.
class TerminalTest : public ::testing::Test {
protected:
  void SetUp() override {
    w = &TheWorld();
    // Each value is saved with a separate flag, so TearDown can tell an unset variable from one
    // set to an empty string.
    for (const char *name : {"PATH", "TERMINAL", "PELMOR_ARGRECORDER_OUT"}) {
      const char *value = std::getenv(name);
      saved_.push_back({name, value ? value : "", value != nullptr});
    }
    char cwd[PATH_MAX];
    // If getcwd fails, TearDown returns to "/".
    start_dir_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
    // Besides bin, PATH holds the relative folder "rel" and a trailing empty entry. Both name
    // folders relative to the working folder, and the cases check that lookups do not depend on
    // them.
    setenv("PATH", (w->bin + ":rel:").c_str(), 1);
    // A $TERMINAL set in the environment of the test run would otherwise decide which terminal is
    // chosen.
    unsetenv("TERMINAL");
  }
  void TearDown() override {
    for (const Saved &s : saved_)
      s.set ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
    // ChoosesTheTerminal and the launch cases change the working folder. Failing to come back is
    // reported without stopping the other teardown steps.
    if (chdir(start_dir_.c_str()) != 0)
      ADD_FAILURE() << "cannot return to " << start_dir_;
  }

  struct Saved {
    // Points at the string literals in SetUp's list, which outlive every case.
    const char *name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
  std::string start_dir_;
  World *w = nullptr;
};

// A text that ParseProgramText rejects counts as not starting in a terminal. The reason it gives
// is dropped.
bool TextStartsInTerminal(const std::string &text) {
  ProgramText program;
  std::string reason;
  return ParseProgramText(text, &program, &reason) == 0 &&
         StartsInTerminal(program);
}

TEST_F(TerminalTest, DecidesWhichProgramsStartInATerminal) {
  const struct {
    const char *what;
    std::string program;
    bool terminal;
  } cases[] = {
      {"script with #!", w->bin + "/console-script", true},
      {"script without #!", w->bin + "/plain-script", true},
      {"script named with arguments", "console-script --x 'a b'", true},
      {"console ELF", w->bin + "/pelmor-console", true},
      {"console ELF by bare name", "pelmor-console", true},
      {"ELF that links libX11", w->bin + "/x11-program", false},
      {"entry with Terminal=true", w->files + "/console.desktop", true},
      {"entry with Terminal=false", w->files + "/window.desktop", false},
      {"entry without a Terminal key", w->files + "/unsaid.desktop", false},
      {"script an entry with Terminal=true starts", "tui-script", true},
      {"script an entry with Terminal=false starts", "gui-script --x", false},
      {"console ELF an entry with Terminal=false starts", kRecorder, false},
      {"windowing ELF an entry with Terminal=true starts", "gui-by-entry",
       true},
      {"one file, the name whose entry wants a terminal", "pelmor-vim", true},
      {"one file, the name whose entry does not", "pelmor-gvim", false},
      {"entry of a missing program", w->files + "/missing.desktop", false},
      {"file that is no entry", w->files + "/broken.desktop", false},
      {"file without execute permission", w->bin + "/not-executable", false},
      {"missing file", w->bin + "/gone", false},
      {"folder", w->bin, false},
      {"bare name not on PATH", "pelmor-no-such-program", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TextStartsInTerminal(c.program), c.terminal) << c.what;
  // All the lookups in the loop above must share a single index of the installed entries.
  EXPECT_EQ(ExtractIconIndexBuilds(), 1) << "entries indexed once";
}

// What the reader of an ELF file's needed libraries gets, and which of them
// count as windowing libraries.
TEST_F(TerminalTest, ReadsTheLibrariesAnElfNeeds) {
  const std::string dir = w->dir / "elf";
  fs::create_directories(dir);
  using Libs = std::vector<std::string>;
  // Each variant below differs from big32 in one field, so every ELF class and byte order is read
  // with the same needed list.
  ElfSpec big32;
  big32.is64 = false;
  big32.bigEndian = true;
  big32.needed = {"libgtk-3.so.0", "libc.so.6"};
  ElfSpec little32 = big32;
  little32.bigEndian = false;
  ElfSpec big64 = big32;
  big64.is64 = true;
  ElfSpec statically;
  statically.dynamic = false;
  // The "cut short" case. It, statically and lostStrings must all read as success with no
  // libraries.
  ElfSpec cut{{"libX11.so.6"}};
  cut.keep = 100;
  ElfSpec lostStrings{{"libX11.so.6"}};
  lostStrings.strtabInside = false;
  const struct {
    const char *what;
    ElfSpec spec;
    Libs libraries;
    bool terminal;
  } cases[] = {
      {"X11",
       {{"libX11.so.6", "libc.so.6"}},
       {"libX11.so.6", "libc.so.6"},
       false},
      {"xcb", {{"libxcb.so.1"}}, {"libxcb.so.1"}, false},
      {"xcb extension", {{"libxcb-shm.so.0"}}, {"libxcb-shm.so.0"}, false},
      {"Wayland",
       {{"libwayland-client.so.0"}},
       {"libwayland-client.so.0"},
       false},
      {"GTK 4", {{"libgtk-4.so.1"}}, {"libgtk-4.so.1"}, false},
      {"GTK 2", {{"libgtk-x11-2.0.so.0"}}, {"libgtk-x11-2.0.so.0"}, false},
      {"GDK", {{"libgdk-3.so.0"}}, {"libgdk-3.so.0"}, false},
      {"Qt 6 GUI", {{"libQt6Gui.so.6"}}, {"libQt6Gui.so.6"}, false},
      {"Qt 5 widgets only",
       {{"libQt5Widgets.so.5"}},
       {"libQt5Widgets.so.5"},
       false},
      {"SDL 2", {{"libSDL2-2.0.so.0"}}, {"libSDL2-2.0.so.0"}, false},
      {"GDK's picture library is no toolkit",
       {{"libgdk_pixbuf-2.0.so.0"}},
       {"libgdk_pixbuf-2.0.so.0"},
       true},
      {"Qt without its GUI",
       {{"libQt6Core.so.6", "libQt6Network.so.6"}},
       {"libQt6Core.so.6", "libQt6Network.so.6"},
       true},
      {"terminal library",
       {{"libncursesw.so.6", "libtinfo.so.6"}},
       {"libncursesw.so.6", "libtinfo.so.6"},
       true},
      {"32-bit, big-endian", big32, big32.needed, false},
      {"32-bit, little-endian", little32, little32.needed, false},
      {"64-bit, big-endian", big64, big64.needed, false},
      {"linked statically", statically, {}, true},
      {"cut short", cut, {}, true},
      {"string table outside the file", lostStrings, {}, true},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/elf" + std::to_string(++n);
    WriteElf(path, c.spec);
    // Starts non-empty to check that the reader replaces its output and does not append to it.
    Libs libraries{"stale"};
    EXPECT_TRUE(GetNeededLibraries(path, &libraries));
    EXPECT_EQ(libraries, c.libraries);
    // An ELF with no libraries found needs a terminal, like any console program.
    EXPECT_EQ(TextStartsInTerminal(path), c.terminal);
  }
  Libs libraries{"stale"};
  // A script is no ELF: the reader fails and leaves the list empty.
  EXPECT_FALSE(GetNeededLibraries(w->bin + "/console-script", &libraries));
  EXPECT_EQ(libraries, Libs{});
  EXPECT_FALSE(GetNeededLibraries(w->bin + "/gone", &libraries));
  // A program of this machine.
  ASSERT_TRUE(GetNeededLibraries("/bin/ls", &libraries));
  EXPECT_NE(std::find(libraries.begin(), libraries.end(), "libc.so.6"),
            libraries.end());
  EXPECT_TRUE(TextStartsInTerminal("/bin/ls"));
}

// A real program of the machine that draws on X (the X tools that the
// end-to-end tests use).
TEST_F(TerminalTest, InstalledX11ProgramNeedsNoTerminal) {
  // The first of these that is installed decides the test, and the rest are skipped. When none is
  // installed, the test is skipped.
  for (const char *name : {"/usr/bin/xdotool", "/usr/bin/xev",
                           "/usr/bin/xdpyinfo", "/usr/bin/xkbcomp"}) {
    if (access(name, X_OK) != 0)
      continue;
    EXPECT_FALSE(TextStartsInTerminal(name)) << name;
    return;
  }
  GTEST_SKIP() << "no program linking libX11 is installed";
}

TEST_F(TerminalTest, ChoosesTheTerminal) {
  const std::string fakes = w->dir / "fakes";
  const struct {
    const char *what;
    std::vector<std::string> installed;
    const char *terminal;             // $TERMINAL; nullptr: unset
    // The expected words are the terminal found, its own words and its option for the program.
    // kitty and foot get no option, gnome-terminal gets "--", and some terminals get "-x".
    // $TERMINAL is split as shell words with quotes but nothing expanded. Unbalanced, empty, blank
    // or missing values fall back to the fixed search order.
    std::vector<std::string> command; // "@" stands for the fakes' folder
  } cases[] = {
      {"$TERMINAL with options, split as words",
       {"myterm", "x-terminal-emulator"},
       "myterm -fa 'Mono Bold' -title \"a b\"",
       {"@/myterm", "-fa", "Mono Bold", "-title", "a b", "-e"}},
      {"$TERMINAL by its path",
       {"myterm", "xterm"},
       "@/myterm --x",
       {"@/myterm", "--x", "-e"}},
      {"$TERMINAL a terminal of the list, given the program its own way",
       {"xfce4-terminal"},
       "xfce4-terminal --hold",
       {"@/xfce4-terminal", "--hold", "-x"}},
      {"$TERMINAL kitty by its path", {"kitty"}, "@/kitty", {"@/kitty"}},
      {"$TERMINAL expands nothing",
       {"x-terminal-emulator"},
       "$HOME/myterm",
       {"@/x-terminal-emulator", "-e"}},
      {"$TERMINAL empty",
       {"x-terminal-emulator"},
       "",
       {"@/x-terminal-emulator", "-e"}},
      {"$TERMINAL blank", {"xterm"}, "  ", {"@/xterm", "-e"}},
      {"$TERMINAL not words", {"xterm"}, "'myterm", {"@/xterm", "-e"}},
      {"$TERMINAL not installed",
       {"x-terminal-emulator"},
       "pelmor-no-such-term -e",
       {"@/x-terminal-emulator", "-e"}},
      {"$TERMINAL only in a relative PATH folder",
       {"xterm"},
       "relative-term",
       {"@/xterm", "-e"}},
      {"x-terminal-emulator before the list",
       {"xterm", "gnome-terminal", "x-terminal-emulator"},
       nullptr,
       {"@/x-terminal-emulator", "-e"}},
      {"the list in its order",
       {"xterm", "konsole", "gnome-terminal"},
       nullptr,
       {"@/gnome-terminal", "--"}},
      {"konsole", {"xterm", "konsole"}, nullptr, {"@/konsole", "-e"}},
      {"xfce4-terminal",
       {"xfce4-terminal"},
       nullptr,
       {"@/xfce4-terminal", "-x"}},
      {"mate-terminal", {"mate-terminal"}, nullptr, {"@/mate-terminal", "-x"}},
      {"terminator", {"terminator"}, nullptr, {"@/terminator", "-x"}},
      {"alacritty", {"alacritty"}, nullptr, {"@/alacritty", "-e"}},
      {"kitty", {"kitty"}, nullptr, {"@/kitty"}},
      {"foot", {"foot"}, nullptr, {"@/foot"}},
      {"urxvt", {"urxvt"}, nullptr, {"@/urxvt", "-e"}},
      {"xterm", {"xterm"}, nullptr, {"@/xterm", "-e"}},
      {"none installed", {}, nullptr, {}},
      {"none installed, $TERMINAL missing", {}, "myterm", {}},
  };
  // "@/myterm" becomes the fakes folder plus "/myterm". Words without "@" stay as they are.
  auto expand = [&](std::string text) {
    if (!text.empty() && text[0] == '@')
      text = fakes + text.substr(1);
    return text;
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with only its own fakes installed.
    fs::remove_all(fakes);
    fs::create_directories(fakes);
    for (const std::string &name : c.installed)
      WriteExecutable(fakes + "/" + name, "#!/bin/sh\n");
    // The working folder is the world's folder, so "rel" really holds relative-term. The
    // relative-folder case is then skipped for a reason other than a missing file.
    setenv("PATH", (fakes + ":rel::").c_str(), 1);
    ASSERT_EQ(chdir(w->dir.path().c_str()), 0);
    if (c.terminal)
      setenv("TERMINAL", expand(c.terminal).c_str(), 1);
    else
      unsetenv("TERMINAL");
    std::vector<std::string> expected;
    for (const std::string &word : c.command)
      expected.push_back(expand(word));
    // "stale" must be cleared: when no terminal is found, the command ends up empty and
    // FindTerminal returns false.
    std::vector<std::string> command{"stale"};
    EXPECT_EQ(FindTerminal(&command), !expected.empty());
    EXPECT_EQ(command, expected);
  }
}

class TerminalLaunchTest : public TerminalTest {
protected:
  void SetUp() override {
    TerminalTest::SetUp();
    // Every launch starts from a folder with a blank in its name. cwd_ holds its absolute path as
    // getcwd reports it, which is what the recorder is expected to report too.
    ASSERT_EQ(chdir((w->dir / "work dir").c_str()), 0);
    char cwd[PATH_MAX];
    cwd_ = getcwd(cwd, sizeof cwd) ? cwd : "";
  }
  std::string NextRecord() {
    // The folder is shared by every case of the process: names never repeat.
    static int records = 0;
    std::string path = w->dir / ("record-" + std::to_string(++records));
    // The recorder reads this variable, so the next started recorder writes to the new path.
    setenv("PELMOR_ARGRECORDER_OUT", path.c_str(), 1);
    return path;
  }
  static UINT Launch(const std::string &program, const std::string &document) {
    const std::string line = program + " " + document;
    // Under WinExec's convention, a result above 31 means the program started.
    return WinExec(line.c_str(), program.c_str(), document.c_str(), SW_SHOW);
  }
  std::string cwd_;
};

// The terminal gets its own words, its option, the program (the file found),
// the program's arguments and the document, each one word, and starts in the
// document's folder.
TEST_F(TerminalLaunchTest, ConsoleProgramStartsInTheTerminal) {
  // Words with blanks and a '%', which an Exec line would read as a field
  // code if it were not doubled.
  setenv("TERMINAL", (Quoted(kRecorder) + " --hold -title 'Mono 10%f'").c_str(),
         1);
  // "Mono 10%f" must arrive unchanged: a '%' from $TERMINAL is never read as a field code. "-e" is
  // the option given to a terminal outside the known list.
  const std::vector<std::string> term{"--hold", "-title", "Mono 10%f", "-e"};
  // A single quote, double quotes, "%f" and "$HOME" in the name. Each must reach the program as
  // literal text within one word.
  const std::string doc = w->dir / "my doc's \"%f\" $HOME.txt";
  const std::string script = w->bin + "/console-script";
  // Puts the terminal's words before the program's.
  auto with = [&](std::vector<std::string> rest) {
    std::vector<std::string> args = term;
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
  };
  const struct {
    const char *what;
    std::string program;
    std::string document;
    std::vector<std::string> args;
    std::string cwd;
  } cases[] = {
      {"script with arguments", "console-script --x 'a b'", doc,
       with({script, "--x", "a b", doc}), cwd_},
      {"console ELF by bare name", "pelmor-console", "doc",
       with({w->bin + "/pelmor-console", "doc"}), cwd_},
      {"no document", "console-script", "", with({script}), cwd_},
      {"entry with Terminal=true", w->files + "/console.desktop", doc,
       with({script, "--opt", doc}), cwd_},
      {"entry with Terminal=true and a Path key",
       w->files + "/in-folder.desktop", doc, with({script, doc}),
       w->dir / "entry dir"},
      {"executable whose entry has Terminal=true", "tui-script", "doc",
       with({w->bin + "/tui-script", "doc"}), cwd_},
      {"program whose entry has Terminal=false starts by itself",
       kRecorder,
       doc,
       {doc},
       cwd_},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string record_path = NextRecord();
    // Each case gets a fresh record path before it launches, so it reads only what its own start
    // wrote.
    EXPECT_GT(Launch(c.program, c.document), 31u);
    Record record = ReadRecord(record_path);
    EXPECT_EQ(record.args, c.args);
    // Without a Path key the terminal starts in the test's working folder. With one, it starts in
    // the entry's folder.
    EXPECT_EQ(record.Field("cwd"), c.cwd);
  }
}

TEST_F(TerminalLaunchTest, ConsoleProgramWithoutATerminalFailsAndSaysWhy) {
  // Nothing on PATH is a terminal, and $TERMINAL names nothing installed.
  setenv("TERMINAL", "pelmor-no-such-term", 1);
  const struct {
    const char *what;
    std::string program;
    // Holds either a program error code or an errno value such as EACCES.
    DWORD error;
  } cases[] = {
      {"script", w->bin + "/console-script", ERROR_NO_TERMINAL},
      {"console ELF", "pelmor-console --x", ERROR_NO_TERMINAL},
      {"entry with Terminal=true", w->files + "/console.desktop",
       ERROR_NO_TERMINAL},
      // A program that cannot start says so, not that a terminal is missing.
      {"script without execute permission", w->bin + "/not-executable", EACCES},
      {"entry of a missing program", w->files + "/missing.desktop",
       ERROR_BAD_DESKTOP_ENTRY},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh record path, so no case reads a record another case wrote.
    ExpectFailedStart(c.program, "doc", c.error, NextRecord());
  }
}

} // namespace
