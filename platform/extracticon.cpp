// Icons of other programs. A desktop entry stands for a Windows program, and
// an executable started by a desktop entry is one; anything else is a program
// without a desktop, shown with the console-program icon.
#include "icons.h"

// GIO comes before Qt: its D-Bus headers use "signals" as a member name,
// which Qt's keyword macro would rewrite.
#include <gio/gdesktopappinfo.h>

#include "extracticon_internal.h"
#include "fileio.h"
#include "iconobj.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Windows' ExtractIcon gives 1 for a file that is no Windows program,
// library or icon file, and 0 for one that has no icon.
HICON const kNotWindowsFile = reinterpret_cast<HICON>(std::uintptr_t{1});

// The system icon size: every icon is drawn 32 by 32.
constexpr int kIconSide = 32;

std::atomic<int> indexBuilds{0};

// Where a desktop entry's icon comes from: a picture file, or names to look
// up in the icon theme, best first.
struct IconSource {
  std::string file;
  std::vector<std::string> names;
  bool empty() const { return file.empty() && names.empty(); }
};

IconSource SourceOf(GIcon *icon) {
  IconSource source;
  if (!icon)
    return source;
  if (G_IS_FILE_ICON(icon)) {
    // GIO makes a file icon only of an absolute path.
    GFile *file = g_file_icon_get_file(G_FILE_ICON(icon));
    if (char *path = g_file_get_path(file)) {
      source.file = path;
      g_free(path);
    }
  } else if (G_IS_THEMED_ICON(icon)) {
    const gchar *const *names = g_themed_icon_get_names(G_THEMED_ICON(icon));
    for (; names && *names; ++names)
      if (**names)
        source.names.emplace_back(*names);
  }
  return source;
}

qreal PixelRatio() { return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0; }

int DeviceSide() { return qRound(kIconSide * PixelRatio()); }

// A picture of another size or shape is scaled to fit and centred, never
// distorted; DrawIcon always fills 32 by 32.
HICON IconFromImage(QImage image) {
  if (image.isNull())
    return nullptr;
  const int side = DeviceSide();
  image.setDevicePixelRatio(1.0);
  if (image.size() != QSize(side, side)) {
    QImage scaled =
        image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage((side - scaled.width()) / 2, (side - scaled.height()) / 2,
                      scaled);
    painter.end();
    image = canvas;
  }
  image.setDevicePixelRatio(PixelRatio());
  return MakeIcon(QPixmap::fromImage(image));
}

// Read through a file descriptor: a path here is any string of bytes, and a
// Qt file name must be valid text.
QImage ReadImage(const std::string &path, const char *format) {
  int fd;
  do
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return {};
  struct stat st;
  QFile file;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    close(fd);
    return {};
  }
  QImageReader reader(&file, format);
  // Vector pictures are rendered at the icon's size, not their own.
  const QSize full = reader.size();
  if (full.isValid() && reader.supportsOption(QImageIOHandler::ScaledSize))
    reader.setScaledSize(
        full.scaled(DeviceSide(), DeviceSide(), Qt::KeepAspectRatio));
  return reader.read();
}

HICON IconFromSource(const IconSource &source) {
  if (!source.file.empty())
    return IconFromImage(ReadImage(source.file, nullptr));
  for (const std::string &name : source.names) {
    QIcon icon = QIcon::fromTheme(QString::fromUtf8(name.c_str()));
    if (icon.isNull())
      continue;
    QPixmap pixmap = icon.pixmap(QSize(kIconSide, kIconSide), PixelRatio());
    if (!pixmap.isNull())
      return IconFromImage(pixmap.toImage());
  }
  return nullptr;
}

// A file GIO does not accept as an application entry (not a key file, no
// [Desktop Entry], another Type, its program not installed) names no icon.
HICON IconOfDesktopFile(const std::string &path) {
  GDesktopAppInfo *info = g_desktop_app_info_new_from_filename(path.c_str());
  if (!info)
    return nullptr;
  IconSource source = SourceOf(g_app_info_get_icon(G_APP_INFO(info)));
  g_object_unref(info);
  return IconFromSource(source);
}

using FileKey = std::pair<dev_t, ino_t>;

