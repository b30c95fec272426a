// The private profile store against real files: reading and writing rules,
// failures that must leave the file alone, several writing processes, writers
// killed half-way, and the cache seeing other processes' writes.
#include "error.h"
#include "helpers/profile_files.h"
#include "profile.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace profile_files;

namespace {

// ---------------------------------------------------------------------------

struct ReadCase {
  // One read row; size is the buffer size handed to Get, 128 unless the row cuts it.
  const char *name;
  std::string content; // file bytes
  const char *section;
  const char *key;
  const char *def;
  std::string expected;
  int size = 128;
};

TEST(ProfileRead, Rules) {
  // 3 << 20 is 3,145,728 bytes of 'x', a line far longer than any buffer.
  const std::string big(3 << 20, 'x');
  // With size 128 the megabyte value gives 127 bytes plus the ending NUL. With size 4 at most
  // three bytes fit, and taking the third would split the character after "ab", so only "ab" comes
  // back; size 5 fits it whole. The NUL row shows a value ending at its first NUL, and "first
  // section wins" shows a second section of the same name is never searched.
  const ReadCase cases[] = {
      {"plain", "[s]\nk=v\n", "s", "k", "d", "v"},
      {"case of names", "[SeC]\nKeY=v\n", "sEc", "kEy", "d", "v"},
      {"blanks around names and values", " \t[ s\t] \n \tk \t= \tv w\t \n", "s",
       "k", "d", "v w"},
      {"blanks around query names", "[s]\nk=v\n", " s\t", "\tk ", "d", "v"},
      {"double quotes", "[s]\nk= \"  v \" \n", "s", "k", "d", "  v "},
      {"single quotes", "[s]\nk='v'\n", "s", "k", "d", "v"},
      {"unmatched quotes kept", "[s]\nk=\"v'\n", "s", "k", "d", "\"v'"},
      {"lone quote kept", "[s]\nk=\"\n", "s", "k", "d", "\""},
      {"only one pair removed", "[s]\nk=\"\"v\"\"\n", "s", "k", "d", "\"v\""},
      {"empty value is not the default", "[s]\nk=\n", "s", "k", "d", ""},
      {"blank value is empty", "[s]\nk= \t \n", "s", "k", "d", ""},
      {"'=' inside the value", "[s]\nk=a=b\n", "s", "k", "d", "a=b"},
      {"missing key: default without trailing blanks", "[s]\nk=v\n", "s", "j",
       "  de f \t ", "  de f"},
      {"missing section", "[s]\nk=v\n", "t", "k", "+", "+"},
      {"null default", "[s]\n", "s", "k", nullptr, ""},
      {"first section wins", "[s]\nk=1\n[S]\nk=3\nj=4\n", "s", "j", "d", "d"},
      {"first key wins", "[s]\nk=1\nK=2\n", "s", "k", "d", "1"},
      {"key before any section", "k=0\n[s]\n", "s", "k", "d", "d"},
      {"name ends at first ']'", "[s]x]\nk=v\n", "s", "k", "d", "v"},
      {"header without ']'", "[s\nk=v\n", "s", "k", "d", "v"},
      {"comment", "[s]\n;k=c\n  ; k=c2\nk=v\n", "s", "k", "d", "v"},
      {"comment only", "[s]\n;k=c\n", "s", "k", "d", "d"},
      {"line without '='", "[s]\njunk\nk=v\n", "s", "junk", "d", "d"},
      {"CRLF", "[s]\r\nk=v\r\nj=w\r\n", "s", "j", "d", "w"},
      {"CR", "[s]\rk=v\rj=w", "s", "j", "d", "w"},
      {"mixed line ends", "[s]\r\nk=v\rj=w\n", "s", "j", "d", "w"},
      {"byte-order mark", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "d", "v"},
      {"NUL bytes", "[s]\nbin\0ary=x\nk=v\0w\n"s, "s", "k", "d", "v"},
      {"binary and invalid UTF-8", "\xFF\xFE\x00\x01\n[s]\nk=\xC3\x28\xFF\n"s,
       "s", "k", "d", "\xC3\x28\xFF"},
      {"megabyte line", "[s]\n" + big + "\nk=v\n" + big, "s", "k", "d", "v"},
      {"megabyte value", "[s]\nk=" + big + "\n", "s", "k", "d",
       std::string(127, 'x')},
      {"cut to size - 1", "[s]\nk=abcdef\n", "s", "k", "d", "abc", 4},
      {"default cut too", "", "s", "k", "abcdef", "ab", 3},
      {"size 1", "[s]\nk=abc\n", "s", "k", "d", "", 1},
      {"cut keeps UTF-8 characters whole", "[s]\nk=ab\xC3\xA9z\n", "s", "k",
       "d", "ab", 4},
      {"cut after a whole character", "[s]\nk=ab\xC3\xA9z\n", "s", "k", "d",
       "ab\xC3\xA9", 5},
  };
  int i = 0;
  for (const ReadCase &c : cases) {
    // A file per case: rewriting one file in place within the same clock
    // tick is exactly what a cache cannot see.
    std::string file = ConfigFile("read" + std::to_string(i++) + ".ini");
    WriteWholeFile(file, c.content);
    Got got = Get(c.section, c.key, c.def, file, c.size);
    EXPECT_EQ(Show(got.text), Show(c.expected)) << "case: " << c.name;
    // The count must equal the text's length, so for cut rows it counts the bytes copied, not the
    // whole value.
    EXPECT_EQ(got.count, static_cast<int>(c.expected.size()))
        << "case: " << c.name;
  }
}

TEST(ProfileRead, MissingOrUnreadableFileGivesDefaultSilently) {
  std::string unreadable = ConfigFile("unreadable.ini");
  WriteWholeFile(unreadable, "[s]\nk=v\n");
  // Mode 0 removes every permission bit; the folder named like a profile below stands for a path
  // that opens as a directory.
  chmod(unreadable.c_str(), 0);
  std::string folder = ConfigFile("folder.ini");
  fs::create_directory(folder);

  // Every kind of unreadable file must give the default and print nothing.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Get("s", "k", "+", ConfigFile("missing.ini")).text, "+");
  EXPECT_EQ(Get("s", "k", "+", "/nonexistent/dir/x.ini").text, "+");
  EXPECT_EQ(Get("s", "k", "+", unreadable).text, "+");
  EXPECT_EQ(Get("s", "k", "+", folder).text, "+");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // The same file read again after it became readable.
  chmod(unreadable.c_str(), 0600);
  // Now readable, the same file must give its value: the earlier failed read is not remembered.
  EXPECT_EQ(Get("s", "k", "+", unreadable).text, "v");
}

TEST(ProfileRead, BadArgumentsReturnZero) {
  std::string file = ConfigFile("args.ini");
  WriteWholeFile(file, "[s]\nk=v\n");
  // Seven 'x' and a NUL, so an untouched first byte can be seen.
  char buffer[8] = "xxxxxxx";
  EXPECT_EQ(GetPrivateProfileString("s", "k", "d", nullptr, 8, file.c_str()),
            0);
  EXPECT_EQ(GetPrivateProfileString("s", "k", "d", buffer, 0, file.c_str()), 0);
  EXPECT_EQ(GetPrivateProfileString("s", "k", "d", buffer, -5, file.c_str()),
            0);
  // A null buffer, a zero size and a negative size all return 0 and write nothing.
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(GetPrivateProfileString(nullptr, "k", "d", buffer, 8, file.c_str()),
            0);
  // A null section with a usable buffer returns 0 but stores an empty string.
  EXPECT_EQ(buffer[0], '\0');
  // An empty file name is not an error for a read: the default comes back.
  EXPECT_EQ(Get("s", "k", "d", "").text, "d");
}

TEST(ProfileRead, BareNameLiesInConfigFolder) {
  // A name without a slash is placed in the config folder; a name with "./" or an absolute path is
  // used as given.
  EXPECT_EQ(ProfileFilePath("pelmor.ini"), ConfigDir() + "/pelmor.ini");
  EXPECT_EQ(ProfileFilePath("./x.ini"), "./x.ini");
  EXPECT_EQ(ProfileFilePath("/a/b.ini"), "/a/b.ini");

  std::string saved = std::getenv("XDG_CONFIG_HOME");
  const char *home = std::getenv("HOME");
  std::string saved_home = home ? home : "";
  // Empty, unset and relative XDG_CONFIG_HOME all fall back to HOME/.config, with the pelmor
  // folder under it.
  setenv("XDG_CONFIG_HOME", "", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(ProfileFilePath("p.ini"), "/home/someone/.config/pelmor/p.ini");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ProfileFilePath("p.ini"), "/home/someone/.config/pelmor/p.ini");
  setenv("XDG_CONFIG_HOME", "relative/dir", 1);
  EXPECT_EQ(ProfileFilePath("p.ini"), "/home/someone/.config/pelmor/p.ini");
  // Put back before the file checks below, which rely on the test's config folder.
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  setenv("HOME", saved_home.c_str(), 1);

  WriteWholeFile(ConfigFile("bare.ini"), "[s]\nk=v\n");
  // Written by full path and read by bare name: both must reach the same file.
  EXPECT_EQ(Get("s", "k", "d", "bare.ini").text, "v");
}

// ---------------------------------------------------------------------------

using Call = std::function<BOOL(const char *file)>;

Call Set(const char *s, const char *k, const char *v) {
  // Only the pointers are copied, so the strings must stay valid until the Call runs.
  return [=](const char *f) { return WritePrivateProfileString(s, k, v, f); };
}

Call SetSection(const char *s, std::string list) {
  return [=](const char *f) {
    // The std::string's own ending NUL follows the last line's NUL and makes the empty line that
    // ends the list: "n=1\0"s yields n=1, NUL, NUL.
    return WritePrivateProfileSection(s, list.c_str(), f);
  };
}

// An edit whose procedure answers with the given list.
BOOL AnswerWith(LPCSTR, std::string *lpNewKeys, LPARAM lParam) {
  *lpNewKeys = *reinterpret_cast<const std::string *>(lParam);
  return TRUE;
}

Call EditTo(const char *s, std::string list) {
  return [=](const char *f) {
    // list lives inside the lambda and its address is the LPARAM that AnswerWith reads back, so
    // the Call must be alive while the edit runs.
    return EditPrivateProfileSection(s, AnswerWith,
                                     reinterpret_cast<LPARAM>(&list), f);
  };
}

struct WriteCase {
  const char *name;
  const char *before; // null: no file
  Call call;
  const char *after; // null: no file
  BOOL result = TRUE;
};

TEST(ProfileWrite, Rules) {
  // In the first row "  KEY = old \r\n" becomes "  KEY = new\n": the bytes up to the value stay
  // and the value and line end are replaced. A new key goes after the last key of its section,
  // before comments and blank lines. Removing a key or a section reaches every section of that
  // name, [a] and [A] alike, and a removed section takes its comments and blank lines with it.
  const WriteCase cases[] = {
      {"replace keeps spelling and other lines",
       "; top\r\n[Sec]\r\n  KEY = old \r\nother=1\r\n\r\n[b]\nx=1",
       Set("sec", "key", "new"),
       "; top\r\n[Sec]\r\n  KEY = new\nother=1\r\n\r\n[b]\nx=1"},
      {"replace quoted value", "[s]\nk=\"old\"\n", Set("s", "k", "n"),
       "[s]\nk=n\n"},
      {"replace empty value", "[s]\nk=\n", Set("s", "k", "n"), "[s]\nk=n\n"},
      {"same value leaves the file alone", "[s]\r\nk = v\r\n",
       Set("s", "k", "v"), "[s]\r\nk = v\r\n"},
      {"replace first of duplicates", "[s]\nk=1\n[S]\nk=2\n",
       Set("S", "K", "3"), "[s]\nk=3\n[S]\nk=2\n"},
      {"new key after the last key of its section",
       "[a]\nk1=1\n; note\n\n[b]\nx=1\n", Set("A", "k2", "2"),
       "[a]\nk1=1\nk2=2\n; note\n\n[b]\nx=1\n"},
      {"new key in a section without keys", "[a]\n; c\n[b]\n",
       Set("a", "k", "v"), "[a]\nk=v\n; c\n[b]\n"},
      {"new section at the end", "[a]\nk=1", Set("b", " x ", " y"),
       "[a]\nk=1\n[b]\nx= y\n"},
      {"new section after CR lines", "[a]\rk=1\r", Set("b", "x", "y"),
       "[a]\rk=1\r[b]\nx=y\n"},
      {"new file", nullptr, Set("s", "k", "v"), "[s]\nk=v\n"},
      {"empty file", "", Set("s", "k", "v"), "[s]\nk=v\n"},
      {"byte-order mark kept", "\xEF\xBB\xBF[s]\r\nk=1\r\n", Set("s", "k", "2"),
       "\xEF\xBB\xBF[s]\r\nk=2\n"},
      {"remove key from every section of that name",
       "[a]\nK=1\nj=2\n[A]\nk=3\n", Set("a", "k", nullptr), "[a]\nj=2\n[A]\n"},
      {"remove section with all its lines",
       "[x]\r\n1=1\r\n[a]\nk=1\n;c\n\n[b]\nz=1\n[A]\nq=1\n",
       Set("a", nullptr, nullptr), "[x]\r\n1=1\r\n[b]\nz=1\n"},
      {"remove missing key", "[a]\nk=1\n", Set("a", "j", nullptr),
       "[a]\nk=1\n"},
      {"remove missing section", "[a]\nk=1\n", Set("b", nullptr, nullptr),
       "[a]\nk=1\n"},
      {"remove from missing file creates nothing", nullptr,
       Set("b", nullptr, nullptr), nullptr},
      {"remove key from missing file creates nothing", nullptr,
       Set("b", "k", nullptr), nullptr},
      {"section replaced, comments stay",
       "[a]\nold=1\n; keep\nOld2=2\n[b]\nx=1\n",
       SetSection("A", "n1=1\0n2=2\0"s), "[a]\nn1=1\nn2=2\n; keep\n[b]\nx=1\n"},
      {"section emptied", "[a]\nk=1\n[b]\n", SetSection("a", ""), "[a]\n[b]\n"},
      {"section created at the end", "[b]\nx=1", SetSection("a", "n=1\0"s),
       "[b]\nx=1\n[a]\nn=1\n"},
      {"null key list removes the section", "[a]\nk=1\n[b]\n",
       [](const char *f) {
         // A null list, unlike an empty one, removes the header too.
         return WritePrivateProfileSection("a", nullptr, f);
       },
       "[b]\n"},
      {"key with '=' refused", "[s]\n", Set("s", "a=b", "v"), "[s]\n", FALSE},
      {"key with ';' refused", "[s]\n", Set("s", ";a", "v"), "[s]\n", FALSE},
      {"section with ']' refused", "[s]\n", Set("s]", "a", "v"), "[s]\n",
       FALSE},
      {"line break in value refused", "[s]\n", Set("s", "a", "v\n[t]"), "[s]\n",
       FALSE},
      {"key line without '=' refused", "[s]\n", SetSection("s", "k\0"s),
       "[s]\n", FALSE},
      {"null section refused", "[s]\n", Set(nullptr, "k", "v"), "[s]\n", FALSE},
  };
  int i = 0;
  for (const WriteCase &c : cases) {
    // A new name per row, so a null before means no file.
    std::string file = ConfigFile("write" + std::to_string(i++) + ".ini");
    if (c.before)
      WriteWholeFile(file, c.before);
    SetLastError(0);
    testing::internal::CaptureStderr();
    BOOL result = c.call(file.c_str());
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result != FALSE, c.result != FALSE) << "case: " << c.name;
    // Every refusal, whatever the bad part, reports ERROR_INVALID_NAME.
    if (!c.result) {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << "case: " << c.name;
    }
    // Success must be silent and a refusal must print something.
    EXPECT_EQ(errors.empty(), c.result != FALSE)
        << "case: " << c.name << ", errors: " << errors;
    EXPECT_EQ(fs::exists(file), c.after != nullptr) << "case: " << c.name;
    if (c.after) {
      EXPECT_EQ(Show(ReadWholeFile(file)), Show(c.after)) << "case: " << c.name;
    }
  }
}

