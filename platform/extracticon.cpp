// Icons of other programs. A program that starts in a terminal is a console
// program, shown with the console-program icon. Otherwise a desktop entry
// stands for a Windows program, and so does an executable started by a
// desktop entry; another program with windows of its own has no icon.
#include "icons.h"

// GIO comes before Qt: its D-Bus headers use "signals" as a member name,
// which Qt's keyword macro would rewrite.
#include "gioload.h"

#include "entryindex.h"
#include "extracticon_internal.h"
#include "iconobj.h"
#include "pathsearch.h"
#include "terminal.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <cstring>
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
  IconSource source = IconSourceOf(g_app_info_get_icon(G_APP_INFO(info)));
  g_object_unref(info);
  return IconFromSource(source);
}

bool HasSuffix(const std::string &path, const char *suffix) {
  const std::size_t n = std::strlen(suffix);
  return path.size() > n &&
         strcasecmp(path.c_str() + path.size() - n, suffix) == 0;
}

} // namespace

int ExtractIconIndexBuilds() { return InstalledProgramIndexBuilds(); }

HICON ExtractDesktopEntryIcon(LPCSTR lpszEntryPath) {
  return lpszEntryPath ? IconOfDesktopFile(lpszEntryPath) : nullptr;
}

HICON ExtractIcon(HINSTANCE, LPCSTR lpszExeFileName, UINT nIconIndex) {
  // The file is the one a start of this text would use, found as a start
  // finds it, so that the list shows what OK will do. A name that finds no
  // file (a folder, for one) is no Windows program.
  ProgramText program;
  std::string reason;
  struct stat st;
  if (!lpszExeFileName ||
      ParseProgramText(lpszExeFileName, &program, &reason) != 0 ||
      stat(program.file.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return kNotWindowsFile;
  const std::string &path = program.file;

  // Each of these files holds one icon; there is none at a later index.
  if (HasSuffix(path, ".ico"))
    return nIconIndex == 0 ? IconFromImage(ReadImage(path, "ico")) : nullptr;
  // A program that starts in a terminal is a console program, whatever
  // icon its entry names.
  if (StartsInTerminal(program))
    return kNotWindowsFile;
  if (program.desktopEntry)
    return nIconIndex == 0 ? IconOfDesktopFile(path) : nullptr;

  // A file that cannot start is no program at all.
  if (!(st.st_mode & 0111))
    return kNotWindowsFile;
  if (const InstalledProgram *installed = FindInstalledProgram(path))
    return nIconIndex == 0 ? IconFromSource(installed->icon) : nullptr;
  // A program with windows of its own that no entry starts: no icon, so the
  // caller shows a plain window.
  return nullptr;
}
