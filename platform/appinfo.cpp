// The desktop's programs, over GIO: a document's content type and the
// applications registered for it, and the names programs are shown by.
#include "appinfo.h"

#include "appinfo_internal.h"
#include "pathsearch.h"

// GIO comes before anything Qt: its D-Bus headers use "signals" as a member
// name, which Qt's keyword macro would rewrite.
#include "gioload.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As much of a file's start as the shared MIME database's magic rules look
// at for the common types.
constexpr std::size_t kSniffBytes = 4096;

// The first bytes of a regular file; nothing for anything else (a FIFO or a
// device would block or never end) or when it cannot be read.
std::string FirstBytes(const char *path) {
  int fd;
  do
    fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return {};
  std::string data;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    data.resize(kSniffBytes);
    std::size_t got = 0;
    while (got < data.size()) {
      ssize_t n = read(fd, &data[got], data.size() - got);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      got += static_cast<std::size_t>(n);
    }
    data.resize(got);
  }
  close(fd);
  return data;
}

// Adds the desktop entries of a list of applications, in order, each once;
// never this program's own.
void AddPrograms(GList *apps, const ThisProgram &self,
                 std::vector<std::string> &out, std::set<std::string> &seen) {
  for (GList *item = apps; item; item = item->next) {
    if (!G_IS_DESKTOP_APP_INFO(item->data) ||
        self.Starts(G_APP_INFO(item->data)))
      continue;
    // An application made in memory has no file to list.
    const char *file =
        g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(item->data));
    if (file && *file && seen.insert(file).second)
      out.emplace_back(file);
  }
}

// Copies at most cch - 1 bytes and a terminator, never ending inside a UTF-8
// character; returns the bytes copied.
UINT CopyCut(const std::string &text, LPSTR out, UINT cch) {
  std::size_t n = std::min<std::size_t>(text.size(), cch - 1);
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
      n--;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<UINT>(n);
}

// The part after the last '/'; the whole text when that part is empty.
std::string FileName(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == path.size())
    return path;
  return path.substr(slash + 1);
}

// The entry's Name in the user's language (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG); empty when the file has none. Read as a key file, not as an
// application, so that an entry whose program is not installed still shows
// its name.
std::string DesktopEntryName(const char *path) {
  std::string name;
  GKeyFile *keys = g_key_file_new();
  if (g_key_file_load_from_file(keys, path, G_KEY_FILE_NONE, nullptr)) {
    if (gchar *value = g_key_file_get_locale_string(
            keys, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME,
            nullptr, nullptr)) {
      name = value;
      g_free(value);
    }
  }
  g_key_file_free(keys);
  return name;
}

// A word as the program text would need it to read back as one word.
std::string ShownWord(const char *word) {
  bool plain = *word != '\0';
  for (const char *p = word; *p && plain; ++p)
    plain = !std::strchr(" \t\n\"'\\$`;&|<>()*?[]#~", *p);
  if (plain)
    return word;
  gchar *quoted = g_shell_quote(word);
  std::string text = quoted;
  g_free(quoted);
  return text;
}

// The program text is read as a start reads it, so that the name shown is
// the program OK starts.
std::string DisplayName(const std::string &program) {
  ProgramText parsed;
  std::string reason;
  ParseProgramText(program, &parsed, &reason);
  if (parsed.words.empty())
    return program; // not words a start could use: shown as written
  if (parsed.words.size() == 1 && parsed.words[0] == program &&
      parsed.desktopEntry) {
    std::string name = DesktopEntryName(program.c_str());
    if (!name.empty())
      return name;
  }
  std::string name = FileName(parsed.words[0]);
  for (std::size_t i = 1; i < parsed.words.size(); ++i)
    name += " " + ShownWord(parsed.words[i].c_str());
  return name;
}

} // namespace

ThisProgram::ThisProgram() {
  std::vector<char> buf(MAX_PATH_BUF);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  struct stat st;
  if (n <= 0 || stat("/proc/self/exe", &st) != 0)
    return;
  name_ = FileName(std::string(buf.data(), static_cast<std::size_t>(n)));
  dev_ = st.st_dev;
  ino_ = st.st_ino;
}

bool ThisProgram::Starts(GAppInfo *app) const {
  const char *exec = app ? g_app_info_get_executable(app) : nullptr;
  // Only a program of the same name is looked for along $PATH.
  if (name_.empty() || !exec || FileName(exec) != name_)
    return false;
  gchar *path = g_find_program_in_path(exec);
  struct stat st;
  const bool same =
      path && stat(path, &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
  g_free(path);
  return same;
}

namespace {

// The programs looked up beside the start for the command line's document,
// kept for the window's first lookup of that same document, so that a start
// reads the desktop's entries for it once. Taken once, and dropped once the
// program waits for input: any later lookup reads afresh.
struct EarlyLookup {
  std::mutex lock;
  std::string document;
  std::vector<std::string> programs;
  bool kept = false;
};

EarlyLookup &Early() {
  static EarlyLookup early;
  return early;
}

std::vector<std::string> LookUpDocumentPrograms(const char *lpszDocument) {
  std::vector<std::string> programs;
  // The content decides where the name alone does not (no extension, or
  // one the database does not know); a missing or unreadable document is
  // typed by its name.
  const std::string data = FirstBytes(lpszDocument);
  gchar *type = g_content_type_guess(
      lpszDocument,
      data.empty() ? nullptr : reinterpret_cast<const guchar *>(data.data()),
      data.size(), nullptr);
  if (!type)
    return programs;

  const ThisProgram self;
  std::set<std::string> seen;
  if (GAppInfo *def = g_app_info_get_default_for_type(type, FALSE)) {
    GList one = {def, nullptr, nullptr};
    AddPrograms(&one, self, programs, seen);
    g_object_unref(def);
  }
  GList *recommended = g_app_info_get_recommended_for_type(type);
  AddPrograms(recommended, self, programs, seen);
  g_list_free_full(recommended, g_object_unref);
  GList *all = g_app_info_get_all_for_type(type);
  AddPrograms(all, self, programs, seen);
  g_list_free_full(all, g_object_unref);
  g_free(type);
  return programs;
}

} // namespace

std::vector<std::string> GetDocumentPrograms(LPCSTR lpszDocument) {
  if (!lpszDocument || !*lpszDocument)
    return {};
  EarlyLookup &early = Early();
  {
    std::lock_guard<std::mutex> hold(early.lock);
    if (early.kept && early.document == lpszDocument) {
      early.kept = false;
      return std::move(early.programs);
    }
  }
  return LookUpDocumentPrograms(lpszDocument);
}

void PrefetchDocumentPrograms(const char *document) {
  Gio();
  if (!document || !*document)
    return;
  std::vector<std::string> programs = LookUpDocumentPrograms(document);
  EarlyLookup &early = Early();
  std::lock_guard<std::mutex> hold(early.lock);
  early.document = document;
  early.programs = std::move(programs);
  early.kept = true;
}

void DropEarlyLookups() {
  EarlyLookup &early = Early();
  std::lock_guard<std::mutex> hold(early.lock);
  early.kept = false;
  early.document.clear();
  early.programs.clear();
}

UINT GetProgramDisplayName(LPCSTR lpszProgram, LPSTR lpszName, UINT cch) {
  if (!lpszName || !cch)
    return 0;
  if (!lpszProgram || !*lpszProgram) {
    lpszName[0] = '\0';
    return 0;
  }
  return CopyCut(DisplayName(lpszProgram), lpszName, cch);
}