// Table strings stop at their first NUL; these cases need all their bytes.
TEST(ProfileWrite, BadContentIsNeverLost) {
  // 2 << 20 is 2,097,152 NUL bytes; the file also holds bytes before any section, invalid text and
  // a key that is a NUL in [t].
  const std::string junk = "\xFF\x00\x01 bin\n[s]\nk=1\n\xC3\x28\n"s +
                           std::string(2 << 20, '\0') + "\n[t]\n\x00=\xFE"s;
  std::string file = ConfigFile("junk.ini");
  WriteWholeFile(file, junk);
  ASSERT_TRUE(WritePrivateProfileString("s", "j", "2", file.c_str()));
  std::string expected = junk;
  // The new key goes right after "k=1\n", the last key of [s]; 4 is that line's length.
  expected.insert(expected.find("k=1\n") + 4, "j=2\n");
  EXPECT_EQ(ReadWholeFile(file), expected);
  EXPECT_EQ(Get("s", "j", "d", file).text, "2");
  ASSERT_TRUE(WritePrivateProfileString("s", "j", nullptr, file.c_str()));
  // Removing the key must give back the exact bytes, so nothing else was rewritten or dropped.
  EXPECT_EQ(ReadWholeFile(file), junk);
}

TEST(ProfileWrite, CreatesFolderPrivately) {
  TempDir root;
  std::string saved = std::getenv("XDG_CONFIG_HOME");
  std::string config = root / "a/b";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // Neither a nor a/b exists yet: the write must make them and pelmor inside them.
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", "new.ini"));
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);

  EXPECT_EQ(ReadWholeFile(config + "/pelmor/new.ini"), "[s]\nk=v\n");
  // The made folders checked here, pelmor and a, must each get mode 0700.
  EXPECT_EQ(ModeOf(config + "/pelmor"), 0700u);
  EXPECT_EQ(ModeOf(root / "a"), 0700u);
}

