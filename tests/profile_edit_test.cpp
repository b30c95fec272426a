// Locked edits of one section: what the procedure is given, how its answer
// is written, failures that leave the file alone, and two processes editing
// at once without losing an edit.
#include "error.h"
#include "helpers/profile_files.h"
#include "profile.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace profile_files;

namespace {

// What a procedure saw and what it answers.
struct Script {
  // given starts empty and only Scripted fills it, so a case whose edit is refused before the
  // procedure runs compares an empty string against its expected given.
  Script(bool a, std::string keys) : answer(a), new_keys(std::move(keys)) {}
  bool answer;          // the procedure's result
  std::string new_keys; // its new key lines ("k=v\0...", no final NUL)
  std::string given;    // filled in: the list it was given, every byte
};

// Records the list exactly as received, its ending empty line included, so a case can compare
// every NUL; the answer and the result come straight from the Script whose address arrives as
// lParam.
BOOL Scripted(LPCSTR lpszKeys, std::string *lpNewKeys, LPARAM lParam) {
  auto *script = reinterpret_cast<Script *>(lParam);
  // The list ends at the first empty line: two NULs in a row.
  const char *end = lpszKeys;
  // Each pass skips one NUL-ended line: for "k=1\0\0" end moves from offset 0 to 4, stops on the
  // NUL there, and the assign below copies offsets 0 to 4, five bytes with both NULs; for a lone
  // "\0" it copies one byte.
  while (*end)
    end += std::strlen(end) + 1;
  script->given.assign(lpszKeys, end + 1);
  *lpNewKeys = script->new_keys;
  return script->answer;
}

// Gives back exactly what it was given.
BOOL Unchanged(LPCSTR lpszKeys, std::string *lpNewKeys, LPARAM) {
  // Appends each line with its NUL but not the final empty line, the answer form the Script field
  // describes; the same-answer row in Rules shows such an answer leaves the file byte for byte.
  for (const char *p = lpszKeys; *p; p += std::strlen(p) + 1)
    lpNewKeys->append(p).push_back('\0');
  return TRUE;
}

// Passes the Script's address as the LPARAM that Scripted casts back, so script must stay alive
// for the whole call.
BOOL Edit(const char *section, Script &script, const std::string &file) {
  return EditPrivateProfileSection(
      section, Scripted, reinterpret_cast<LPARAM>(&script), file.c_str());
}

// One table row; result defaults to TRUE so only the refused rows set it, and a null before or
// after means the file must be absent.
struct EditCase {
  const char *name;
  const char *before; // null: no file
  const char *section;
  bool answer;
  std::string new_keys;
  std::string given; // what the procedure must be given
  const char *after; // null: no file
  BOOL result = TRUE;
};

TEST(ProfileEdit, Rules) {
  // One file holding a header in other case, blanks and double quotes around a key and value, a
  // comment, a single-quoted value, a line without '=', an empty value and a following section;
  // the given list "Key=  v \0j=x\0k2=\0\0" shows the names trimmed, one pair of quotes removed,
  // and the comment and the bad line left out.
  const char *quoted = "[S]\n  Key = \"  v \" \n;c\nj='x'\nbad\nk2=\n[t]\n";
  // In the reordered row the non-key lines stay put and the three key places take k2=, j='x' and
  // the original Key line in turn: an answer line equal to a given line keeps its file bytes. In
  // the CR rows a moved line takes its own line end with it, so k=1 keeps its '\r' at the second
  // place and j=2, which ended the file with none, gains '\n'.
  const EditCase cases[] = {
      {"missing file: a lone NUL, then the file is made", nullptr, "s", true,
       "k=v\0"s, "\0"s, "[s]\nk=v\n"},
      {"missing file, no change: nothing made", nullptr, "s", false, "k=v\0"s,
       "\0"s, nullptr},
      {"missing file, empty answer: nothing made", nullptr, "s", true, "",
       "\0"s, nullptr},
      {"missing section: added at the end", "[a]\nx=1", "s", true, "k=v\0"s,
       "\0"s, "[a]\nx=1\n[s]\nk=v\n"},
      {"section without keys: a lone NUL", "[s]\n;c\n[t]\n", "S", true,
       "k=v\0"s, "\0"s, "[s]\nk=v\n;c\n[t]\n"},
      {"names and values as a reader sees them; answer FALSE", quoted, "s",
       false, "z=1\0"s, "Key=  v \0j=x\0k2=\0\0"s, quoted},
      {"same answer: file byte for byte", quoted, "s", true,
       "Key=  v \0j=x\0k2=\0"s, "Key=  v \0j=x\0k2=\0\0"s, quoted},
      {"reordered: lines keep their bytes, keys fill the key places", quoted,
       "s", true, "k2=\0j=x\0Key=  v \0"s, "Key=  v \0j=x\0k2=\0\0"s,
       "[S]\nk2=\n;c\nj='x'\nbad\n  Key = \"  v \" \n[t]\n"},
      {"changed lines written as given, fewer lines", quoted, "s", true,
       "Key=\"  w \"\0new=\"'q'\"\0"s, "Key=  v \0j=x\0k2=\0\0"s,
       "[S]\nKey=\"  w \"\n;c\nnew=\"'q'\"\nbad\n[t]\n"},
      {"more lines: the new ones after the last key", quoted, "s", true,
       "Key=  v \0j=x\0k2=\0a=1\0b=2\0"s, "Key=  v \0j=x\0k2=\0\0"s,
       "[S]\n  Key = \"  v \" \n;c\nj='x'\nbad\nk2=\na=1\nb=2\n[t]\n"},
      {"equal lines given back keep their bytes in file order",
       "[s]\nb='x'\nb=x\nb=\"x\"\n", "s", true, "b=x\0b=x\0b=x\0"s,
       "b=x\0b=x\0b=x\0\0"s, "[s]\nb='x'\nb=x\nb=\"x\"\n"},
      {"empty answer removes every section of the name",
       "[s]\nk=1\n[t]\nx=1\n[S]\nk=2\n", "s", true, "", "k=1\0\0"s,
       "[t]\nx=1\n"},
      {"first of duplicate sections; duplicate keys given too",
       "[s]\nk=1\nK=2\n[s]\nk=3\n", "s", true, "k=1\0n=4\0"s, "k=1\0K=2\0\0"s,
       "[s]\nk=1\nn=4\n[s]\nk=3\n"},
      {"CR lines and a last line without its end", "[s]\rk=1\rj=2", "s", true,
       "j=2\0k=1\0"s, "k=1\0j=2\0\0"s, "[s]\rj=2\nk=1\r"},
      {"lone CR line moved before an empty line keeps it",
       "[s]\rk=1\rj=2\n\n[t]\n", "s", true, "j=2\0k=1\0"s, "k=1\0j=2\0\0"s,
       "[s]\rj=2\nk=1\r\n\n[t]\n"},
      {"answer line without '=' refused", "[s]\nk=1\n", "s", true, "k\0"s,
       "k=1\0\0"s, "[s]\nk=1\n", FALSE},
      {"answer key with ';' refused", "[s]\nk=1\n", "s", true, ";k=1\0"s,
       "k=1\0\0"s, "[s]\nk=1\n", FALSE},
      {"answer with a line break refused", "[s]\nk=1\n", "s", true,
       "k=1\n[x]\0"s, "k=1\0\0"s, "[s]\nk=1\n", FALSE},
      {"section with ']' refused before asking", "[s]\nk=1\n", "s]", true,
       "k=2\0"s, "", "[s]\nk=1\n", FALSE},
  };
  int i = 0;
  for (const EditCase &c : cases) {
    // A new name per row, so rows with a null before start with no file and no row sees another's
    // text.
    std::string file = ConfigFile("edit" + std::to_string(i++) + ".ini");
    if (c.before)
      WriteWholeFile(file, c.before);
    Script script{c.answer, c.new_keys};
    // Cleared first, so the refusal branch checks an error this call set.
    SetLastError(0);
    // Captured so that accepted rows must print nothing and refused rows exactly one line.
    testing::internal::CaptureStderr();
    BOOL result = Edit(c.section, script, file);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result != FALSE, c.result != FALSE) << "case: " << c.name;
    // The ']' row expects an empty given, which shows the procedure was never called.
    EXPECT_EQ(Show(script.given), Show(c.given)) << "case: " << c.name;
    if (c.result) {
      EXPECT_EQ(errors, "") << "case: " << c.name;
    } else {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME) << "case: " << c.name;
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1)
          << "case: " << c.name << ", errors: " << errors;
    }
    // Rows with a null after require that no file appears, such as a missing file whose procedure
    // answers FALSE or nothing.
    EXPECT_EQ(fs::exists(file), c.after != nullptr) << "case: " << c.name;
    if (c.after) {
      EXPECT_EQ(Show(ReadWholeFile(file)), Show(c.after)) << "case: " << c.name;
    }
    EXPECT_EQ(Strays(file), std::vector<std::string>{}) << "case: " << c.name;
  }
}

