// Finding files (OpenFile's existence test, Exist) and making a file's folder
// the working directory (SetCwdFromFile).
#include "fileio.h"
#include "testenv.h"
#include "winutil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string CurrentDir() {
  char *dir = getcwd(nullptr, 0);
  std::string out = dir ? dir : "";
  std::free(dir);
  return out;
}

// A tree of files in a temporary folder that becomes the working directory,
// with $PATH pointing into it; the working directory and $PATH are restored
// afterwards.
class FileTree : public ::testing::Test {
protected:
  void SetUp() override {
    saved_cwd_ = CurrentDir();
    const char *path = std::getenv("PATH");
    had_path_ = path != nullptr;
    saved_path_ = path ? path : "";
    // The physical path: the working directory never holds symbolic links.
    root_ = fs::canonical(tmp_.path()).string();

    for (const char *dir : {"sub", "bin1", "bin2", "adir"})
      fs::create_directory(root_ + "/" + dir);
    for (const char *file :
         {"file.txt", "both.txt", "sub/doc.txt", "bin1/dup", "bin1/both.txt",
          "bin2/dup", "bin2/tool", "locked.txt"})
      WriteWholeFile(root_ + "/" + file, "x");
    fs::create_directory_symlink("sub", root_ + "/link");
    fs::create_symlink("sub/doc.txt", root_ + "/flink.txt");
    chmod((root_ + "/locked.txt").c_str(), 0);

    ASSERT_EQ(0, chdir(root_.c_str()));
    // A missing folder, an empty element (the working directory), an
    // absolute and a relative folder.
    setenv("PATH", (root_ + "/missing::" + root_ + "/bin1:bin2").c_str(), 1);
  }
  void TearDown() override {
    if (had_path_)
      setenv("PATH", saved_path_.c_str(), 1);
    else
      unsetenv("PATH");
    EXPECT_EQ(0, chdir(saved_cwd_.c_str()));
  }

  TempDir tmp_{"pelmor-files"};
  std::string root_;
  std::string saved_cwd_;
  std::string saved_path_;
  bool had_path_ = false;
};

struct FindCase {
  const char *what;
  std::string name;     // "@" stands for the tree's root folder
  std::string expected; // resolved path below the root; empty: not found
};

std::string Expand(const std::string &text, const std::string &root) {
  std::string out = text;
  for (std::size_t at; (at = out.find('@')) != std::string::npos;)
    out.replace(at, 1, root);
  return out;
}

TEST_F(FileTree, FindsRegularReadableFilesAndNormalisesTheirPaths) {
  const std::vector<FindCase> cases = {
      {"absolute", "@/file.txt", "/file.txt"},
      {"relative with a folder", "sub/doc.txt", "/sub/doc.txt"},
      {"bare name in the working directory", "file.txt", "/file.txt"},
      {"working directory before $PATH", "both.txt", "/both.txt"},
      {"bare name along $PATH", "tool", "/bin2/tool"},
      {"first $PATH folder wins", "dup", "/bin1/dup"},
      {"a name with a '/' is not searched for", "./tool", ""},
      {"missing", "nope.txt", ""},
      {"missing folder", "nowhere/doc.txt", ""},
      {"directory, bare", "adir", ""},
      {"directory, absolute", "@/sub", ""},
      {"empty name", "", ""},
      {"trailing slash", "file.txt/", ""},
      {"dot and dot-dot parts", "./sub/../sub/./doc.txt", "/sub/doc.txt"},
      {"duplicate slashes", "@//sub///doc.txt", "/sub/doc.txt"},
      {"dot-dot above the root stays at the root",
       "/../../.." + std::string("@/file.txt"), "/file.txt"},
      {"symbolic link to a folder kept", "link/doc.txt", "/link/doc.txt"},
      {"symbolic link to a file kept", "flink.txt", "/flink.txt"},
      {"dot-dot after a link is lexical", "link/../file.txt", "/file.txt"},
  };
  for (const FindCase &c : cases) {
    const std::string name = Expand(c.name, root_);
    const std::string expected = c.expected.empty() ? "" : root_ + c.expected;
    OFSTRUCT of;
    std::memset(&of, 0x55, sizeof of);
    const HFILE result = OpenFile(name.c_str(), &of, OF_EXIST);
    SCOPED_TRACE(std::string(c.what) + ": \"" + name + "\"");
    if (expected.empty()) {
      EXPECT_EQ(HFILE_ERROR, result);
      EXPECT_EQ(0, Exist(name.c_str()));
      EXPECT_NE(0, of.nErrCode);
    } else {
      EXPECT_GE(result, 0);
      EXPECT_EQ(expected, std::string(of.szPathName));
      EXPECT_EQ(1, Exist(name.c_str()));
      EXPECT_EQ(0, of.nErrCode);
    }
  }
}

