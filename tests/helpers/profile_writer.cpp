// Writes a profile from a separate process, for the tests of concurrent and
// interrupted writes.
//
//   profile_writer keys FILE SECTION PREFIX COUNT
//     writes PREFIX0 .. PREFIX<COUNT-1>, each with the value "v-" + its key;
//     exits 0 when every write succeeded.
//   profile_writer edit FILE SECTION PREFIX COUNT
//     makes COUNT locked edits of the section; each adds 1 to its key
//     "count" (0 when missing) and appends PREFIX<i>=v-PREFIX<i>; exits 0
//     when every edit succeeded.
//   profile_writer cycle FILE SECTION COUNT
//     writes the section's key "n" COUNT times, with the values 000000 up to
//     COUNT - 1, all of one length, so the file keeps its size; exits 0 when
//     every write succeeded.
//   profile_writer flip FILE SECTION LIST_A LIST_B
//     writes the section from LIST_B, LIST_A, LIST_B, ... until killed; the
//     lists hold "key=value" lines separated by '\n'. Writes one byte to
//     standard output before the first write.
#include "profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// "a=1\nb=2" -> "a=1\0b=2\0\0"
std::string KeyList(const char *lines) {
  std::string list(lines);
  for (char &c : list)
    if (c == '\n')
      c = '\0';
  list.append(2, '\0');
  return list;
}

struct Appending {
  std::string key;
};

// Counts one more edit in "count" and appends the entry; every other line
// is given back as it came.
BOOL CountAndAppend(LPCSTR lpszKeys, std::string *lpNewKeys, LPARAM lParam) {
  const auto *add = reinterpret_cast<const Appending *>(lParam);
  long count = 0;
  for (const char *p = lpszKeys; *p; p += std::strlen(p) + 1) {
    if (std::strncmp(p, "count=", 6) == 0)
      count = std::atol(p + 6);
    else
      lpNewKeys->append(p).push_back('\0');
  }
  lpNewKeys->append("count=" + std::to_string(count + 1)).push_back('\0');
  lpNewKeys->append(add->key + "=v-" + add->key).push_back('\0');
  return TRUE;
}

int Usage() {
  std::fprintf(stderr, "usage: profile_writer keys FILE SECTION PREFIX COUNT\n"
                       "       profile_writer edit FILE SECTION PREFIX COUNT\n"
                       "       profile_writer cycle FILE SECTION COUNT\n"
                       "       profile_writer flip FILE SECTION LIST_A "
                       "LIST_B\n");
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 6 && std::strcmp(argv[1], "keys") == 0) {
    int count = std::atoi(argv[5]);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
      std::string key = argv[4] + std::to_string(i);
      std::string value = "v-" + key;
      if (!WritePrivateProfileString(argv[3], key.c_str(), value.c_str(),
                                     argv[2]))
        ++failed;
    }
    return failed ? 1 : 0;
  }
  if (argc == 6 && std::strcmp(argv[1], "edit") == 0) {
    int count = std::atoi(argv[5]);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
      Appending add{argv[4] + std::to_string(i)};
      if (!EditPrivateProfileSection(argv[3], CountAndAppend,
                                     reinterpret_cast<LPARAM>(&add), argv[2]))
        ++failed;
    }
    return failed ? 1 : 0;
  }
  if (argc == 5 && std::strcmp(argv[1], "cycle") == 0) {
    int count = std::atoi(argv[4]);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
      char value[16];
      std::snprintf(value, sizeof value, "%06d", i % 1000000);
      if (!WritePrivateProfileString(argv[3], "n", value, argv[2]))
        ++failed;
    }
    return failed ? 1 : 0;
  }
  if (argc == 6 && std::strcmp(argv[1], "flip") == 0) {
    const std::string lists[2] = {KeyList(argv[5]), KeyList(argv[4])};
    if (write(STDOUT_FILENO, "r", 1) != 1)
      return 1;
    for (unsigned long n = 0;; ++n)
      WritePrivateProfileSection(argv[3], lists[n % 2].c_str(), argv[2]);
  }
  return Usage();
}