// What the procedure is given reads back the same through
// GetPrivateProfileString, and giving it back changes nothing a reader sees,
// even for values whose quotes and blanks only the file's line can keep.
TEST(ProfileEdit, GivenValuesRoundTrip) {
  std::string file = ConfigFile("roundtrip.ini");
  // Each value needs its own line's quoting to survive: a leading blank inside quotes, a trailing
  // blank inside single quotes, doubled inner quotes, a lone quote, blanks outside any quotes, and
  // a NUL inside f's line.
  const std::string before = "[s]\n"
                             "a = \" lead\"\n"
                             "b='trail '\n"
                             "c=\"\"inner\"\"\n"
                             "d=\"\n"
                             "e= plain value \n"
                             "f=nul\0tail\n"s;
  WriteWholeFile(file, before);
  // An answer equal to the given list must leave every byte, the NUL in f's line included.
  ASSERT_TRUE(EditPrivateProfileSection("s", Unchanged, 0, file.c_str()));
  EXPECT_EQ(Show(ReadWholeFile(file)), Show(before));

  // Moving every line keeps every value as a reader sees it.
  Script script{false, ""};
  // Answering FALSE, this first edit only collects the given list.
  ASSERT_TRUE(Edit("s", script, file));
  script.answer = true;
  std::vector<std::string> lines;
  // Splits the given list at its NULs; the six lines are a to f, with f's value ending at its NUL.
  for (const char *p = script.given.c_str(); *p; p += std::strlen(p) + 1)
    lines.emplace_back(p);
  ASSERT_EQ(lines.size(), 6u) << Show(script.given);
  // Reversing puts each key in another key place, so every line must be matched by its content,
  // not kept by position.
  std::reverse(lines.begin(), lines.end());
  script.new_keys.clear();
  for (const std::string &l : lines)
    script.new_keys += l + '\0';
  ASSERT_TRUE(Edit("s", script, file));
  const std::pair<const char *, const char *> expected[] = {
      {"a", " lead"}, {"b", "trail "},      {"c", "\"inner\""},
      {"d", "\""},    {"e", "plain value"}, {"f", "nul"}};
  for (const auto &[key, value] : expected)
    EXPECT_EQ(Get("s", key, "+", file).text, value) << "key " << key;
  // The given f=nul comes back unchanged, so its line keeps its bytes, the NUL and tail included.
  EXPECT_NE(ReadWholeFile(file).find("f=nul\0tail\n"s), std::string::npos);
}

