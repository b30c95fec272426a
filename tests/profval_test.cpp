// Colours, integers and reals kept as text in a profile file in the
// configuration folder.
#include "profile.h"
#include "testenv.h"
#include "winutil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char *kFile = "values.ini";
constexpr const char *kSection = "Values";

std::string FilePath() { return ConfigDir() + "/" + kFile; }

// Gives the file one section holding just the one line (none when empty).
void StoreLine(const std::string &line) {
  std::filesystem::create_directories(ConfigDir());
  WriteWholeFile(FilePath(), std::string("[") + kSection + "]\n" +
                                 (line.empty() ? "" : line + "\n"));
}

// The text after '=' on the key's line of the file as it lies on disk; the
// blanks around names and values are not part of them.
std::string StoredText(const std::string &key) {
  std::istringstream in(ReadWholeFile(FilePath()));
  const auto trim = [](std::string s) {
    const char *blanks = " \t\r";
    s.erase(0, s.find_first_not_of(blanks));
    s.erase(s.find_last_not_of(blanks) + 1);
    return s;
  };
  for (std::string line; std::getline(in, line);) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && trim(line.substr(0, eq)) == key)
      return trim(line.substr(eq + 1));
  }
  return "<no key " + key + ">";
}

std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", c);
  return text;
}

TEST(ProfileValues, ColourReaderParsesStoredTextOrDefault) {
  struct Case {
    const char *line; // the key's line, or empty for a missing key
    COLORREF Default;
    COLORREF expected;
  };
  const std::vector<Case> cases = {
      // The flag byte of the default is dropped; the result is always
      // palette-relative.
      {"", 0x001E140A, 0x021E140A},
      {"", 0xFF1E140A, 0x021E140A},
      {"Colour=255 0 0", 0x00112233, 0x020000FF},
      // The comma ends the parse; the other components stay 0.
      {"Colour=255,0,0", 0x00112233, 0x020000FF},
      // Only the low 8 bits of each number count.
      {"Colour=300 -1 12", 0x00112233, 0x020CFF2C},
      {"Colour=  1\t2   3", 0x00112233, 0x02030201},
      {"Colour=1 2", 0x00112233, 0x02000201},
      {"Colour=red", 0x00112233, 0x02000000},
      // An empty value is a value: no default.
      {"Colour=", 0x00112233, 0x02000000},
      {"Other=1 2 3", 0x00445566, 0x02445566},
  };
  for (const Case &c : cases) {
    StoreLine(c.line);
    const COLORREF got =
        GetPrivateProfileRGB(kSection, "Colour", c.Default, kFile);
    EXPECT_EQ(Hex(c.expected), Hex(got))
        << "stored \"" << c.line << "\", default " << Hex(c.Default);
  }
}

TEST(ProfileValues, ColourReaderUsesDefaultWithoutFileOrSection) {
  std::filesystem::remove(FilePath());
  EXPECT_EQ(Hex(0x021E140A),
            Hex(GetPrivateProfileRGB(kSection, "Colour", 0x001E140A, kFile)));
  StoreLine("Colour=1 2 3");
  EXPECT_EQ(Hex(0x021E140A),
            Hex(GetPrivateProfileRGB("Other", "Colour", 0x001E140A, kFile)));
}

TEST(ProfileValues, RealReaderParsesStoredTextOrDefault) {
  struct Case {
    const char *line;
    double Default;
    double expected;
  };
  const std::vector<Case> cases = {
      // The default makes a trip through 6-digit text.
      {"", 3.14159265, 3.14159},
      {"", -0.000012345678, -1.23457e-05},
      {"Real=0.1", 7, 0.1},
      {"Real=1.23457e+06", 7, 1234570},
      {"Real=  -2.5e3xyz", 7, -2500},
      {"Real=abc", 7, 0},
      {"Real=", 7, 0},
  };
  for (const Case &c : cases) {
    StoreLine(c.line);
    EXPECT_DOUBLE_EQ(c.expected,
                     GetPrivateProfileDbl(kSection, "Real", c.Default, kFile))
        << "stored \"" << c.line << "\", default " << c.Default;
  }
}

