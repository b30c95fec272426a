// Indexing the installed application entries by the executable each starts.
// GIO lists the entries of the XDG data folders and reads them.
#include "entryindex.h"
#include "pathsearch.h"

#include "gioload.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <map>
#include <utility>

namespace {

std::atomic<int> indexBuilds{0};

using FileKey = std::pair<dev_t, ino_t>;

// One entry that starts a file, as the index keeps it.
struct Candidate {
  std::string name; // the file name its Exec line calls the program by
  int rank;         // lower is better
  InstalledProgram program;
};

// The program an Exec line starts and whether it starts it with arguments
// of its own (field codes such as %f do not count). A leading "env" with
// its settings is skipped: it only prepares the environment of the program
// that follows.
bool ExecProgram(const char *exec, std::string &program, bool &extraArgs) {
  gchar **argv = nullptr;
  if (!exec || !g_shell_parse_argv(exec, nullptr, &argv, nullptr))
    return false;
  int i = 0;
  const char *slash = std::strrchr(argv[0], '/');
  if (std::strcmp(slash ? slash + 1 : argv[0], "env") == 0) {
    for (i = 1; argv[i]; ++i)
      if (argv[i][0] != '-' && !std::strchr(argv[i], '='))
        break;
  }
  bool found = argv[i] != nullptr;
  if (found) {
    program = argv[i];
    extraArgs = false;
    for (int j = i + 1; argv[j]; ++j)
      if (!(argv[j][0] == '%' && argv[j][1] && !argv[j][2]))
        extraArgs = true;
  }
  g_strfreev(argv);
  return found;
}

std::string BaseName(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every file an installed application entry starts, with the entries that
// start it, best first: one with an icon before one without, one that starts
// just the program before one that passes it arguments of its own (a script
// run by an interpreter), then the desktop's own order of the entries.
std::map<FileKey, std::vector<Candidate>> BuildIndex() {
  ++indexBuilds;
  std::map<FileKey, std::vector<Candidate>> index;
  GList *all = g_app_info_get_all();
  for (GList *item = all; item; item = item->next) {
    if (!G_IS_DESKTOP_APP_INFO(item->data))
      continue;
    auto *info = G_DESKTOP_APP_INFO(item->data);
    gchar *exec = g_desktop_app_info_get_string(info, "Exec");
    std::string program;
    bool extraArgs = false;
    bool parsed = ExecProgram(exec, program, extraArgs);
    g_free(exec);
    if (!parsed)
      continue;
    // Found as the entry's start finds it: along the absolute folders of
    // $PATH only.
    const std::string file =
        program[0] == '/' ? program : FindProgramAlongPath(program);
    struct stat st;
    if (file.empty() || stat(file.c_str(), &st) != 0)
      continue;
    Candidate candidate;
    candidate.name = BaseName(program);
    candidate.program.icon =
        IconSourceOf(g_app_info_get_icon(G_APP_INFO(info)));
    candidate.program.terminal =
        g_desktop_app_info_get_boolean(info, "Terminal");
    candidate.rank =
        (candidate.program.icon.empty() ? 2 : 0) + (extraArgs ? 1 : 0);
    auto &list = index[FileKey{st.st_dev, st.st_ino}];
    auto at = list.begin();
    while (at != list.end() && at->rank <= candidate.rank)
      ++at;
    list.insert(at, std::move(candidate));
  }
  g_list_free_full(all, g_object_unref);
  return index;
}

// Indexed once per process, at the first lookup that needs it: a list of
// programs asks about many files, and reading every desktop entry for each
// would be slow.
const std::map<FileKey, std::vector<Candidate>> &Index() {
  static const std::map<FileKey, std::vector<Candidate>> index = BuildIndex();
  return index;
}

} // namespace

IconSource IconSourceOf(_GIcon *icon) {
  IconSource source;
  if (!icon)
    return source;
  if (G_IS_FILE_ICON(icon)) {
    // GIO makes a file icon only of an absolute path.
    GFile *file = g_file_icon_get_file(G_FILE_ICON(icon));
    if (char *path = g_file_get_path(file)) {
      source.file = path;
      g_free(path);
    }
  } else if (G_IS_THEMED_ICON(icon)) {
    const gchar *const *names = g_themed_icon_get_names(G_THEMED_ICON(icon));
    for (; names && *names; ++names)
      if (**names)
        source.names.emplace_back(*names);
  }
  return source;
}

// One file may have several names (Debian's alternatives make vim and gvim
// one file): the entry that calls it by the name asked for stands for it,
// else the best of those that start it.
const InstalledProgram *FindInstalledProgram(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return nullptr;
  const auto &index = Index();
  auto found = index.find(FileKey{st.st_dev, st.st_ino});
  if (found == index.end())
    return nullptr;
  const std::string name = BaseName(path);
  for (const Candidate &candidate : found->second)
    if (candidate.name == name)
      return &candidate.program;
  return &found->second.front().program;
}

int InstalledProgramIndexBuilds() { return indexBuilds.load(); }