TEST_F(FileTree, UnreadableFileIsNotFound) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root can read any file";
  EXPECT_EQ(0, Exist("locked.txt"));
  // Nor does it stop the search: a readable one further along $PATH counts.
  WriteWholeFile(root_ + "/bin1/locked.txt", "x");
  OFSTRUCT of;
  ASSERT_GE(OpenFile("locked.txt", &of, OF_EXIST), 0);
  EXPECT_EQ(root_ + "/bin1/locked.txt", std::string(of.szPathName));
}

TEST_F(FileTree, NonRegularFilesAreNotFoundAndNothingBlocks) {
  // Opening a FIFO for reading would wait for a writer.
  ASSERT_EQ(0, mkfifo((root_ + "/fifo").c_str(), 0600));
  EXPECT_EQ(0, Exist("fifo"));
  EXPECT_EQ(0, Exist("/dev/null"));
}

TEST_F(FileTree, PathLongerThanTheBufferFailsWithoutTruncation) {
  // A real file whose absolute path is longer than the longest path the
  // platform knows, made one folder at a time.
  const std::string part(200, 'd');
  std::vector<int> fds{open(root_.c_str(), O_RDONLY | O_DIRECTORY)};
  std::string relative;
  while (root_.size() + relative.size() < PATH_MAX + 100) {
    ASSERT_EQ(0, mkdirat(fds.back(), part.c_str(), 0700));
    fds.push_back(openat(fds.back(), part.c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_GE(fds.back(), 0);
    relative += part + "/";
  }
  int fd = openat(fds.back(), "deep.txt", O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  close(fd);

  OFSTRUCT of;
  std::memset(&of, 0x55, sizeof of);
  EXPECT_EQ(HFILE_ERROR,
            OpenFile((relative + "deep.txt").c_str(), &of, OF_EXIST));
  EXPECT_EQ(std::string(), std::string(of.szPathName));

  // The tree is too deep for a removal by path names.
  unlinkat(fds.back(), "deep.txt", 0);
  for (std::size_t i = fds.size() - 1; i > 0; --i) {
    close(fds[i]);
    unlinkat(fds[i - 1], part.c_str(), AT_REMOVEDIR);
  }
  close(fds[0]);
}

TEST_F(FileTree, SetCwdFromFileEntersTheWholeFolderPath) {
  // Far longer than the 65 and 80 characters older systems cut paths to.
  std::string deep = root_;
  for (int i = 0; i < 4; ++i)
    deep += "/a_folder_name_of_thirty_chars" + std::to_string(i);
  fs::create_directories(deep);
  WriteWholeFile(deep + "/doc.txt", "x");
  ASSERT_GT((deep + "/doc.txt").size(), 80u);

  struct CwdCase {
    const char *what;
    std::string name;
    std::string folder;
  };
  const std::vector<CwdCase> cases = {
      {"deep absolute", deep + "/doc.txt", deep},
      {"relative", "sub/doc.txt", root_ + "/sub"},
      {"bare name along $PATH", "tool", root_ + "/bin2"},
  };
  for (const CwdCase &c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": \"" + c.name + "\"");
    ASSERT_EQ(0, chdir(root_.c_str()));
    EXPECT_EQ(1, SetCwdFromFile(c.name.c_str()));
    EXPECT_EQ(c.folder, CurrentDir());
  }
}

TEST_F(FileTree, SetCwdFromFileLeavesTheDirectoryWhenNotFound) {
  ASSERT_EQ(0, chdir((root_ + "/sub").c_str()));
  for (const char *name : {"nope.txt", "../adir", "", "doc.txt/"}) {
    SCOPED_TRACE(std::string("\"") + name + "\"");
    EXPECT_EQ(0, SetCwdFromFile(name));
    EXPECT_EQ(root_ + "/sub", CurrentDir());
  }
}

TEST_F(FileTree, SetCwdFromFileMakesTheRootCurrentForAFileInTheRoot) {
  std::string name;
  for (const auto &entry : fs::directory_iterator("/")) {
    const std::string path = entry.path().string();
    if (Exist(path.c_str())) {
      name = path;
      break;
    }
  }
  if (name.empty())
    GTEST_SKIP() << "no readable regular file directly under /";
  EXPECT_EQ(1, SetCwdFromFile(name.c_str()));
  EXPECT_EQ("/", CurrentDir());
}

} // namespace