TEST(ProfileWrite, KeepsModeOfReplacedFile) {
  std::string file = ConfigFile("mode.ini");
  WriteWholeFile(file, "[s]\n");
  chmod(file.c_str(), 0640);
  ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", file.c_str()));
  // The replacement must keep the 0640 the old file had.
  EXPECT_EQ(ModeOf(file), 0640u);
  EXPECT_EQ(Strays(ConfigFile("mode.ini")), std::vector<std::string>{});
}

TEST(ProfileWrite, LinkedProfileIsChangedWhereItLies) {
  TempDir elsewhere;
  std::string target = elsewhere / "real.ini";
  WriteWholeFile(target, "[s]\nk=1\n");
  std::string link = ConfigFile("link.ini");
  fs::remove(link);
  fs::create_symlink(target, link);
  // The bare name resolves to the link in the config folder.
  ASSERT_TRUE(WritePrivateProfileString("s", "k", "2", "link.ini"));
  EXPECT_TRUE(fs::is_symlink(link));
  // The link stays a link and only its target gets the new text.
  EXPECT_EQ(ReadWholeFile(target), "[s]\nk=2\n");
}

// A link to a folder is refused before anything is made beside the link or
// its target.
TEST(ProfileWrite, LinkToFolderIsRefusedCleanly) {
  TempDir elsewhere;
  std::string target = elsewhere / "folder";
  fs::create_directory(target);
  std::string link = ConfigFile("dirlink.ini");
  fs::create_symlink(target, link);
  for (const Call &call :
       {Set("s", "k", "v"), SetSection("s", "k=v\0"s), EditTo("s", "k=v\0"s)}) {
    SetLastError(0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(call(link.c_str()));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EISDIR));
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
  EXPECT_EQ(Strays(link), std::vector<std::string>{});
  // No lock file beside the link or its target either.
  EXPECT_FALSE(fs::exists(link + ".lock"));
  EXPECT_EQ(Strays(target), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(target + ".lock"));
  EXPECT_TRUE(fs::is_empty(target));
}

