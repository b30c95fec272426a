// main(): starts Qt and hands the program its WinMain arguments. There is
// one instance per process, so hPrevInstance is always null.
#include "entry.h"
#include "process.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <system_error>
#include <thread>

namespace {

// Qt ends the process when it cannot reach a display; say so in one line
// and fail instead of aborting.
void QtMessages(QtMsgType type, const QMessageLogContext &,
                const QString &msg) {
  if (type == QtFatalMsg) {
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

// Runs beside QApplication's constructor, which sets the global locale:
// the thread reads in a locale of its own. Fontconfig reads its numbers
// correctly in any locale.
void LoadFontConfiguration() {
  locale_t own = newlocale(LC_ALL_MASK, "C", nullptr);
  if (own)
    uselocale(own);
  FcInit();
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
  // Qt reads the font configuration, dozens of XML files, when the window
  // first measures text. Reading it on a second thread while Qt connects to
  // the display takes that off the way to the first window.
  std::thread fontConfig;
  try {
    fontConfig = std::thread(LoadFontConfiguration);
  } catch (const std::system_error &) {
    // Qt reads it itself then.
  }
  // The command line is one document: Qt takes none of it as its options.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  if (fontConfig.joinable())
    fontConfig.join();
  // Numbers in profile files are written in the C notation whatever the
  // user's language.
  std::setlocale(LC_NUMERIC, "C");

  std::string cmdLine;
  for (int i = 1; i < argc; i++) {
    if (i > 1)
      cmdLine += ' ';
    cmdLine += argv[i];
  }
  static int instance;
  return WinMain(reinterpret_cast<HINSTANCE>(&instance), nullptr,
                 cmdLine.data(), SW_SHOWNORMAL);
}