// The procedure sees what another writer stored just before, even when this
// process has the file's older text in its cache.
TEST(ProfileEdit, ReadsTheFileAfresh) {
  std::string file = ConfigFile("fresh.ini");
  WriteWholeFile(file, "[s]\nk=aaaa\n");
  ASSERT_EQ(Get("s", "k", "+", file).text, "aaaa"); // now cached
  // Rewritten in place: same inode, same size, maybe the same time stamp.
  WriteWholeFile(file, "[s]\nk=bbbb\n");
  // Answer FALSE: only what the procedure was given is checked.
  Script script{false, ""};
  ASSERT_TRUE(Edit("s", script, file));
  EXPECT_EQ(Show(script.given), Show("k=bbbb\0\0"s));
}

// spoil changes permissions before the edit; error is the last error the failed edit must leave.
struct Failing {
  const char *name;
  std::function<void(const std::string &file)> spoil;
  DWORD error;
};

TEST(ProfileEdit, FailureSetsLastErrorAndLeavesFile) {
  const std::string before = "[s]\nk=1\n";
  const Failing cases[] = {
      {"read-only file", [](const std::string &f) { chmod(f.c_str(), 0444); },
       EACCES},
      {"read-only folder",
       [](const std::string &) { chmod(ConfigDir().c_str(), 0555); }, EACCES},
  };
  for (const Failing &c : cases) {
    std::string file = ConfigFile("efail.ini");
    WriteWholeFile(file, before);
    c.spoil(file);
    Script script{true, "k=2\0"s};
    SetLastError(0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Edit("s", script, file)) << c.name;
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetLastError(), c.error) << c.name;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(file), std::string::npos) << errors;
    // Permissions are put back before the file is read, and so the next case starts with a
    // writable folder.
    chmod(ConfigDir().c_str(), 0700);
    chmod(file.c_str(), 0600);
    EXPECT_EQ(ReadWholeFile(file), before) << c.name;
    EXPECT_EQ(Strays(file), std::vector<std::string>{}) << c.name;
  }
}

