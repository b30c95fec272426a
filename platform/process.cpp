// Starting a program. GLib splits the program text into words without any
// expansion and starts the program detached; GIO reads desktop entries and
// fills in their Exec field codes. No shell sees the program text or the
// document at any point.
#include "process.h"
#include "pathsearch.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <glib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// WinExec returns a number above 31 when the program was started, and an
// error number below 32 otherwise.
constexpr UINT kOutOfMemory = 0;
constexpr UINT kFileNotFound = 2;
constexpr UINT kAccessDenied = 5;
constexpr UINT kBadFormat = 11;
constexpr UINT kStarted = 33;

struct Failure {
  UINT code;
  std::string reason;
};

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

UINT CodeFor(const GError *error) {
  if (error->domain == G_SPAWN_ERROR) {
    switch (error->code) {
    case G_SPAWN_ERROR_NOENT:
      return kFileNotFound;
    case G_SPAWN_ERROR_ACCES:
    case G_SPAWN_ERROR_PERM:
      return kAccessDenied;
    case G_SPAWN_ERROR_NOMEM:
      return kOutOfMemory;
    default:
      return kBadFormat;
    }
  }
  if (error->domain == G_SHELL_ERROR &&
      error->code == G_SHELL_ERROR_EMPTY_STRING)
    return kFileNotFound;
  return kBadFormat;
}

Failure FailureFrom(GError *error) {
  Failure failure{CodeFor(error), error->message};
  g_error_free(error);
  return failure;
}

// Letter case ignored, as the list's icons ignore it.
bool EndsWith(const std::string &text, const char *suffix) {
  const std::string tail(suffix);
  return text.size() >= tail.size() &&
         g_ascii_strcasecmp(text.c_str() + text.size() - tail.size(),
                            tail.c_str()) == 0;
}

bool Spawn(const std::vector<std::string> &args, Failure *failure) {
  if (args.empty()) {
    *failure = Failure{kFileNotFound, "no program named"};
    return false;
  }
  std::string file = args[0];
  if (file.find('/') == std::string::npos) {
    file = FindProgramAlongPath(args[0]);
    if (file.empty()) {
      *failure = Failure{kFileNotFound, "not found along $PATH"};
      return false;
    }
  }
  std::vector<gchar *> argv{const_cast<gchar *>(file.c_str())};
  for (const std::string &arg : args)
    argv.push_back(const_cast<gchar *>(arg.c_str()));
  argv.push_back(nullptr);
  GError *error = nullptr;
  if (g_spawn_async(nullptr, argv.data(), nullptr, kSpawnFlags, DetachChild,
                    nullptr, nullptr, &error))
    return true;
  *failure = FailureFrom(error);
  return false;
}

// Why GIO refused an entry: a syntax error it can name, or else an entry that
// is not a launchable application (no Exec line, or its TryExec or Exec
// program is missing).
Failure DesktopEntryFailure(const std::string &path) {
  GKeyFile *keys = g_key_file_new();
  GError *error = nullptr;
  Failure failure{kBadFormat, "not a desktop entry of a program that exists"};
  if (!g_key_file_load_from_file(keys, path.c_str(), G_KEY_FILE_NONE, &error))
    failure = FailureFrom(error);
  g_key_file_free(keys);
  return failure;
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
  if (!started)
    *failure = FailureFrom(error);
  return started;
}

// A text that holds a '/' and names an existing file is that file, blanks and
// all. A bare name is never taken from the current folder, which the launch
// has just made the document's folder: a file lying there must not stand in
// for a program of the same name found along $PATH.
bool NamesFileWhole(const std::string &program) {
  struct stat info;
  return program.find('/') != std::string::npos &&
         stat(program.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool Start(const std::string &program, const std::string &document,
           Failure *failure) {
  std::vector<std::string> args;
  if (NamesFileWhole(program)) {
    if (EndsWith(program, ".desktop"))
      return StartDesktopEntry(program, document, failure);
    args.push_back(program);
  } else {
    gint count = 0;
    gchar **words = nullptr;
    GError *error = nullptr;
    if (!g_shell_parse_argv(program.c_str(), &count, &words, &error)) {
      *failure = FailureFrom(error);
      return false;
    }
    args.assign(words, words + count);
    g_strfreev(words);
  }
  if (!document.empty())
    args.push_back(document);
  return Spawn(args, failure);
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
  Failure failure{kBadFormat, ""};
  if (Start(program, document, &failure))
    return kStarted;

  std::string line = "pelmor: cannot start \"";
  AppendPrintable(&line, lpszCmdLine ? std::string(lpszCmdLine)
                                     : program + " " + document);
  line += "\": ";
  AppendPrintable(&line, failure.reason);
  line += '\n';
  std::fputs(line.c_str(), stderr);
  return failure.code;
}

// Placeholder until the program lookup lands.
UINT GetProgramPath(LPCSTR, LPSTR lpszPath, UINT cch) {
  if (lpszPath && cch)
    lpszPath[0] = '\0';
  return 0;
}
