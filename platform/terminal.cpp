// Console programs and their terminal. Which program is a console program is
// read from files (desktop entries through GIO, ELF headers directly), never
// by running anything.
#include "terminal.h"
#include "entryindex.h"

#include "gioload.h"

#include <elf.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Libraries that only a program with windows of its own links. Toolkits
// built over one of them are listed too: with --as-needed a program may
// name only its toolkit.
const char *const kWindowingLibraries[] = {
    "libX11.so*",         "libX11-xcb.so*",  "libXt.so*",
    "libxcb.so*",         "libxcb-*.so*",    "libwayland-client.so*",
    "libgtk-*",           "libgdk-*",        "libQt*Gui.so*",
    "libQt*Widgets.so*",  "libQt*Quick.so*", "libSDL*",
    "libglfw.so*",        "libglut.so*",     "libfltk*.so*",
    "libwx_gtk*",         "libtk8*",         "libelementary.so*",
    "libsfml-window.so*",
};

// Terminals to try after $TERMINAL and x-terminal-emulator, with the option
// after which each takes the program and its arguments as separate words.
// gnome-terminal, xfce4-terminal, mate-terminal and terminator read "-e" as
// one text that they split again, which would break a document name with
// blanks; kitty and foot take the program without an option.
struct KnownTerminal {
  const char *name;
  const char *option;
};
const KnownTerminal kKnownTerminals[] = {
    {"gnome-terminal", "--"}, {"konsole", "-e"},    {"xfce4-terminal", "-x"},
    {"mate-terminal", "-x"},  {"terminator", "-x"}, {"alacritty", "-e"},
    {"kitty", nullptr},       {"foot", nullptr},    {"urxvt", "-e"},
    {"xterm", "-e"},
};

// Sizes beyond any real program's headers: a damaged file is not read
// without end.
constexpr std::uint64_t kMaxTable = 1 << 20;
constexpr unsigned kMaxProgramHeaders = 4096;

