// Starting a program. GLib splits the program text into words without any
// expansion and starts the program detached; GIO reads desktop entries and
// fills in their Exec field codes. No shell sees the program text or the
// document at any point.
#include "process.h"
#include "error.h"
#include "pathsearch.h"
#include "terminal.h"

#include "gioload.h"
#include <glib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// WinExec returns a number above 31 when the program was started.
constexpr UINT kStarted = 33;

// Why a start failed: the last error it leaves, and words for the
// diagnostic line.
struct Failure {
  DWORD error;
  std::string reason;
};

// WinExec's own number for a failure, below 32: 0 out of memory, 2 file not
// found, 5 access denied, 11 not a program that can start.
UINT ResultFor(DWORD error) {
  switch (error) {
  case ENOMEM:
    return 0;
  case ENOENT:
  case ENOTDIR:
  case ELOOP:
  case ENAMETOOLONG:
  case ERROR_NO_TERMINAL:
    return 2;
  case EACCES:
  case EPERM:
    return 5;
  default:
    return 11;
  }
}

// The system's number for each of GLib's reasons a start failed.
const struct {
  int spawnError;
  DWORD error;
} kSpawnErrors[] = {
    {G_SPAWN_ERROR_FORK, EAGAIN},     {G_SPAWN_ERROR_READ, EIO},
    {G_SPAWN_ERROR_CHDIR, ENOENT},    {G_SPAWN_ERROR_ACCES, EACCES},
    {G_SPAWN_ERROR_PERM, EPERM},      {G_SPAWN_ERROR_TOO_BIG, E2BIG},
    {G_SPAWN_ERROR_NOEXEC, ENOEXEC},  {G_SPAWN_ERROR_NAMETOOLONG, ENAMETOOLONG},
    {G_SPAWN_ERROR_NOENT, ENOENT},    {G_SPAWN_ERROR_NOMEM, ENOMEM},
    {G_SPAWN_ERROR_NOTDIR, ENOTDIR},  {G_SPAWN_ERROR_LOOP, ELOOP},
    {G_SPAWN_ERROR_TXTBUSY, ETXTBSY}, {G_SPAWN_ERROR_IO, EIO},
    {G_SPAWN_ERROR_NFILE, ENFILE},    {G_SPAWN_ERROR_MFILE, EMFILE},
    {G_SPAWN_ERROR_INVAL, EINVAL},    {G_SPAWN_ERROR_ISDIR, EISDIR},
    {G_SPAWN_ERROR_LIBBAD, ELIBBAD},
};

// A failure from GLib or GIO, which it frees. otherwise is the number for a
// reason that is not one of the system's.
Failure FailureFrom(GError *error, DWORD otherwise) {
  Failure failure{otherwise, error->message};
  if (error->domain == G_SPAWN_ERROR)
    for (const auto &known : kSpawnErrors)
      if (known.spawnError == error->code)
        failure.error = known.error;
  g_error_free(error);
  return failure;
}

// Runs in the new process between fork and exec. A session of its own keeps
// the program alive when Pelmor's terminal hangs up or Pelmor's process group
// is signalled.
void DetachChild(gpointer) { setsid(); }

// With these flags GLib gives the program /dev/null as standard input, marks
// every descriptor above 2 close-on-exec, and (no G_SPAWN_DO_NOT_REAP_CHILD)
// starts it from a short-lived intermediate process that it reaps itself: the
// program is re-parented away from Pelmor and never becomes Pelmor's zombie.
// The call returns once the program's exec has succeeded or failed, not when
// the program ends. The layer finds bare names itself (absolute $PATH
// folders only), so GLib searches nothing; argv[0] stays as written.
constexpr GSpawnFlags kSpawnFlags = G_SPAWN_FILE_AND_ARGV_ZERO;

bool Spawn(const std::string &file, const std::vector<std::string> &args,
           Failure *failure) {
  std::vector<gchar *> argv{const_cast<gchar *>(file.c_str())};
  for (const std::string &arg : args)
    argv.push_back(const_cast<gchar *>(arg.c_str()));
  argv.push_back(nullptr);
  GError *error = nullptr;
  if (g_spawn_async(nullptr, argv.data(), nullptr, kSpawnFlags, DetachChild,
                    nullptr, nullptr, &error))
    return true;
  *failure = FailureFrom(error, EIO);
  return false;
}

