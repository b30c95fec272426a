// Lists longer than any 16-bit count: a section of 40,000 keys is written,
// edited and read back whole, and nothing else in the file moves.
#include "helpers/profile_files.h"
#include "profile.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace profile_files;

namespace {

constexpr int kKeys = 40000;

std::string Program(int i) { return "/opt/p" + std::to_string(i) + "/run"; }

// "Prog0=...\0Prog1=...\0...": the list with entry `first` moved to the top.
std::string List(int first) {
  std::string list = "Prog0=" + Program(first) + '\0';
  for (int i = 0, k = 1; i < kKeys; ++i)
    if (i != first)
      list += "Prog" + std::to_string(k++) + "=" + Program(i) + '\0';
  return list + '\0';
}

// Every key reads back in order, and the key past the end is missing.
void ExpectList(const std::string &file, int first) {
  int wrong = 0;
  for (int k = 0; k < kKeys; ++k) {
    int i = k == 0 ? first : (k <= first ? k - 1 : k);
    std::string key = "Prog" + std::to_string(k);
    wrong += Get(".big", key.c_str(), "+", file).text != Program(i);
  }
  EXPECT_EQ(wrong, 0);
  std::string past = "Prog" + std::to_string(kKeys);
  EXPECT_EQ(Get(".big", past.c_str(), "+", file).text, "+");
}

// Moves the given list's entry at position lParam to the top, renumbered.
BOOL ToTop(LPCSTR lpszKeys, std::string *lpNewKeys, LPARAM lParam) {
  std::vector<std::string> values;
  for (const char *p = lpszKeys; *p; p += std::strlen(p) + 1)
    values.emplace_back(std::strchr(p, '=') + 1);
  size_t pick = static_cast<size_t>(lParam);
  if (pick >= values.size())
    return FALSE;
  std::string moved = values[pick];
  values.erase(values.begin() + static_cast<long>(pick));
  values.insert(values.begin(), moved);
  for (size_t k = 0; k < values.size(); ++k)
    lpNewKeys->append("Prog" + std::to_string(k) + "=" + values[k])
        .push_back('\0');
  return TRUE;
}

TEST(ProfileLong, SectionOfFortyThousandKeys) {
  std::string file = ConfigFile("long.ini");
  const std::string head = "[a]\nx=1\n", tail = "[z]\ny=2\n";
  WriteWholeFile(file, head + tail);
  ASSERT_TRUE(
      WritePrivateProfileSection(".big", List(0).c_str(), file.c_str()));
  ExpectList(file, 0);
  // Past 32,767 and past 65,535.
  ASSERT_TRUE(
      WritePrivateProfileSection(".big", List(32768).c_str(), file.c_str()));
  ExpectList(file, 32768);
  ASSERT_TRUE(EditPrivateProfileSection(".big", ToTop, 39999, file.c_str()));
  std::string text = ReadWholeFile(file);
  EXPECT_EQ(text.rfind(head + tail, 0), 0u);
  EXPECT_EQ(Get(".big", "Prog0", "+", file).text, Program(39999));
  EXPECT_EQ(Get(".big", "Prog1", "+", file).text, Program(32768));
  EXPECT_EQ(Get(".big", "Prog39999", "+", file).text, Program(39998));
  std::string last =
      "Prog" + std::to_string(kKeys - 1) + "=" + Program(kKeys - 2) + "\n";
  EXPECT_EQ(text.size() - text.rfind(last), last.size());
}

} // namespace
