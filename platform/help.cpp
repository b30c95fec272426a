// The help engine is the separate program pelmor-help, installed beside
// pelmor; its window stays when the program ends.
#include "help.h"
#include "pathsearch.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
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

} // namespace

BOOL WinHelp(HWND, LPCSTR file, UINT, DWORD) {
  if (!file)
    return FALSE;
  std::string dir = ProgramDir();
  std::string viewer = FindViewer(dir);
  std::string help = FindHelpFile(dir, file);
  gchar *argv[] = {const_cast<gchar *>(viewer.c_str()),
                   const_cast<gchar *>(help.c_str()), nullptr};
  GError *error = nullptr;
  gboolean ok =
      g_spawn_async(nullptr, argv, nullptr, G_SPAWN_STDIN_FROM_DEV_NULL,
                    ChildSetup, nullptr, nullptr, &error);
  if (!ok) {
    std::fprintf(stderr, "pelmor: cannot start the help viewer %s: %s\n",
                 viewer.c_str(), error ? error->message : "unknown error");
    g_clear_error(&error);
    return FALSE;
  }
  return TRUE;
}