Failure NoTerminal() {
  return Failure{ERROR_NO_TERMINAL,
                 "it is a console program and no terminal was found "
                 "($TERMINAL, x-terminal-emulator or a common one)"};
}

// Why GIO refused an entry: a syntax error it can name, or else an entry that
// is not a launchable application (no Exec line, or its TryExec or Exec
// program is missing).
Failure DesktopEntryFailure(const std::string &path) {
  GKeyFile *keys = g_key_file_new();
  GError *error = nullptr;
  Failure failure{ERROR_BAD_DESKTOP_ENTRY,
                  "not a desktop entry of a program that exists"};
  if (!g_key_file_load_from_file(keys, path.c_str(), G_KEY_FILE_NONE, &error))
    failure = FailureFrom(error, ERROR_BAD_DESKTOP_ENTRY);
  g_key_file_free(keys);
  return failure;
}

// A word as an Exec line holds it: quoted for the word splitting, and a '%'
// doubled so that it is not read as a field code.
std::string ExecWord(const std::string &word) {
  gchar *quoted = g_shell_quote(word.c_str());
  std::string line;
  for (const char *p = quoted; *p; ++p) {
    line += *p;
    if (*p == '%')
      line += '%';
  }
  g_free(quoted);
  return line;
}

// An entry that asks for a terminal, made to start in ours. GLib would choose
// a terminal of its own and ignore $TERMINAL; so the entry is read as a key
// file, its Exec line gets the terminal's words in front and its Terminal key
// is turned off. GIO still fills in the field codes and honours the Path key.
// Only %k, the entry's own file name, is lost: an entry made in memory has
// none.
GDesktopAppInfo *EntryInTerminal(const std::string &path, Failure *failure) {
  std::vector<std::string> terminal;
  if (!FindTerminal(&terminal)) {
    *failure = NoTerminal();
    return nullptr;
  }
  GDesktopAppInfo *entry = nullptr;
  GKeyFile *keys = g_key_file_new();
  if (g_key_file_load_from_file(keys, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
    if (gchar *exec =
            g_key_file_get_string(keys, G_KEY_FILE_DESKTOP_GROUP,
                                  G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr)) {
      std::string line;
      for (const std::string &word : terminal)
        line += ExecWord(word) + " ";
      line += exec;
      g_free(exec);
      g_key_file_set_string(keys, G_KEY_FILE_DESKTOP_GROUP,
                            G_KEY_FILE_DESKTOP_KEY_EXEC, line.c_str());
      g_key_file_set_boolean(keys, G_KEY_FILE_DESKTOP_GROUP,
                             G_KEY_FILE_DESKTOP_KEY_TERMINAL, FALSE);
      entry = g_desktop_app_info_new_from_keyfile(keys);
    }
  }
  g_key_file_free(keys);
  if (!entry)
    *failure = DesktopEntryFailure(path);
  return entry;
}

// The document goes to GIO as a file URI. GIO puts it in for %f and %F as a
// path, and for %u and %U as that URI or, being a local file, as its path;
// either way it stays one argument that no shell reads.
// An entry's Path key, when set, is the folder the entry asks to run in, so it
// wins over the current one.
bool StartDesktopEntry(const std::string &path, const std::string &document,
                       Failure *failure) {
  GDesktopAppInfo *entry = g_desktop_app_info_new_from_filename(path.c_str());
  if (!entry) {
    *failure = DesktopEntryFailure(path);
    return false;
  }
  if (g_desktop_app_info_get_boolean(entry, G_KEY_FILE_DESKTOP_KEY_TERMINAL)) {
    g_object_unref(entry);
    entry = EntryInTerminal(path, failure);
    if (!entry)
      return false;
  }
  gchar *uri = nullptr;
  GList *uris = nullptr;
  if (!document.empty()) {
    GFile *file = g_file_new_for_path(document.c_str());
    uri = g_file_get_uri(file);
    g_object_unref(file);
    uris = g_list_append(nullptr, uri);
  }
  // The entry's program is found along the absolute folders of $PATH only.
  GAppLaunchContext *context = g_app_launch_context_new();
  g_app_launch_context_setenv(context, "PATH", AbsolutePathVariable().c_str());
  GError *error = nullptr;
  bool started = g_desktop_app_info_launch_uris_as_manager(
      entry, uris, context, G_SPAWN_SEARCH_PATH, DetachChild, nullptr, nullptr,
      nullptr, &error);
  g_object_unref(context);
  g_list_free(uris);
  g_free(uri);
  g_object_unref(entry);
  if (!started) {
    // A Path folder that is gone makes the entry unusable, as does any
    // failure of GIO's own.
    const bool own =
        error->domain != G_SPAWN_ERROR || error->code == G_SPAWN_ERROR_CHDIR;
    *failure = FailureFrom(error, ERROR_BAD_DESKTOP_ENTRY);
    if (own)
      failure->error = ERROR_BAD_DESKTOP_ENTRY;
  }
  return started;
}

// A console program starts as "TERMINAL PROGRAM ITS-ARGUMENTS DOCUMENT",
// where TERMINAL ends in the terminal's option ("-e") and PROGRAM is the
// file found, so that the terminal searches nothing itself.
bool StartProgram(const ProgramText &program, const std::string &document,
                  Failure *failure) {
  std::string file = program.file;
  std::vector<std::string> args = program.words;
  if (StartsInTerminal(program)) {
    std::vector<std::string> terminal;
    if (!FindTerminal(&terminal)) {
      *failure = NoTerminal();
      return false;
    }
    args[0] = program.file;
    args.insert(args.begin(), terminal.begin(), terminal.end());
    file = terminal[0];
  }
  if (!document.empty())
    args.push_back(document);
  return Spawn(file, args, failure);
}

bool Start(const std::string &text, const std::string &document,
           Failure *failure) {
  ProgramText program;
  std::string reason;
  if (DWORD error = ParseProgramText(text, &program, &reason)) {
    *failure = Failure{error, reason};
    return false;
  }
  if (program.desktopEntry)
    return StartDesktopEntry(program.file, document, failure);
  return StartProgram(program, document, failure);
}

// Control characters (a newline in a file name, say) are shown escaped so the
// diagnostic stays one line.
void AppendPrintable(std::string *out, const std::string &text) {
  for (unsigned char c : text) {
    if (c >= 0x20 && c != 0x7f) {
      *out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      *out += escaped;
    }
  }
}

} // namespace