// A dangling link is a profile not made yet: its target is made, through
// relative links and links to links, and the links stay.
TEST(ProfileWrite, DanglingLinkMakesItsTarget) {
  TempDir elsewhere;
  fs::create_directory(elsewhere / "sub");
  struct Case {
    const char *name;
    std::vector<std::pair<std::string, std::string>> links; // link, target
    std::string made;
  };
  const Case cases[] = {
      {"absolute",
       {{"a.ini", elsewhere / "a-real.ini"}},
       elsewhere / "a-real.ini"},
      {"relative to the link's folder",
       {{"b.ini",
         "../" + fs::path(ConfigDir()).filename().string() + "/b-real.ini"}},
       ConfigDir() + "/b-real.ini"},
      {"link to a dangling link",
       {{"c.ini", elsewhere / "c-mid.ini"}, {elsewhere / "c-mid.ini", "sub/c"}},
       elsewhere / "sub/c"},
  };
  for (const Case &c : cases) {
    std::string first = ConfigFile(c.links[0].first);
    for (const auto &[link, to] : c.links)
      fs::create_symlink(to, link[0] == '/' ? link : ConfigFile(link));
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", first.c_str()))
        << c.name;
    EXPECT_TRUE(fs::is_symlink(first)) << c.name;
    EXPECT_EQ(ReadWholeFile(c.made), "[s]\nk=v\n") << c.name;
    EXPECT_EQ(Get("s", "k", "+", first).text, "v") << c.name;
  }
  // A link loop is refused.
  std::string loop = ConfigFile("loop.ini");
  // loop.ini points at itself by relative name.
  fs::create_symlink("loop.ini", loop);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", loop.c_str()));
  // The output is dropped; only the ELOOP error is checked.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ELOOP));
}

