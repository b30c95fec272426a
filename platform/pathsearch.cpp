// Searching $PATH the way the layer starts programs: absolute folders only.
// GLib splits program texts into words without any expansion.
#include "pathsearch.h"

#include <glib.h>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A text that holds a '/' and names an existing file is that file, blanks and
// all. A bare name is never taken from the current folder, which the launch
// has just made the document's folder: a file lying there must not stand in
// for a program of the same name found along $PATH.
bool NamesFileWhole(const std::string &text) {
  struct stat info;
  return text.find('/') != std::string::npos &&
         stat(text.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// Letter case ignored, as the list's icons ignore it.
bool IsDesktopEntryName(const std::string &path) {
  static const char kSuffix[] = ".desktop";
  const std::size_t n = sizeof kSuffix - 1;
  return path.size() > n &&
         strcasecmp(path.c_str() + path.size() - n, kSuffix) == 0;
}

} // namespace

std::string AbsolutePathVariable() {
  const char *env = std::getenv("PATH");
  const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  std::string kept;
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = path.find(':', at);
    if (end == std::string::npos)
      end = path.size();
    std::string folder = path.substr(at, end - at);
    at = end + 1;
    if (folder.empty() || folder[0] != '/')
      continue;
    if (!kept.empty())
      kept += ':';
    kept += folder;
  }
  return kept;
}

std::string FindProgramAlongPath(const std::string &name) {
  if (name.empty() || name.find('/') != std::string::npos)
    return {};
  const std::string path = AbsolutePathVariable();
  for (std::size_t at = 0; at < path.size();) {
    std::size_t end = path.find(':', at);
    if (end == std::string::npos)
      end = path.size();
    std::string candidate = path.substr(at, end - at) + "/" + name;
    at = end + 1;
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

DWORD ParseProgramText(const std::string &text, ProgramText *parsed,
                       std::string *reason) {
  *parsed = ProgramText{};
  if (NamesFileWhole(text)) {
    parsed->file = text;
    parsed->words.push_back(text);
    parsed->desktopEntry = IsDesktopEntryName(text);
    return 0;
  }
  gint count = 0;
  gchar **words = nullptr;
  GError *error = nullptr;
  if (!g_shell_parse_argv(text.c_str(), &count, &words, &error)) {
    // Nothing but blanks names no program; anything else is bad quoting.
    const DWORD code =
        error->code == G_SHELL_ERROR_EMPTY_STRING ? ENOENT : EINVAL;
    *reason = code == ENOENT ? "no program named" : error->message;
    g_error_free(error);
    return code;
  }
  parsed->words.assign(words, words + count);
  g_strfreev(words);
  const std::string &first = parsed->words[0];
  if (first.find('/') != std::string::npos) {
    parsed->file = first;
    return 0;
  }
  parsed->file = FindProgramAlongPath(first);
  if (parsed->file.empty()) {
    *reason = "not found along $PATH";
    return ENOENT;
  }
  return 0;
}
