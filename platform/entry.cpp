// main(): starts Qt and hands the program its WinMain arguments. There is
// one instance per process, so hPrevInstance is always null.
#include "entry.h"
#include "appinfo_internal.h"
#include "fileio.h"
#include "process.h"

#include <QApplication>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// Why no X server answers at the display named: a connection of our own to
// where the X libraries would connect, made only after Qt has failed.
std::string UnreachableX(const std::string &display) {
  // [host]:number[.screen]; "unix" or no host is this machine.
  std::size_t colon = display.rfind(':');
  std::string host = colon == std::string::npos ? "" : display.substr(0, colon);
  std::string number =
      colon == std::string::npos ? "" : display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (host.find('/') != std::string::npos)
    host = host.substr(host.find('/') + 1);
  if (number.empty() ||
      number.find_first_not_of("0123456789") != std::string::npos ||
      number.size() > 5)
    return "it is not a valid X display name";
  if (host.empty() || host == "unix") {
    std::string path = "/tmp/.X11-unix/X" + number;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return std::strerror(errno);
    // The X libraries try the abstract name first, then the file.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, path.c_str(), path.size());
    socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                           path.size());
    int rc = connect(fd, reinterpret_cast<sockaddr *>(&addr), len);
    if (rc != 0) {
      std::memset(addr.sun_path, 0, sizeof addr.sun_path);
      std::memcpy(addr.sun_path, path.c_str(), path.size());
      rc = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    }
    int error = errno;
    close(fd);
    if (rc == 0)
      return "the X server there refused the connection (not authorised: "
             "see XAUTHORITY)";
    if (error == ENOENT)
      return "no X server is running there (" + path + " does not exist)";
    if (error == ECONNREFUSED)
      return "no X server is listening there (" + path + ": " +
             std::strerror(error) + ")";
    return path + ": " + std::strerror(error);
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  std::string port = std::to_string(6000 + std::stoi(number));
  if (int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found))
    return "the host " + host + " is unknown (" + gai_strerror(rc) + ")";
  std::string reason = "no address of " + host + " answers";
  for (addrinfo *a = found; a; a = a->ai_next) {
    int fd =
        socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0)
      continue;
    int rc = connect(fd, a->ai_addr, a->ai_addrlen);
    int error = errno;
    close(fd);
    if (rc == 0) {
      reason = "the X server on " + host +
               " refused the connection (not authorised: see XAUTHORITY)";
      break;
    }
    reason = host + " port " + port + ": " + std::strerror(error);
  }
  freeaddrinfo(found);
  return reason;
}

// What Qt's platform is, as it picks it: QT_QPA_PLATFORM, else Wayland
// where a Wayland display is named, else X.
std::string PlatformName() {
  const char *platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform)
    return std::string(platform).substr(0, std::string(platform).find(':'));
  const char *wayland = std::getenv("WAYLAND_DISPLAY");
  return wayland && *wayland ? "wayland" : "xcb";
}

// Qt ends the process when it cannot reach a display; say which display and
// why in one line and fail instead of aborting. (Qt's own words suggest
// reinstalling, which never helps here.)
void QtMessages(QtMsgType type, const QMessageLogContext &,
                const QString &msg) {
  if (type == QtFatalMsg) {
    std::string platform = PlatformName();
    const char *display = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if (platform == "xcb" && display && *display)
      std::fprintf(stderr,
                   "pelmor: cannot open a window: the X display \"%s\" "
                   "cannot be reached: %s\n",
                   display, UnreachableX(display).c_str());
    else if (platform == "wayland" && wayland && *wayland)
      std::fprintf(stderr,
                   "pelmor: cannot open a window: the Wayland display \"%s\" "
                   "cannot be reached\n",
                   wayland);
    else if (msg.contains(QLatin1String("platform plugin")))
      std::fprintf(stderr,
                   "pelmor: cannot open a window: the window system \"%s\" "
                   "cannot be used\n",
                   platform.c_str());
    else
      std::fprintf(stderr, "pelmor: cannot open a window: %s\n",
                   qPrintable(msg.section('\n', 0, 0)));
    std::_Exit(EXIT_FAILURE);
  }
  if (type == QtCriticalMsg)
    std::fprintf(stderr, "pelmor: %s\n", qPrintable(msg));
}

bool HaveDisplay() {
  const char *platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform)
    return true;
  const char *display = std::getenv("DISPLAY");
  const char *wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

// Reads, beside QApplication's constructor, what the first window needs
// from files: the font configuration, dozens of XML files Qt would read when
// the window first measures text, and GIO with the desktop's program index
// and MIME database, which the document's programs are looked up in.
// QApplication's constructor sets the global locale, so the thread reads in
// a locale of its own. Fontconfig reads its numbers correctly in any locale,
// and GIO takes the user's language from the environment.
void ReadForFirstWindow(const std::string &document) {
  locale_t own = newlocale(LC_ALL_MASK, "C", nullptr);
  if (own)
    uselocale(own);
  FcInit();
  // The document as the window will name it: found as WinMain finds it.
  OFSTRUCT found;
  PrefetchDocumentPrograms(OpenFile(document.c_str(), &found, OF_EXIST) >= 0
                               ? found.szPathName
                               : "");
  if (own) {
    uselocale(LC_GLOBAL_LOCALE);
    freelocale(own);
  }
}

} // namespace

int main(int argc, char **argv) {
  if (!HaveDisplay()) {
    std::fprintf(stderr,
                 "pelmor: cannot open a window: no display (DISPLAY and "
                 "WAYLAND_DISPLAY are not set)\n");
    return EXIT_FAILURE;
  }
  qInstallMessageHandler(QtMessages);
  std::string cmdLine;
  for (int i = 1; i < argc; i++) {
    if (i > 1)
      cmdLine += ' ';
    cmdLine += argv[i];
  }
  std::thread reader;
  try {
    reader = std::thread(ReadForFirstWindow, cmdLine);
  } catch (const std::system_error &) {
    // Each is read when first needed then.
  }
  // The command line is one document: Qt takes none of it as its options.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  if (reader.joinable())
    reader.join();
  // What the reader looked up serves the first window only: the first time
  // the program waits for input, the start is over.
  QTimer::singleShot(0, [] { DropEarlyLookups(); });
  // Numbers in profile files are written in the C notation whatever the
  // user's language.
  std::setlocale(LC_NUMERIC, "C");

  static int instance;
  return WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr,
                 cmdLine.data(), SW_SHOWNORMAL);
}
