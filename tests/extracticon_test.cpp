// Icons of programs: desktop entries, .ico files, executables that desktop
// entries start, console programs (which start in a terminal), windowing
// programs without an entry, and everything else, over files made in a
// temporary folder whose desktop entries are the only ones the process sees.
#include "elffixture.h"
#include "extracticon_internal.h"
#include "iconobj.h"
#include "icons.h"
#include "testenv.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Expect { NoIcon, NotWindows, Icon };

const char *Name(Expect e) {
  switch (e) {
  case Expect::NoIcon:
    return "0 (no icon)";
  case Expect::NotWindows:
    return "1 (not a Windows program)";
  case Expect::Icon:
    return "an icon";
  }
  return "?";
}

std::string Describe(HICON h) {
  auto value = reinterpret_cast<std::uintptr_t>(h);
  if (value == 0)
    return Name(Expect::NoIcon);
  if (value == 1)
    return Name(Expect::NotWindows);
  return Name(Expect::Icon);
}

std::string SizeText(QSize size) {
  return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

std::string ColourText(QColor colour) {
  // Every fully transparent pixel is the same, whatever its colour channels.
  if (colour.alpha() == 0)
    return "transparent";
  return colour.name(QColor::HexArgb).toStdString();
}

std::string ColourAt(const QImage &image, int x, int y) {
  return ColourText(image.pixelColor(x, y));
}

// Solid pictures, so that the colour at the icon's middle tells which file
// an icon came from.
void WritePicture(const std::string &path, int width, int height, QColor c,
                  const char *format) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(c);
  ASSERT_TRUE(image.save(QString::fromStdString(path), format)) << path;
}

void WriteScript(const std::string &path) {
  WriteWholeFile(path, "#!/bin/sh\nexit 0\n");
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read |
                            fs::perms::group_exec);
}

void WriteEntry(const std::string &path, const std::string &exec,
                const std::string &icon, const std::string &more = "") {
  std::string text = "[Desktop Entry]\nType=Application\nName=Test\n";
  text += "Exec=" + exec + "\n";
  if (!icon.empty())
    text += "Icon=" + icon + "\n";
  WriteWholeFile(path, text + more);
}