TEST(ProfileValues, WritersStoreExactText) {
  struct Case {
    const char *what;
    int (*write)(const char *key);
    const char *key;
    const char *text;
  };
  const std::vector<Case> cases = {
      {"colour ignores the flag byte",
       [](const char *k) {
         return WritePrivateProfileRGB(kSection, k, 0xFF0000FF, kFile);
       },
       "Red", "255 0 0"},
      {"colour order",
       [](const char *k) {
         return WritePrivateProfileRGB(kSection, k, 0x00030201, kFile);
       },
       "Mixed", "1 2 3"},
      {"negative integer",
       [](const char *k) {
         return WritePrivateProfileInt(kSection, k, -5, kFile);
       },
       "Int", "-5"},
      {"integer is 16-bit signed",
       [](const char *k) {
         return WritePrivateProfileInt(kSection, k, 40000, kFile);
       },
       "Wide", "-25536"},
      {"real, fixed",
       [](const char *k) {
         return WritePrivateProfileDbl(kSection, k, 0.1, kFile);
       },
       "Tenth", "0.1"},
      {"real, 6 digits with exponent",
       [](const char *k) {
         return WritePrivateProfileDbl(kSection, k, 1234567, kFile);
       },
       "Big", "1.23457e+06"},
      {"real, small",
       [](const char *k) {
         return WritePrivateProfileDbl(kSection, k, 0.00001, kFile);
       },
       "Small", "1e-05"},
  };
  for (const Case &c : cases) {
    EXPECT_NE(0, c.write(c.key)) << c.what;
    EXPECT_EQ(c.text, StoredText(c.key)) << c.what;
  }
  // What was written reads back through the readers.
  EXPECT_DOUBLE_EQ(1234570, GetPrivateProfileDbl(kSection, "Big", 0, kFile));
  EXPECT_EQ(Hex(0x020000FF),
            Hex(GetPrivateProfileRGB(kSection, "Red", 0, kFile)));
}

TEST(ProfileValues, WritersReturnZeroWhenNothingCanBeWritten) {
  // A file inside a regular file: no one, not even root, can write there.
  TempDir tmp;
  WriteWholeFile(tmp / "plain", "");
  const std::string file = tmp / "plain/values.ini";
  const char *f = file.c_str();
  EXPECT_EQ(0, WritePrivateProfileRGB(kSection, "C", 0x00010203, f));
  EXPECT_EQ(0, WritePrivateProfileInt(kSection, "I", 1, f));
  EXPECT_EQ(0, WritePrivateProfileDbl(kSection, "D", 1.5, f));

  if (geteuid() != 0) {
    // A profile without write permission is left alone.
    const std::string locked = tmp / "locked.ini";
    WriteWholeFile(locked, "[Values]\nI=7\n");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    EXPECT_EQ(0, WritePrivateProfileInt(kSection, "I", 1, locked.c_str()));
    EXPECT_EQ("[Values]\nI=7\n", ReadWholeFile(locked));
  }
}

TEST(ProfileValues, NumbersUseThePointWhateverTheUserLocale) {
  const char *found = nullptr;
  for (const char *name :
       {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
    if (std::setlocale(LC_ALL, name)) {
      found = name;
      break;
    }
  }
  if (!found)
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  EXPECT_NE(0, WritePrivateProfileDbl(kSection, "Tenth", 0.1, kFile));
  EXPECT_EQ("0.1", StoredText("Tenth"));
  StoreLine("Real=2.5");
  EXPECT_DOUBLE_EQ(2.5, GetPrivateProfileDbl(kSection, "Real", 0, kFile));
  // The user's locale is still in force afterwards.
  char text[16];
  std::snprintf(text, sizeof text, "%g", 0.5);
  EXPECT_EQ("0,5", std::string(text)) << found;
  std::setlocale(LC_ALL, "C");
}

} // namespace
