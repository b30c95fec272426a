// A program for the launch tests to start. It writes what it was started
// with into the file named by PELMOR_ARGRECORDER_OUT: its arguments, working
// directory, open descriptors, whether standard input is /dev/null, and its
// process, parent, group and session ids. Then it sleeps for
// PELMOR_ARGRECORDER_SLEEP seconds, if set.
//
// The record is a run of fields, each "<key> <length>\n<bytes>\n", so that
// blanks, newlines and any other bytes in a value stay unambiguous. The file
// appears whole (written aside, then renamed), so a reader never sees half.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

void AddField(std::string *record, const char *key, const std::string &value) {
  *record += key;
  *record += ' ';
  *record += std::to_string(value.size());
  *record += '\n';
  *record += value;
  *record += '\n';
}

// One line per open descriptor: "<fd> <what it refers to>".
std::string OpenDescriptors() {
  DIR *dir = opendir("/proc/self/fd");
  if (!dir)
    return "?";
  std::vector<int> fds;
  while (dirent *entry = readdir(dir)) {
    char *end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0' && fd != dirfd(dir))
      fds.push_back(static_cast<int>(fd));
  }
  closedir(dir);
  std::sort(fds.begin(), fds.end());
  std::string list;
  for (int fd : fds) {
    char target[PATH_MAX] = "";
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    list +=
        std::to_string(fd) + ' ' + std::string(target, n > 0 ? n : 0) + '\n';
  }
  return list;
}

bool StdinIsDevNull() {
  struct stat in, null;
  return fstat(STDIN_FILENO, &in) == 0 && stat("/dev/null", &null) == 0 &&
         S_ISCHR(in.st_mode) && in.st_rdev == null.st_rdev;
}

bool WriteRecord(const std::string &path, const std::string &record) {
  std::string aside = path + ".part";
  FILE *out = std::fopen(aside.c_str(), "wb");
  if (!out)
    return false;
  bool ok = std::fwrite(record.data(), 1, record.size(), out) == record.size();
  ok = std::fclose(out) == 0 && ok;
  return ok && std::rename(aside.c_str(), path.c_str()) == 0;
}

} // namespace

int main(int argc, char **argv) {
  const char *out = std::getenv("PELMOR_ARGRECORDER_OUT");
  if (out && *out) {
    // Descriptors first: nothing of ours is open yet.
    std::string fds = OpenDescriptors();
    std::string record;
    for (int i = 1; i < argc; ++i)
      AddField(&record, "arg", argv[i]);
    char cwd[PATH_MAX] = "";
    AddField(&record, "cwd", getcwd(cwd, sizeof cwd) ? cwd : "?");
    AddField(&record, "fds", fds);
    AddField(&record, "stdin_null", StdinIsDevNull() ? "1" : "0");
    AddField(&record, "pid", std::to_string(getpid()));
    AddField(&record, "ppid", std::to_string(getppid()));
    AddField(&record, "pgid", std::to_string(getpgid(0)));
    AddField(&record, "sid", std::to_string(getsid(0)));
    if (!WriteRecord(out, record)) {
      std::perror("argrecorder");
      return 1;
    }
  }
  if (const char *sleep_for = std::getenv("PELMOR_ARGRECORDER_SLEEP")) {
    double seconds = std::strtod(sleep_for, nullptr);
    if (seconds > 0) {
      timespec left{
          static_cast<time_t>(seconds),
          static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
      while (nanosleep(&left, &left) != 0 && errno == EINTR) {
      }
    }
  }
  return 0;
}
