// The help engine is the separate program pelmor-help, installed beside
// pelmor; its window stays when the program ends.
#include "help.h"
#include "pathsearch.h"

#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string ProgramDir() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0)
    return ".";
  path[n] = '\0';
  std::string s(path);
  return s.substr(0, s.rfind('/'));
}

bool IsFile(const std::string &path) {
  return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
}

// Installed: bin/pelmor-help and share/pelmor/NAME.html. In a build tree the
// viewer has a folder of its own and the help file is in the sources.
std::string FindViewer(const std::string &dir) {
  for (const char *rel : {"/pelmor-help", "/../helpviewer/pelmor-help"})
    if (IsFile(dir + rel))
      return dir + rel;
  std::string found = FindProgramAlongPath("pelmor-help");
  return found.empty() ? "pelmor-help" : found;
}

std::string FindHelpFile(const std::string &dir, std::string name) {
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".hlp") == 0)
    name.replace(name.size() - 4, 4, ".html");
  if (name.find('/') != std::string::npos)
    return name;
  for (const std::string &candidate :
       {dir + "/../share/pelmor/" + name,
        std::string(PELMOR_SOURCE_HELP_DIR) + "/" + name})
    if (IsFile(candidate))
      return candidate;
  return dir + "/../share/pelmor/" + name; // the viewer reports it missing
}

void ChildSetup(gpointer) { setsid(); }

// The viewer this process started, until it is known to have ended. As on
// Windows, one help engine serves the program: a second request raises it.
GPid viewer = 0;

void ViewerEnded(GPid pid, gint, gpointer) {
  g_spawn_close_pid(pid);
  if (viewer == pid)
    viewer = 0;
}

// A field of /proc/PID/status, such as "State" or "SigCgt".
std::string StatusField(GPid pid, const std::string &name) {
  std::string path = "/proc/" + std::to_string(pid) + "/status";
  gchar *text = nullptr;
  if (!g_file_get_contents(path.c_str(), &text, nullptr, nullptr))
    return "";
  std::string status(text);
  g_free(text);
  std::size_t at = status.find("\n" + name + ":");
  if (at == std::string::npos)
    return "";
  at += name.size() + 2;
  std::size_t end = status.find('\n', at);
  std::string value = status.substr(at, end - at);
  value.erase(0, value.find_first_not_of(" \t"));
  return value;
}

// Asks a running viewer to raise its window: SIGUSR1, sent only once the
// viewer handles it (a viewer still starting shows itself on top anyway,
// and the signal would end it). False when no viewer of ours runs.
bool RaiseViewer() {
  if (!viewer)
    return false;
  std::string state = StatusField(viewer, "State");
  if (state.empty() || state[0] == 'Z' || state[0] == 'X')
    return false; // ended; its watch closes it when it fires
  std::string caught = StatusField(viewer, "SigCgt");
  unsigned long long mask = std::strtoull(caught.c_str(), nullptr, 16);
  if (mask & (1ull << (SIGUSR1 - 1)))
    kill(viewer, SIGUSR1);
  return true;
}

} // namespace

BOOL WinHelp(HWND, LPCSTR file, UINT, DWORD) {
  if (!file)
    return FALSE;
  if (RaiseViewer())
    return TRUE;
  std::string dir = ProgramDir();
  std::string program = FindViewer(dir);
  std::string help = FindHelpFile(dir, file);
  gchar *argv[] = {const_cast<gchar *>(program.c_str()),
                   const_cast<gchar *>(help.c_str()), nullptr};
  GError *error = nullptr;
  GPid pid = 0;
  gboolean ok =
      g_spawn_async(nullptr, argv, nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_STDIN_FROM_DEV_NULL |
                                             G_SPAWN_DO_NOT_REAP_CHILD),
                    ChildSetup, nullptr, &pid, &error);
  if (!ok) {
    std::fprintf(stderr, "pelmor: cannot start the help viewer %s: %s\n",
                 program.c_str(), error ? error->message : "unknown error");
    g_clear_error(&error);
    return FALSE;
  }
  // The watch reaps the viewer when it ends, so none is left a zombie.
  viewer = pid;
  g_child_watch_add(pid, ViewerEnded, nullptr);
  return TRUE;
}