TEST(ProfileEdit, BadArgumentsFail) {
  std::string file = ConfigFile("args.ini");
  testing::internal::CaptureStderr();
  SetLastError(0);
  // A null procedure gives EINVAL, while a null section or an empty file name gives
  // ERROR_INVALID_NAME.
  EXPECT_FALSE(EditPrivateProfileSection("s", nullptr, 0, file.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(EINVAL));
  SetLastError(0);
  EXPECT_FALSE(EditPrivateProfileSection(nullptr, Unchanged, 0, file.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  SetLastError(0);
  EXPECT_FALSE(EditPrivateProfileSection("s", Unchanged, 0, ""));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
  std::string errors = testing::internal::GetCapturedStderr();
  // Three refusals, three lines on standard error, and no file made for the valid name either.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
  EXPECT_FALSE(fs::exists(file));
}

// Each edit adds one to a shared count and appends its own key: a lost
// edit shows as a short count or a missing key.
TEST(ProfileEdit, ConcurrentProcessesLoseNoEdit) {
  std::string file = ConfigFile("edits.ini");
  // The comment line inside [list] and the [other] section before it must both outlast every edit.
  WriteWholeFile(file, "[other]\nx=1\n[list]\n; kept\n");
  constexpr int kEditors = 3, kEdits = 150;
  std::vector<std::vector<std::string>> commands;
  for (int e = 0; e < kEditors; ++e)
    commands.push_back({profile_writer_PATH, "edit", file, "list",
                        "e" + std::to_string(e) + "n", std::to_string(kEdits)});
  ASSERT_TRUE(RunAll(commands));
  // Three editors of 150 edits each: the count must read 450 only if no edit overwrote another's.
  EXPECT_EQ(Get("list", "count", "", file).text,
            std::to_string(kEditors * kEdits));
  int found = 0;
  for (int e = 0; e < kEditors; ++e)
    for (int n = 0; n < kEdits; ++n) {
      std::string key = "e" + std::to_string(e) + "n" + std::to_string(n);
      // Keys e0n0 to e2n149 must each hold "v-" followed by the key, 450 in all.
      found += Get("list", key.c_str(), "", file).text == "v-" + key;
    }
  EXPECT_EQ(found, kEditors * kEdits);
  std::string text = ReadWholeFile(file);
  // rfind at position 0 asks whether the text starts with these bytes.
  EXPECT_EQ(text.rfind("[other]\nx=1\n[list]\n", 0), 0u) << Show(text);
  EXPECT_NE(text.find("; kept\n"), std::string::npos);
  EXPECT_EQ(Strays(file), std::vector<std::string>{});
}

} // namespace