// Reads exactly n bytes at offset.
bool ReadAt(int fd, std::uint64_t offset, void *buffer, std::size_t n) {
  auto *at = static_cast<char *>(buffer);
  while (n > 0) {
    ssize_t got = pread(fd, at, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    at += got;
    offset += static_cast<std::uint64_t>(got);
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

// A value in the file's byte order, in the machine's.
template <class T> T Native(T value, bool swap) {
  if (!swap)
    return value;
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
    std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

// The loader's way: the dynamic segment from the program headers, the
// string table by its address, mapped to the file through the loadable
// segments. Section headers are not needed and may be stripped.
template <class Ehdr, class Phdr, class Dyn>
void ReadNeeded(int fd, std::uint64_t size, bool swap,
                std::vector<std::string> *libraries) {
  Ehdr header;
  if (!ReadAt(fd, 0, &header, sizeof header))
    return;
  const std::uint64_t phoff = Native(header.e_phoff, swap);
  const unsigned phnum = Native(header.e_phnum, swap);
  if (Native(header.e_phentsize, swap) != sizeof(Phdr) || phnum == 0 ||
      phnum > kMaxProgramHeaders || phoff > size ||
      size - phoff < std::uint64_t{phnum} * sizeof(Phdr))
    return;
  std::vector<Phdr> segments(phnum);
  if (!ReadAt(fd, phoff, segments.data(), phnum * sizeof(Phdr)))
    return;

  const Phdr *dynamic = nullptr;
  for (const Phdr &segment : segments)
    if (Native(segment.p_type, swap) == PT_DYNAMIC) {
      dynamic = &segment;
      break;
    }
  if (!dynamic)
    return; // linked statically
  const std::uint64_t dynOffset = Native(dynamic->p_offset, swap);
  std::uint64_t dynSize = Native(dynamic->p_filesz, swap);
  if (dynOffset > size)
    return;
  dynSize = std::min({dynSize, size - dynOffset, kMaxTable});
  std::vector<Dyn> entries(dynSize / sizeof(Dyn));
  if (entries.empty() ||
      !ReadAt(fd, dynOffset, entries.data(), entries.size() * sizeof(Dyn)))
    return;

  std::vector<std::uint64_t> needed;
  std::uint64_t strtab = 0, strsz = 0;
  bool haveStrtab = false;
  for (const Dyn &entry : entries) {
    const auto tag = static_cast<std::int64_t>(Native(entry.d_tag, swap));
    const std::uint64_t value = Native(entry.d_un.d_val, swap);
    if (tag == DT_NULL)
      break;
    if (tag == DT_NEEDED)
      needed.push_back(value);
    else if (tag == DT_STRTAB) {
      strtab = value;
      haveStrtab = true;
    } else if (tag == DT_STRSZ)
      strsz = value;
  }
  if (needed.empty() || !haveStrtab || strsz == 0)
    return;

  std::uint64_t strOffset = 0;
  bool mapped = false;
  for (const Phdr &segment : segments) {
    const std::uint64_t vaddr = Native(segment.p_vaddr, swap);
    const std::uint64_t filesz = Native(segment.p_filesz, swap);
    if (Native(segment.p_type, swap) == PT_LOAD && strtab >= vaddr &&
        strtab - vaddr < filesz) {
      strOffset = Native(segment.p_offset, swap) + (strtab - vaddr);
      mapped = true;
      break;
    }
  }
  if (!mapped || strOffset > size)
    return;
  strsz = std::min({strsz, size - strOffset, kMaxTable});
  std::string strings(strsz, '\0');
  if (!ReadAt(fd, strOffset, strings.data(), strings.size()))
    return;
  for (std::uint64_t at : needed)
    if (at < strings.size())
      libraries->emplace_back(
          strings.c_str() + at,
          strnlen(strings.c_str() + at, strings.size() - at));
}

bool LinksWindowingLibrary(const std::vector<std::string> &libraries) {
  for (const std::string &library : libraries)
    for (const char *pattern : kWindowingLibraries)
      if (fnmatch(pattern, library.c_str(), 0) == 0)
        return true;
  return false;
}

bool IsStartable(const std::string &file) {
  struct stat st;
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(file.c_str(), X_OK) == 0;
}

bool ExecutableNeedsTerminal(const std::string &file) {
  if (!IsStartable(file))
    return false;
  if (const InstalledProgram *installed = FindInstalledProgram(file))
    return installed->terminal;
  std::vector<std::string> libraries;
  if (GetNeededLibraries(file, &libraries))
    return !LinksWindowingLibrary(libraries);
  return true;
}

bool DesktopEntryNeedsTerminal(const std::string &path) {
  GDesktopAppInfo *entry = g_desktop_app_info_new_from_filename(path.c_str());
  if (!entry)
    return false;
  const bool terminal = g_desktop_app_info_get_boolean(entry, "Terminal");
  g_object_unref(entry);
  return terminal;
}

// A program named with a '/' is that file when it can start; a bare name is
// found along the absolute folders of $PATH.
std::string StartableProgram(const std::string &name) {
  if (name.find('/') == std::string::npos)
    return FindProgramAlongPath(name);
  return IsStartable(name) ? name : std::string();
}

// $TERMINAL as words; false when it is unset, blank, not words, or names no
// program that can start.
bool TerminalFromEnvironment(std::vector<std::string> *command) {
  const char *value = std::getenv("TERMINAL");
  gchar **words = nullptr;
  gint count = 0;
  if (!value || !g_shell_parse_argv(value, &count, &words, nullptr))
    return false;
  std::string program = StartableProgram(words[0]);
  if (!program.empty()) {
    command->assign({program});
    command->insert(command->end(), words + 1, words + count);
    // A terminal of the list is given the program its own way; any other
    // the common way.
    const char *option = "-e";
    const char *slash = std::strrchr(words[0], '/');
    for (const KnownTerminal &known : kKnownTerminals)
      if (std::strcmp(slash ? slash + 1 : words[0], known.name) == 0)
        option = known.option;
    if (option)
      command->emplace_back(option);
  }
  g_strfreev(words);
  return !program.empty();
}

} // namespace

bool GetNeededLibraries(const std::string &file,
                        std::vector<std::string> *libraries) {
  libraries->clear();
  int fd;
  do
    fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return false;
  struct stat st;
  unsigned char ident[EI_NIDENT];
  bool elf = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
             ReadAt(fd, 0, ident, sizeof ident) &&
             std::memcmp(ident, ELFMAG, SELFMAG) == 0;
  if (elf) {
    const bool little = ident[EI_DATA] == ELFDATA2LSB;
    const bool swap = little != (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (ident[EI_CLASS] == ELFCLASS64)
      ReadNeeded<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(fd, size, swap, libraries);
    else if (ident[EI_CLASS] == ELFCLASS32)
      ReadNeeded<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(fd, size, swap, libraries);
  }
  close(fd);
  return elf;
}

bool StartsInTerminal(const ProgramText &program) {
  if (program.desktopEntry)
    return DesktopEntryNeedsTerminal(program.file);
  return ExecutableNeedsTerminal(program.file);
}

bool FindTerminal(std::vector<std::string> *command) {
  command->clear();
  if (TerminalFromEnvironment(command))
    return true;
  // Debian's choice of the user's terminal; its "-e" takes the rest of the
  // words as the program and its arguments.
  std::string path = FindProgramAlongPath("x-terminal-emulator");
  if (!path.empty()) {
    command->assign({path, "-e"});
    return true;
  }
  for (const KnownTerminal &terminal : kKnownTerminals) {
    path = FindProgramAlongPath(terminal.name);
    if (path.empty())
      continue;
    command->assign({path});
    if (terminal.option)
      command->emplace_back(terminal.option);
    return true;
  }
  return false;
}