// Every test sees only the desktop entries, executables and icon theme made
// here; they are in place before the first lookup, which indexes them.
class ExtractIconTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The index and GIO's view of the data folders are made once per
    // process; ctest runs every case in a process of its own.
    ASSERT_EQ(ExtractIconIndexBuilds(), 0)
        << "run each case in its own process (--gtest_filter or ctest)";
    for (const char *dir :
         {"home/applications", "dirs/applications",
          "home/icons/hicolor/32x32/apps", "bin", "other", "files", "folder"})
      fs::create_directories(root / dir);
    setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "dirs").c_str(), 1);
    std::string path = root / "bin";
    if (const char *old = std::getenv("PATH"))
      path += std::string(":") + old;
    setenv("PATH", path.c_str(), 1);

    // The offscreen platform has no icon theme; this one has one icon.
    WriteWholeFile(root / "home/icons/hicolor/index.theme",
                   "[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n"
                   "[32x32/apps]\nSize=32\nType=Threshold\n");
    WritePicture(root / "home/icons/hicolor/32x32/apps/pelmortheme.png", 32, 32,
                 Qt::green, "PNG");
    QIcon::setThemeSearchPaths({QString::fromStdString(root / "home/icons")});
    QIcon::setThemeName("hicolor");

    // Wider than high, to show that pictures are fitted, not stretched.
    WritePicture(root / "files/red.png", 20, 10, Qt::red, "PNG");
    WritePicture(root / "files/blue.ico", 16, 16, Qt::blue, "ICO");
    // Qt writes only names that are text; the copy's name is not UTF-8.
    fs::copy_file(root / "files/blue.ico", root / "files/blue\xff.ico");
    WriteWholeFile(root / "files/broken.ico", "not an icon file\n");
    WriteWholeFile(root / "files/notes.txt", "plain text\n");
    const std::string red = root / "files/red.png";

    WriteEntry(root / "files/picture.desktop", "true", red);
    WriteEntry(root / "files/themed.desktop", "true", "pelmortheme");
    WriteEntry(root / "files/unthemed.desktop", "true", "pelmornosuchicon");
    WriteEntry(root / "files/noicon.desktop", "true", "");
    WriteWholeFile(root / "files/garbage.desktop", "Icon=" + red + "\n\x01\n");
    WriteWholeFile(
        root / "files/link.desktop",
        "[Desktop Entry]\nType=Link\nName=L\nURL=file:///\nIcon=" + red + "\n");

    for (const char *name :
         {"by-path", "by-name", "no-icon", "via-env", "lonely", "interpreter"})
      WriteScript(root / "bin" / name);
    // Same name as a started program, but another file.
    WriteScript(root / "other/by-name");
    fs::create_symlink(root / "bin/by-path", root / "files/link-to-by-path");

    WriteEntry(root / "home/applications/by-path.desktop",
               (root / "bin/by-path").string() + " %f", red);
    // Bare name, found along $PATH, in the system's data folders.
    WriteEntry(root / "dirs/applications/by-name.desktop", "by-name %U",
               "pelmortheme");
    WriteEntry(root / "home/applications/no-icon.desktop", "no-icon", "");
    WriteEntry(root / "home/applications/via-env.desktop",
               "env LANG=C " + (root / "bin/via-env").string(), red);
    // A program started with arguments of its own is a script's
    // interpreter; the entry that starts just the program stands for it.
    WriteEntry(root / "home/applications/a-script.desktop",
               "interpreter --run thing.py", "pelmortheme");
    WriteEntry(root / "home/applications/b-interpreter.desktop",
               "interpreter %F", red);

    // Console programs, which start in a terminal, show the console icon
    // whatever icon their entry names.
    WriteEntry(root / "files/terminal.desktop", "true", red, "Terminal=true\n");
    WriteScript(root / "bin/tui");
    WriteEntry(root / "home/applications/tui.desktop",
               (root / "bin/tui").string(), red, "Terminal=true\n");
    WriteElf(root / "bin/x11-tui", {{"libX11.so.6"}});
    WriteEntry(root / "home/applications/x11-tui.desktop",
               (root / "bin/x11-tui").string(), red, "Terminal=true\n");
    // Programs no entry starts: their libraries tell.
    WriteElf(root / "bin/x11-lonely", {{"libX11.so.6", "libc.so.6"}});
    WriteElf(root / "bin/console-lonely", {{"libc.so.6"}});
  }

  TempDir dir{"pelmor-icons"};
  fs::path root = dir.path();
};

struct Case {
  const char *what;
  std::string name; // relative to the test folder unless it starts with '/'
  Expect expect;
  QColor middle = QColor(); // of an icon
  UINT index = 0;
};

