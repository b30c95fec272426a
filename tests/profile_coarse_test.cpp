// The store on a file system whose time stamps keep whole seconds (ext2 with
// 128-byte inodes, as vfat and some network mounts keep coarse ones): within
// one second a file's device, inode, size and times can repeat while its
// text changes, so neither a write nor a read may trust what it remembers
// of the file. Needs the superuser and a loop device; skipped elsewhere.
#include "helpers/profile_files.h"
#include "profile.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace profile_files;

namespace {

class ProfileCoarseTime : public testing::Test {
protected:
  void SetUp() override {
    if (!fs_.ok())
      GTEST_SKIP() << fs_.why();
    struct stat st {};
    std::string probe = fs_.path() + "/probe";
    WriteWholeFile(probe, "x");
    ASSERT_EQ(stat(probe.c_str(), &st), 0);
    ASSERT_EQ(st.st_mtim.tv_nsec, 0) << "time stamps are not whole seconds";
    unlink(probe.c_str());
  }
  ScratchMount fs_{"ext2-128", "8M"};
};

std::string Value(int n) {
  char value[16];
  std::snprintf(value, sizeof value, "%06d", n);
  return value;
}

// Eight processes write a section each, over and over with values of one
// length; the last value of every section must stay.
TEST_F(ProfileCoarseTime, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 8, kWrites = 60;
  std::string file = fs_.path() + "/pelmor.ini";
  std::string text;
  for (int w = 0; w < kWriters; ++w)
    text += "[w" + std::to_string(w) + "]\nn=" + Value(0) + "\n";
  WriteWholeFile(file, text);
  std::vector<std::vector<std::string>> commands;
  for (int w = 0; w < kWriters; ++w)
    commands.push_back({profile_writer_PATH, "cycle", file,
                        "w" + std::to_string(w), std::to_string(kWrites)});
  EXPECT_TRUE(RunAll(commands));
  int lost = 0;
  for (int w = 0; w < kWriters; ++w) {
    std::string section = "w" + std::to_string(w);
    std::string now = Get(section.c_str(), "n", "", file).text;
    if (now != Value(kWrites - 1)) {
      ++lost;
      ADD_FAILURE() << "section " << section << " holds " << now;
    }
  }
  std::cout << "last write lost in " << lost << " of " << kWriters
            << " sections\n";
}

// Another program rewrites the file in place, same length, right after this
// process read it: the next read sees the new text, and a write made then
// keeps it.
TEST_F(ProfileCoarseTime, SeesRewriteRightAfterRead) {
  constexpr int kRounds = 400;
  std::string file = fs_.path() + "/outside.ini";
  int stale_reads = 0, undone = 0;
  for (int round = 0; round < kRounds; ++round) {
    WriteWholeFile(file, "[s]\nk=" + Value(2 * round) + "\n");
    if (Get("s", "k", "", file).text != Value(2 * round))
      ++stale_reads;
    // In place, as an editor saving over the file does.
    int fd = open(file.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    std::string text = "[s]\nk=" + Value(2 * round + 1) + "\n";
    ASSERT_EQ(write(fd, text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
    close(fd);
    if (Get("s", "k", "", file).text != Value(2 * round + 1))
      ++stale_reads;
    if (round % 2 == 0) {
      ASSERT_TRUE(WritePrivateProfileString("t", "x", "1", file.c_str()));
      if (ReadWholeFile(file).find("k=" + Value(2 * round + 1)) ==
          std::string::npos)
        ++undone;
    }
  }
  std::cout << stale_reads << " of " << 2 * kRounds
            << " reads returned old text; " << undone << " of " << kRounds / 2
            << " writes put old text back\n";
  EXPECT_EQ(stale_reads, 0);
  EXPECT_EQ(undone, 0);
}

} // namespace