// The program an Exec line starts and whether it starts it with arguments
// of its own (field codes such as %f do not count). A leading "env" with
// its settings is skipped: it only prepares the environment of the program
// that follows.
bool ExecProgram(const char *exec, std::string &program, bool &extraArgs) {
  gchar **argv = nullptr;
  if (!exec || !g_shell_parse_argv(exec, nullptr, &argv, nullptr))
    return false;
  int i = 0;
  const char *slash = std::strrchr(argv[0], '/');
  if (std::strcmp(slash ? slash + 1 : argv[0], "env") == 0) {
    for (i = 1; argv[i]; ++i)
      if (argv[i][0] != '-' && !std::strchr(argv[i], '='))
        break;
  }
  bool found = argv[i] != nullptr;
  if (found) {
    program = argv[i];
    extraArgs = false;
    for (int j = i + 1; argv[j]; ++j)
      if (!(argv[j][0] == '%' && argv[j][1] && !argv[j][2]))
        extraArgs = true;
  }
  g_strfreev(argv);
  return found;
}

// Every executable that an installed application entry starts, with the icon
// of the entry that stands for it best: one with an icon before one without,
// one that starts just the program before one that passes it arguments of
// its own (a script run by an interpreter), then the desktop's own order of
// the entries.
std::map<FileKey, IconSource> BuildIndex() {
  ++indexBuilds;
  struct Best {
    IconSource icon;
    int rank;
  };
  std::map<FileKey, Best> best;
  GList *all = g_app_info_get_all();
  for (GList *item = all; item; item = item->next) {
    if (!G_IS_DESKTOP_APP_INFO(item->data))
      continue;
    auto *info = G_DESKTOP_APP_INFO(item->data);
    gchar *exec = g_desktop_app_info_get_string(info, "Exec");
    std::string program;
    bool extraArgs = false;
    bool parsed = ExecProgram(exec, program, extraArgs);
    g_free(exec);
    if (!parsed)
      continue;
    gchar *resolved = g_find_program_in_path(program.c_str());
    if (!resolved)
      continue;
    struct stat st;
    bool present = stat(resolved, &st) == 0;
    g_free(resolved);
    if (!present)
      continue;
    IconSource icon = SourceOf(g_app_info_get_icon(G_APP_INFO(info)));
    const int rank = (icon.empty() ? 2 : 0) + (extraArgs ? 1 : 0);
    auto [it, added] =
        best.try_emplace(FileKey{st.st_dev, st.st_ino}, Best{icon, rank});
    if (!added && rank < it->second.rank)
      it->second = Best{std::move(icon), rank};
  }
  g_list_free_full(all, g_object_unref);

  std::map<FileKey, IconSource> index;
  for (auto &[key, entry] : best)
    index.emplace(key, std::move(entry.icon));
  return index;
}

// Indexed once per process, at the first lookup that needs it: a list of
// programs asks for many icons, and reading every desktop entry for each
// would be slow. Entries installed later are not seen.
const std::map<FileKey, IconSource> &ExecutableIndex() {
  static const std::map<FileKey, IconSource> index = BuildIndex();
  return index;
}

bool HasSuffix(const std::string &path, const char *suffix) {
  const std::size_t n = std::strlen(suffix);
  return path.size() > n &&
         strcasecmp(path.c_str() + path.size() - n, suffix) == 0;
}

} // namespace

int ExtractIconIndexBuilds() { return indexBuilds.load(); }

HICON ExtractIcon(HINSTANCE, LPCSTR lpszExeFileName, UINT nIconIndex) {
  // The file is found the way Exist finds it, so that a bare program name
  // found along $PATH shows that program's icon. A name that finds no
  // readable file (a folder, for one) is no Windows program.
  OFSTRUCT of;
  if (OpenFile(lpszExeFileName, &of, OF_EXIST) < 0)
    return kNotWindowsFile;
  const std::string path = of.szPathName;

  // Each of these files holds one icon; there is none at a later index.
  if (HasSuffix(path, ".desktop"))
    return nIconIndex == 0 ? IconOfDesktopFile(path) : nullptr;
  if (HasSuffix(path, ".ico"))
    return nIconIndex == 0 ? IconFromImage(ReadImage(path, "ico")) : nullptr;

  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !(st.st_mode & 0111))
    return kNotWindowsFile;
  const auto &index = ExecutableIndex();
  auto found = index.find(FileKey{st.st_dev, st.st_ino});
  if (found == index.end())
    return kNotWindowsFile;
  return nIconIndex == 0 ? IconFromSource(found->second) : nullptr;
}