// XDG_CONFIG_HOME naming a file: one line that says so.
TEST(ProfileWrite, ConfigHomeThatIsAFile) {
  std::string saved = std::getenv("XDG_CONFIG_HOME");
  std::string file = ConfigFile("not-a-folder");
  WriteWholeFile(file, "x");
  struct Case {
    std::string home;
    std::string says;
  };
  // A trailing slash still names the same file; a path below the file reports the file itself as
  // not a folder.
  const Case cases[] = {
      {file, "XDG_CONFIG_HOME (" + file + ") is not a folder"},
      {file + "/", "XDG_CONFIG_HOME (" + file + ") is not a folder"},
      {file + "/deeper", file + " is not a folder"},
  };
  for (const Case &c : cases) {
    setenv("XDG_CONFIG_HOME", c.home.c_str(), 1);
    SetLastError(0);
    testing::internal::CaptureStderr();
    BOOL result = WritePrivateProfileString("s", "k", "v", "pelmor.ini");
    std::string errors = testing::internal::GetCapturedStderr();
    // Put back right after the call, before any check.
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    EXPECT_FALSE(result);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOTDIR));
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
  }
  // Pelmor's own folder taken by a file.
  TempDir home;
  WriteWholeFile(home / "pelmor", "x");
  setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "pelmor.ini"));
  std::string errors = testing::internal::GetCapturedStderr();
  setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  EXPECT_NE(errors.find(home / "pelmor is not a folder"), std::string::npos)
      << errors;
}

