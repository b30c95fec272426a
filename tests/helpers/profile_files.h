// Shared by the profile store's tests: files in the test's configuration
// folder, reads through the store, and helper processes.
#pragma once

#include "profile.h"
#include "testenv.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/mount.h>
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

// A file system of its own, mounted on a fresh folder for one test and
// unmounted after it: "tmpfs" with its options, or "ext2-128", an ext2
// image with 128-byte inodes (whole-second time stamps) on a loop device.
// Needs the superuser and, for the image, a free loop device; ok() tells.
class ScratchMount {
public:
  ScratchMount(const std::string &type, const std::string &options)
      : dir_("pelmor-mount") {
    path_ = dir_ / "mnt";
    std::filesystem::create_directory(path_);
    if (geteuid() != 0) {
      why_ = "mounting needs the superuser";
      return;
    }
    if (type == "tmpfs") {
      if (mount("pelmor-test", path_.c_str(), "tmpfs", 0, options.c_str()) !=
          0) {
        why_ = std::string("cannot mount tmpfs: ") + std::strerror(errno);
        return;
      }
    } else {
      std::string image = dir_ / "fs.img";
      std::string command = "mkfs.ext2 -q -F -I 128 '" + image + "' " +
                            options + " >/dev/null 2>&1 && mount -o loop '" +
                            image + "' '" + path_ + "' 2>/dev/null";
      if (std::system(command.c_str()) != 0) {
        why_ = "cannot make and loop-mount an ext2 image (" + command + ")";
        return;
      }
    }
    mounted_ = true;
  }
  ~ScratchMount() {
    if (mounted_ && umount(path_.c_str()) != 0)
      umount2(path_.c_str(), MNT_DETACH);
  }
  ScratchMount(const ScratchMount &) = delete;
  ScratchMount &operator=(const ScratchMount &) = delete;

  bool ok() const { return mounted_; }
  const std::string &why() const { return why_; }
  const std::string &path() const { return path_; }
  bool MakeReadOnly() {
    if (mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
              nullptr) == 0)
      return true;
    why_ = std::string("cannot make it read-only: ") + std::strerror(errno);
    return false;
  }

private:
  TempDir dir_;
  std::string path_;
  std::string why_;
  bool mounted_ = false;
};

} // namespace profile_files
