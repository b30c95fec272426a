// OpenFile in its existence-test mode, over POSIX paths.
#include "fileio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An absolute path with "." and ".." parts and repeated slashes removed, done
// on the text alone: symbolic links are kept, so the path names the file the
// way the user named it. ".." at the root stays at the root.
std::string NormalisePath(const std::string &absolute) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos <= absolute.size()) {
    std::size_t end = absolute.find('/', pos);
    if (end == std::string::npos)
      end = absolute.size();
    std::string part = absolute.substr(pos, end - pos);
    if (part == "..") {
      if (!parts.empty())
        parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    pos = end + 1;
  }
  std::string out;
  for (const std::string &part : parts)
    out += "/" + part;
  return out.empty() ? "/" : out;
}

bool CurrentDirectory(std::string &cwd) {
  // getcwd with a null buffer allocates as much as the path needs.
  char *dir = getcwd(nullptr, 0);
  if (!dir)
    return false;
  cwd = dir;
  std::free(dir);
  return true;
}

// 0 when the path names a regular file that can be opened for reading,
// otherwise the errno that explains why not.
int ProbeFile(const std::string &path) {
  struct stat st;
  // Checked before opening: opening a FIFO or a device can block or have
  // side effects.
  if (stat(path.c_str(), &st) != 0)
    return errno;
  if (S_ISDIR(st.st_mode))
    return EISDIR;
  if (!S_ISREG(st.st_mode))
    return EINVAL;
  int fd;
  do
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return errno;
  // The file may have been replaced between stat and open.
  int result = 0;
  if (fstat(fd, &st) != 0)
    result = errno;
  else if (!S_ISREG(st.st_mode))
    result = EINVAL;
  close(fd);
  return result;
}

// A name whose last part is empty, "." or ".." names a directory, even
// though the lexical normalisation would drop that part.
bool NamesDirectory(const std::string &name) {
  std::size_t slash = name.rfind('/');
  std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  return last.empty() || last == "." || last == "..";
}

} // namespace

HFILE OpenFile(LPCSTR lpszFileName, OFSTRUCT *lpOpenBuff, UINT uStyle) {
  OFSTRUCT scratch;
  OFSTRUCT &of = lpOpenBuff ? *lpOpenBuff : scratch;
  std::memset(&of, 0, sizeof of);
  // The structure is longer than its one-byte length field can say.
  of.cBytes =
      static_cast<BYTE>(sizeof(OFSTRUCT) > 0xFF ? 0xFF : sizeof(OFSTRUCT));

  auto fail = [&of](int error) {
    of.nErrCode = static_cast<WORD>(error);
    of.szPathName[0] = '\0';
    return HFILE_ERROR;
  };

  if (!(uStyle & OF_EXIST))
    return fail(EINVAL);
  if (!lpszFileName || !*lpszFileName)
    return fail(ENOENT);
  const std::string name = lpszFileName;
  if (NamesDirectory(name))
    return fail(EISDIR);

  std::string cwd;
  if (name[0] != '/' && !CurrentDirectory(cwd))
    return fail(errno);

  // The directories to look in, in order: a name with a '/' has exactly one
  // place; a bare name is looked for here first, then along $PATH, where an
  // empty element stands for the working directory.
  std::vector<std::string> candidates;
  if (name[0] == '/') {
    candidates.push_back(name);
  } else if (name.find('/') != std::string::npos) {
    candidates.push_back(cwd + "/" + name);
  } else {
    candidates.push_back(cwd + "/" + name);
    if (const char *path = std::getenv("PATH")) {
      std::string list = path;
      std::size_t pos = 0;
      while (pos <= list.size()) {
        std::size_t end = list.find(':', pos);
        if (end == std::string::npos)
          end = list.size();
        std::string dir = list.substr(pos, end - pos);
        if (dir.empty())
          dir = cwd;
        else if (dir[0] != '/')
          dir = cwd + "/" + dir;
        candidates.push_back(dir + "/" + name);
        pos = end + 1;
      }
    }
  }

  // Like a shell's command search, a place that holds something unusable
  // (a directory, a file without read permission) does not end the search;
  // the error reported is the most telling one met.
  int error = ENOENT;
  for (const std::string &candidate : candidates) {
    // The normalised path is the one probed, so the path handed back always
    // names the file that was found.
    const std::string resolved = NormalisePath(candidate);
    if (resolved.size() >= sizeof of.szPathName) {
      error = ENAMETOOLONG;
      continue;
    }
    int result = ProbeFile(resolved);
    if (result == 0) {
      std::memcpy(of.szPathName, resolved.c_str(), resolved.size() + 1);
      of.fFixedDisk = 1;
      of.nErrCode = 0;
      return 0;
    }
    if (result != ENOENT && result != ENOTDIR)
      error = result;
  }
  return fail(error);
}