// ---------------------------------------------------------------------------

class ProfileFailure : public testing::Test {
protected:
  void SetUp() override {
    file_ = ConfigFile("fail.ini");
    WriteWholeFile(file_, before_);
    // The file starts readable and holding k=1.
    ASSERT_EQ(Get("s", "k", "d", file_).text, "1");
  }
  // The write fails with one line on standard error naming the file and
  // the reason, the last error holds that reason, and the file and folder
  // are as they were.
  void ExpectRefused(const Call &call, DWORD error) {
    SetLastError(0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(call(file_.c_str()));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetLastError(), error);
    // FormatMessage turns the last error into the system's words, which the single error line must
    // contain along with the file name.
    char words[256] = "";
    EXPECT_GT(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(),
                            0, words, sizeof words, nullptr),
              0u);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(file_), std::string::npos) << errors;
    EXPECT_NE(errors.find(words), std::string::npos) << errors;
    // Permissions are put back before reading, so ReadWholeFile works and each loop pass starts
    // from a writable file and folder.
    chmod(ConfigDir().c_str(), 0700);
    chmod(file_.c_str(), 0600);
    EXPECT_EQ(ReadWholeFile(file_), before_);
    EXPECT_EQ(Strays(file_), std::vector<std::string>{});
  }
  std::string file_;
  // CRLF lines, so any rewrite of the file shows in the exact comparison.
  const std::string before_ = "[s]\r\nk=1\r\n";
};

TEST_F(ProfileFailure, ReadOnlyFile) {
  for (const Call &call : {Set("s", "k", "2"), Set("s", nullptr, nullptr),
                           SetSection("s", "k=2\0"s), EditTo("s", "k=2\0"s)}) {
    // Set on every pass, since ExpectRefused puts mode 0600 back.
    chmod(file_.c_str(), 0444);
    ExpectRefused(call, EACCES);
  }
}

TEST_F(ProfileFailure, ReadOnlyFolder) {
  for (const Call &call :
       {Set("s", "k", "2"), SetSection("s", "k=2\0"s), EditTo("s", "k=2\0"s)}) {
    // Set on every pass, since ExpectRefused puts mode 0700 back.
    chmod(ConfigDir().c_str(), 0555);
    ExpectRefused(call, EACCES);
  }
}

TEST_F(ProfileFailure, UnreadableFileIsNotReplaced) {
  // Mode 0200 allows writing but not reading; a write that cannot read the file must not replace
  // it.
  chmod(file_.c_str(), 0200);
  ExpectRefused(Set("s", "j", "2"), EACCES);
}

