// Shared by the profile store's tests: files in the test's configuration
// folder, reads through the store, and helper processes.
#pragma once

#include "profile.h"
#include "testenv.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace profile_files {

// A file of that name in the configuration folder, which is made if needed.
inline std::string ConfigFile(const std::string &name) {
  std::filesystem::create_directories(ConfigDir());
  return ConfigDir() + "/" + name;
}

struct Got {
  std::string text;
  int count;
};

inline Got Get(const char *section, const char *key, const char *def,
               const std::string &file, int size = 128) {
  std::vector<char> buffer(size, '#');
  int n = GetPrivateProfileString(section, key, def, buffer.data(), size,
                                  file.c_str());
  return {buffer.data(), n};
}

// Printable form of bytes for failure messages.
inline std::string Show(const std::string &s) {
  std::string out;
  for (unsigned char c : s.substr(0, 200)) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return s.size() > 200 ? out + "...(" + std::to_string(s.size()) + " bytes)"
                        : out;
}

inline mode_t ModeOf(const std::string &path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// Files beside the profile that carry its name, other than the profile and
// its lock: leftovers of a write.
inline std::vector<std::string> Strays(const std::string &file) {
  std::filesystem::path profile(file);
  std::string leaf = profile.filename().string();
  std::vector<std::string> strays;
  for (const auto &entry :
       std::filesystem::directory_iterator(profile.parent_path())) {
    std::string name = entry.path().filename().string();
    if (name.find(leaf) != std::string::npos && name != leaf &&
        name != leaf + ".lock")
      strays.push_back(name);
  }
  return strays;
}

inline pid_t Start(const std::vector<std::string> &args, int stdout_fd = -1) {
  pid_t pid = fork();
  if (pid == 0) {
    if (stdout_fd >= 0)
      dup2(stdout_fd, STDOUT_FILENO);
    std::vector<char *> argv;
    for (const std::string &a : args)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

inline int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Starts the programs and waits for all; true when every one exited 0.
inline bool RunAll(const std::vector<std::vector<std::string>> &commands) {
  std::vector<pid_t> pids;
  for (const auto &args : commands)
    pids.push_back(Start(args));
  bool ok = true;
  for (pid_t pid : pids) {
    int status = Wait(pid);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

} // namespace profile_files
