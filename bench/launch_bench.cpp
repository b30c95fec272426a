// How long a launch keeps the caller: WinExec must come back as soon as the
// program exists, not when it ends. The started program is the tests'
// argument recorder told to sleep for a second, so a call that waited for it
// would show up as a second per call. A bare posix_spawn that neither waits
// nor detaches is the floor to compare with.
//
// The recorder is a console program; an installed entry made here starts it
// without a terminal, so it starts directly. Console programs are started
// through a $TERMINAL that is the recorder too, to show what deciding on and
// finding a terminal adds. The entries are read once per process: the first
// benchmark times that, over as many entries as a desktop has.
#include "pelmor.h"
#include "process.h"
#include "terminal.h"

#include "widgetbench.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <glib.h>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

namespace {

// The recorder is built beside the tests; PELMOR_ARGRECORDER names another.
std::string RecorderPath() {
  if (const char *path = std::getenv("PELMOR_ARGRECORDER"))
    return path;
  std::error_code ec;
  std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path().parent_path() / "tests" / "argrecorder").string();
}

bool PrepareRecorder(benchmark::State &state, std::string *recorder) {
  *recorder = RecorderPath();
  if (access(recorder->c_str(), X_OK) != 0) {
    state.SkipWithError(("no recorder at " + *recorder).c_str());
    return false;
  }
  unsetenv("PELMOR_ARGRECORDER_OUT");
  setenv("PELMOR_ARGRECORDER_SLEEP", "1", 1);
  return true;
}

// Installed entries, made before anything reads them: one that starts the
// recorder without a terminal, and as many others as a desktop has.
constexpr int kDesktopEntries = 200;

struct Desktop {
  std::string folder;
  Desktop() {
    char pattern[] = "/tmp/pelmor-bench-desktop-XXXXXX";
    folder = mkdtemp(pattern) ? pattern : "/tmp";
    const std::string apps = folder + "/applications";
    std::filesystem::create_directories(apps);
    gchar *quoted = g_shell_quote(RecorderPath().c_str());
    std::ofstream(apps + "/pelmor-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\n"
        << "Terminal=false\nExec=" << quoted << " %f\n";
    g_free(quoted);
    const char *programs[] = {"/bin/sh", "/bin/ls", "/usr/bin/env", "/bin/cat"};
    for (int i = 0; i < kDesktopEntries; ++i)
      std::ofstream(apps + "/app" + std::to_string(i) + ".desktop")
          << "[Desktop Entry]\nType=Application\nName=App " << i << "\nIcon=app"
          << i << "\nTerminal=" << (i % 2 ? "true" : "false")
          << "\nExec=" << programs[i % 4] << " --app" << i << " %F\n";
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~Desktop() { std::filesystem::remove_all(folder); }
};

bool TextStartsInTerminal(const std::string &text) {
  ProgramText program;
  std::string reason;
  return ParseProgramText(text, &program, &reason) == 0 &&
         StartsInTerminal(program);
}

// The first lookup reads every installed entry; registered first so that
// nothing has read them before.
void BM_FirstLookupIndexesEntries(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(TextStartsInTerminal(RecorderPath()));
}
BENCHMARK(BM_FirstLookupIndexesEntries)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Deciding alone, once the entries are indexed: what each list entry's icon
// and each launch of a program pays.
void BM_DecideTerminal(benchmark::State &state, const char *text) {
  for (auto _ : state)
    benchmark::DoNotOptimize(TextStartsInTerminal(text));
}
BENCHMARK_CAPTURE(BM_DecideTerminal, ElfWithoutEntry, "/bin/ls")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecideTerminal, Script, "/usr/bin/ldd")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecideTerminal, ElfWithEntry, "/bin/sh")
    ->Unit(benchmark::kMicrosecond);

void RunWinExec(benchmark::State &state, const std::string &program) {
  const std::string line = program + " doc";
  for (auto _ : state) {
    if (WinExec(line.c_str(), program.c_str(), "doc", SW_SHOW) < 32) {
      state.SkipWithError("the start failed");
      break;
    }
  }
}

void BM_WinExecProgram(benchmark::State &state) {
  std::string recorder;
  if (PrepareRecorder(state, &recorder))
    RunWinExec(state, recorder);
}
BENCHMARK(BM_WinExecProgram)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_WinExecDesktopEntry(benchmark::State &state) {
  std::string recorder;
  if (!PrepareRecorder(state, &recorder))
    return;
  char folder[] = "/tmp/pelmor-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string entry = std::string(folder) + "/recorder.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Recorder\n"
                       << "Exec=\"" << recorder << "\" %f\n";
  RunWinExec(state, entry);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WinExecDesktopEntry)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// A console program through a terminal: the decision and the search for the