// Read-only and full file systems need a mount of their own; where this
// machine allows none the cases are skipped.
TEST(ProfileFileSystem, ReadOnlyAndFull) {
  ScratchMount ro("tmpfs", "size=1m");
  if (!ro.ok())
    GTEST_SKIP() << ro.why();
  std::string file = ro.path() + "/ro.ini";
  WriteWholeFile(file, "[s]\nk=1\n");
  // The file is written before the mount turns read-only.
  ASSERT_TRUE(ro.MakeReadOnly()) << ro.why();
  // 256 << 10 is 262,144 bytes, more than this 64 KiB mount holds, so all three kinds of write on
  // small run out of space.
  ScratchMount full("tmpfs", "size=64k");
  ASSERT_TRUE(full.ok()) << full.why();
  std::string small = full.path() + "/full.ini";
  WriteWholeFile(small, "[s]\nk=1\n");
  const std::string big(256 << 10, 'v');

  struct Case {
    std::string file;
    Call call;
    DWORD error;
  };
  const Case cases[] = {
      {file, Set("s", "k", "2"), EROFS},
      {file, SetSection("s", "k=2\0"s), EROFS},
      {file, EditTo("s", "k=2\0"s), EROFS},
      {small, Set("s", "k", big.c_str()), ENOSPC},
      {small, SetSection("s", "k=" + big + '\0'), ENOSPC},
      {small, EditTo("s", "k=" + big + '\0'), ENOSPC},
  };
  for (const Case &c : cases) {
    std::string before = ReadWholeFile(c.file);
    SetLastError(0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(c.call(c.file.c_str()));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetLastError(), c.error) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(ReadWholeFile(c.file), before);
    // Every case leaves the file as it was and the Strays check empty.
    EXPECT_EQ(Strays(c.file), std::vector<std::string>{});
  }
}

// A full disk: the file size limit makes the temporary file's write fail
// half-way.
TEST_F(ProfileFailure, DiskFull) {
  // SIGXFSZ ignored, so passing the size limit makes the write fail with EFBIG instead of killing
  // the test.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // 1,024 bytes: the 4,096-byte value cannot fit.
  small.rlim_cur = 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string value(4096, 'v');
  ExpectRefused(Set("s", "k", value.c_str()), EFBIG);
  setrlimit(RLIMIT_FSIZE, &saved);
  // With the old limit back the same write succeeds, so the refusal came from the limit alone.
  EXPECT_TRUE(
      WritePrivateProfileString("s", "k", value.c_str(), file_.c_str()));
}

// ---------------------------------------------------------------------------

