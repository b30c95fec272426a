// Searching $PATH the way the layer starts programs: absolute folders only.
#include "pathsearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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