// terminal on top of a start. The "terminal" is the recorder.
bool PrepareTerminal(benchmark::State &state, std::string *recorder,
                     std::string *console) {
  if (!PrepareRecorder(state, recorder))
    return false;
  *console = "/bin/ls";
  gchar *quoted = g_shell_quote(recorder->c_str());
  setenv("TERMINAL", quoted, 1);
  g_free(quoted);
  return true;
}

void BM_WinExecConsoleProgram(benchmark::State &state) {
  std::string recorder, console;
  if (PrepareTerminal(state, &recorder, &console))
    RunWinExec(state, console);
  unsetenv("TERMINAL");
}
BENCHMARK(BM_WinExecConsoleProgram)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// An entry with Terminal=true is read again as a key file and rewritten.
void BM_WinExecTerminalDesktopEntry(benchmark::State &state) {
  std::string recorder, console;
  if (!PrepareTerminal(state, &recorder, &console))
    return;
  char folder[] = "/tmp/pelmor-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string entry = std::string(folder) + "/console.desktop";
  std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Console\n"
                       << "Terminal=true\nExec=/bin/ls -l %f\n";
  RunWinExec(state, entry);
  std::filesystem::remove_all(folder);
  unsetenv("TERMINAL");
}
BENCHMARK(BM_WinExecTerminalDesktopEntry)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The floor: posix_spawn with its own session and no wait. These children are
// ours, so they are reaped after the timed loop.
void BM_PosixSpawnBaseline(benchmark::State &state) {
  std::string recorder;
  if (!PrepareRecorder(state, &recorder))
    return;
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  char doc[] = "doc";
  char *argv[] = {recorder.data(), doc, nullptr};
  std::vector<pid_t> children;
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, recorder.c_str(), nullptr, &attr, argv, environ) !=
        0) {
      state.SkipWithError("posix_spawn failed");
      break;
    }
    children.push_back(pid);
  }
  posix_spawnattr_destroy(&attr);
  for (pid_t pid : children)
    waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_PosixSpawnBaseline)->Iterations(20)->Unit(benchmark::kMillisecond);

// The whole OK command: from WM_COMMAND to the return of the launch handler,
// with Minimize checked so that the window stays for the next iteration.
LRESULT OkOnlyProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && UnpackCommand(wParam, lParam).id == IDOK) {
    LaunchProgram(hWnd);
    return 0;
  }
  return DefWindowProc(hWnd, msg, wParam, lParam);
}

void BM_OkCommand(benchmark::State &state) {
  std::string recorder;
  if (!PrepareRecorder(state, &recorder))
    return;
  WNDCLASS wc{};
  wc.lpfnWndProc = OkOnlyProc;
  wc.lpszClassName = "LaunchBench";
  RegisterClass(&wc);
  HWND hWnd = CreateWindow("LaunchBench", "", WS_OVERLAPPED, 0, 0, 300, 300,
                           nullptr, nullptr, nullptr, nullptr);
  auto child = [hWnd](const char *cls, const char *text, DWORD style, int id) {
    CreateWindow(cls, text, WS_CHILD | style, 0, 0, 10, 10, hWnd,
                 ControlIdToMenu(id), nullptr, nullptr);
  };
  std::string document = std::filesystem::temp_directory_path() / "doc.txt";
  std::ofstream(document) << "x";
  child("static", document.c_str(), SS_LEFT, ID_DOCUMENT);
  child("static", recorder.c_str(), SS_LEFT, ID_PROGRAM);
  child("button", "OK", BS_DEFPUSHBUTTON, IDOK);
  child("button", "Minimize", BS_CHECKBOX, ID_MINIMIZE);
  child("LISTBOX", "", LBS_HASSTRINGS, ID_PROGRAM_LIST);
  CheckDlgButton(hWnd, ID_MINIMIZE, 1);
  for (auto _ : state)
    SendCommand(hWnd, IDOK, 0, nullptr);
  DestroyWindow(hWnd);
}
BENCHMARK(BM_OkCommand)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return RunWidgetBenchmarks(argc, argv,
                             [] { return std::make_unique<Desktop>(); });
}