TEST(ProfileProcesses, ConcurrentWritersLoseNothing) {
  std::string file = ConfigFile("many.ini");
  WriteWholeFile(file, "[other]\nx=1\n");
  constexpr int kWriters = 4, kKeys = 200;
  std::vector<pid_t> pids;
  // Four writer processes each add 200 keys named like w0k0 to [Shared].
  for (int w = 0; w < kWriters; ++w)
    pids.push_back(
        Start({profile_writer_PATH, "keys", file, "Shared",
               "w" + std::to_string(w) + "k", std::to_string(kKeys)}));
  for (pid_t pid : pids) {
    int status = Wait(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  int found = 0;
  for (int w = 0; w < kWriters; ++w)
    for (int k = 0; k < kKeys; ++k) {
      std::string key = "w" + std::to_string(w) + "k" + std::to_string(k);
      // Looked up as "shared": section names match whatever their case.
      found += Get("shared", key.c_str(), "", file).text == "v-" + key;
    }
  EXPECT_EQ(found, kWriters * kKeys);
  std::string text = ReadWholeFile(file);
  // 800 key lines plus [other], x=1 and one [Shared] header make 803; a doubled header or a lost
  // line changes the count.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kWriters * kKeys + 3);
  EXPECT_EQ(Strays(ConfigFile("many.ini")), std::vector<std::string>{});
}

TEST(ProfileProcesses, KilledWriterLeavesOldOrNewFile) {
  std::string file = ConfigFile("kill.ini");
  const char *list_a = "Prog0=/usr/bin/gedit\nProg1=/usr/bin/kate";
  const char *list_b = "Prog0=/opt/viewer/bin/viewer\nProg1=/usr/bin/less\n"
                       "Prog2=/usr/bin/vim";
  const std::string head = "[first]\r\nx=1\r\n[.txt]\n";
  const std::string tail = "; end\n[last]\nz=2";
  // Whole expected files: the [.txt] section is swapped between head and tail, each key line
  // ending in '\n' while the head keeps its CRLF and the tail its missing final line end.
  const std::string file_a =
      head + "Prog0=/usr/bin/gedit\nProg1=/usr/bin/kate\n" + tail;
  const std::string file_b = head +
                             "Prog0=/opt/viewer/bin/viewer\n"
                             "Prog1=/usr/bin/less\nProg2=/usr/bin/vim\n" +
                             tail;
  WriteWholeFile(file, file_a);

  // Fixed seed, so the kill delays repeat from run to run.
  std::mt19937 random(12345);
  int seen_a = 0, seen_b = 0;
  for (int round = 0; round < 150; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The writer gets the pipe's write end, and the read below blocks until it sends a byte, so
    // each kill comes after the writer has started.
    pid_t pid = Start(
        {profile_writer_PATH, "flip", file, ".TXT", list_a, list_b}, ready[1]);
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // Between 0 and 20 ms.
    usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
    kill(pid, SIGKILL);
    Wait(pid);

    std::string now = ReadWholeFile(file);
    // The file must be exactly one of the two wholes, never a mix or a cut.
    ASSERT_TRUE(now == file_a || now == file_b)
        << "round " << round << ": " << Show(now);
    (now == file_a ? seen_a : seen_b)++;
    // At most the one temporary file of the killed write.
    ASSERT_LE(Strays(ConfigFile("kill.ini")).size(), 1u) << "round " << round;
    std::string prog2 = Get(".txt", "Prog2", "+", file).text;
    // Prog2 exists only in list B, so what a read returns must agree with the bytes on disk.
    EXPECT_EQ(prog2, now == file_a ? "+" : "/usr/bin/vim");
  }
  std::cout << "file held list A " << seen_a << " times, list B " << seen_b
            << " times\n";
  // At least one round must have let a write finish.
  EXPECT_GT(seen_b, 0);

  // The next write clears what a killed one left.
  ASSERT_TRUE(WritePrivateProfileString("last", "z", "3", file.c_str()));
  EXPECT_EQ(Strays(ConfigFile("kill.ini")), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------

TEST(ProfileCache, SeesOtherProcessWrite) {
  std::string file = ConfigFile("cache.ini");
  WriteWholeFile(file, "[s]\nw0k0=old\n");
  // The first read sees "old".
  EXPECT_EQ(Get("s", "w0k0", "d", file).text, "old");
  // Another process stores w0k0 with the value "v-w0k0".
  pid_t pid = Start({profile_writer_PATH, "keys", file, "s", "w0k", "1"});
  ASSERT_EQ(Wait(pid), 0);
  EXPECT_EQ(Get("s", "w0k0", "d", file).text, "v-w0k0");
}

// Same size, same modification time: only the inode tells the files apart.
TEST(ProfileCache, SeesReplacementWithSameSizeAndTime) {
  std::string file = ConfigFile("same.ini");
  WriteWholeFile(file, "[s]\nk=aaaa\n");
  EXPECT_EQ(Get("s", "k", "d", file).text, "aaaa");

  struct stat old {};
  ASSERT_EQ(stat(file.c_str(), &old), 0);
  std::string temp = ConfigFile("same.new");
  WriteWholeFile(temp, "[s]\nk=bbbb\n");
  // Access and modification times copied from the old file, then rename puts the new file under
  // the same name.
  const timespec times[2] = {old.st_atim, old.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, temp.c_str(), times, 0), 0);
  ASSERT_EQ(rename(temp.c_str(), file.c_str()), 0);

  EXPECT_EQ(Get("s", "k", "d", file).text, "bbbb");
}

TEST(ProfileCache, SeesRemovalAndOwnWrites) {
  std::string file = ConfigFile("own.ini");
  // A write through the store, then a read: the process's own write must show at once.
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "1", file.c_str()));
  EXPECT_EQ(Get("s", "k", "d", file).text, "1");
  EXPECT_TRUE(WritePrivateProfileString("s", "k", "2", file.c_str()));
  EXPECT_EQ(Get("s", "k", "d", file).text, "2");
  // After removal the default comes back, not the "2" read before.
  fs::remove(file);
  EXPECT_EQ(Get("s", "k", "d", file).text, "d");
}

} // namespace