TEST_F(ExtractIconTest, GivesEachKindOfFileItsIcon) {
  const std::string longName(PATH_MAX + 10, 'a');
  const std::vector<Case> cases = {
      {"entry with an absolute icon path", "files/picture.desktop",
       Expect::Icon, Qt::red},
      {"entry with a theme icon", "files/themed.desktop", Expect::Icon,
       Qt::green},
      {"entry whose icon no theme has", "files/unthemed.desktop",
       Expect::NoIcon},
      {"entry without Icon", "files/noicon.desktop", Expect::NoIcon},
      {"not a desktop entry, though named one", "files/garbage.desktop",
       Expect::NoIcon},
      {"entry of another type than Application", "files/link.desktop",
       Expect::NoIcon},
      {".ico file", "files/blue.ico", Expect::Icon, Qt::blue},
      {".ico file with a name that is not UTF-8", "files/blue\xff.ico",
       Expect::Icon, Qt::blue},
      {".ico file without a picture", "files/broken.ico", Expect::NoIcon},
      {".ico file, second icon", "files/blue.ico", Expect::NoIcon, {}, 1},
      {"executable an entry starts by path", "bin/by-path", Expect::Icon,
       Qt::red},
      {"symbolic link to it", "files/link-to-by-path", Expect::Icon, Qt::red},
      {"executable an entry starts by bare name", "bin/by-name", Expect::Icon,
       Qt::green},
      {"the same, asked for by bare name", "/by-name", Expect::Icon, Qt::green},
      {"executable of that name elsewhere", "other/by-name",
       Expect::NotWindows},
      {"executable an entry without Icon starts", "bin/no-icon",
       Expect::NoIcon},
      {"executable started through env", "bin/via-env", Expect::Icon, Qt::red},
      {"executable two entries start", "bin/interpreter", Expect::Icon,
       Qt::red},
      {"script no entry starts", "bin/lonely", Expect::NotWindows},
      {"windowing ELF no entry starts", "bin/x11-lonely", Expect::NoIcon},
      {"the same, second icon", "bin/x11-lonely", Expect::NoIcon, {}, 1},
      {"console ELF no entry starts", "bin/console-lonely", Expect::NotWindows},
      {"entry with Terminal=true and an icon", "files/terminal.desktop",
       Expect::NotWindows},
      {"script an entry with Terminal=true starts", "bin/tui",
       Expect::NotWindows},
      {"windowing ELF an entry with Terminal=true starts", "bin/x11-tui",
       Expect::NotWindows},
      {"program text with arguments", "/by-name --x 'a b'", Expect::Icon,
       Qt::green},
      {"program text of a console program", "/tui --x", Expect::NotWindows},
      {"plain text file", "files/notes.txt", Expect::NotWindows},
      {"picture file", "files/red.png", Expect::NotWindows},
      {"folder", "folder", Expect::NotWindows},
      {"missing file", "files/missing.exe", Expect::NotWindows},
      {"empty name", "/", Expect::NotWindows},
      {"name longer than any path", "/" + longName, Expect::NotWindows},
  };
  for (const Case &c : cases) {
    // A leading '/' marks a name passed as it is (without the '/').
    std::string name =
        c.name[0] == '/' ? c.name.substr(1) : (root / c.name).string();
    HICON icon = ExtractIcon(nullptr, name.c_str(), c.index);
    EXPECT_EQ(Describe(icon), Name(c.expect)) << "case: " << c.what;
    const QPixmap *pixmap = IconPixmap(icon);
    if (c.expect == Expect::Icon && pixmap) {
      EXPECT_EQ(SizeText(pixmap->deviceIndependentSize().toSize()), "32x32")
          << "case: " << c.what;
      QImage image = pixmap->toImage();
      EXPECT_EQ(ColourAt(image, image.width() / 2, image.height() / 2),
                ColourText(c.middle))
          << "case: " << c.what;
    }
    DestroyIcon(icon);
  }
  EXPECT_EQ(ExtractIconIndexBuilds(), 1) << "desktop entries indexed once";
}

TEST_F(ExtractIconTest, FitsPicturesWithoutStretching) {
  // 20 by 10 becomes 32 by 16 in the middle, with clear bands above and
  // below.
  HICON icon =
      ExtractIcon(nullptr, (root / "files/picture.desktop").c_str(), 0);
  const QPixmap *pixmap = IconPixmap(icon);
  ASSERT_NE(pixmap, nullptr);
  QImage image = pixmap->toImage();
  const std::string clear = ColourText(Qt::transparent);
  const std::string red = ColourText(Qt::red);
  const int w = image.width(), h = image.height();
  EXPECT_EQ(ColourAt(image, 0, 0), clear);
  EXPECT_EQ(ColourAt(image, w - 1, h - 1), clear);
  EXPECT_EQ(ColourAt(image, 0, h / 2), red);
  EXPECT_EQ(ColourAt(image, w - 1, h / 2), red);
  DestroyIcon(icon);
}

TEST_F(ExtractIconTest, IndexesEntriesOnlyWhenAnExecutableIsAsked) {
  for (const char *name : {"files/picture.desktop", "files/blue.ico",
                           "files/notes.txt", "folder", "files/missing"})
    DestroyIcon(ExtractIcon(nullptr, (root / name).c_str(), 0));
  EXPECT_EQ(ExtractIconIndexBuilds(), 0);
}

TEST_F(ExtractIconTest, EntryInstalledLaterIsNotSeenByThisProcess) {
  const std::string lonely = root / "bin/lonely";
  EXPECT_EQ(Describe(ExtractIcon(nullptr, lonely.c_str(), 0)),
            Name(Expect::NotWindows));
  WriteEntry(root / "home/applications/lonely.desktop", lonely,
             root / "files/red.png");
  EXPECT_EQ(Describe(ExtractIcon(nullptr, lonely.c_str(), 0)),
            Name(Expect::NotWindows));
  EXPECT_EQ(ExtractIconIndexBuilds(), 1);
}

} // namespace