// nCmdShow is not used: how a new program's first window appears is up to the
// program and the window manager.
UINT WinExec(LPCSTR lpszCmdLine, LPCSTR lpszProgram, LPCSTR lpszDocument,
             UINT /*nCmdShow*/) {
  const std::string program = lpszProgram ? lpszProgram : "";
  const std::string document = lpszDocument ? lpszDocument : "";
  Failure failure{EIO, ""};
  if (Start(program, document, &failure))
    return kStarted;

  std::string line = "pelmor: cannot start \"";
  AppendPrintable(&line, lpszCmdLine ? std::string(lpszCmdLine)
                                     : program + " " + document);
  line += "\": ";
  AppendPrintable(&line, failure.reason);
  line += '\n';
  std::fputs(line.c_str(), stderr);
  SetLastError(failure.error);
  return ResultFor(failure.error);
}

UINT GetProgramPath(LPCSTR lpszProgram, LPSTR lpszPath, UINT cch) {
  ProgramText program;
  std::string reason, path;
  struct stat st;
  if (lpszProgram && ParseProgramText(lpszProgram, &program, &reason) == 0 &&
      stat(program.file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    path = program.file;
  if (lpszPath && cch) {
    // A path cut short would name another file: nothing is copied then.
    const std::size_t n = path.size() < cch ? path.size() : 0;
    std::memcpy(lpszPath, path.data(), n);
    lpszPath[n] = '\0';
  }
  return static_cast<UINT>(path.size());
}
