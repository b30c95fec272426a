// System metrics: the screen's size from Qt, the frame sizes from the style.
#include "metrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>

int GetSystemMetrics(int index) {
  QScreen *screen = QGuiApplication::primaryScreen();
  QStyle *style = QApplication::style();
  switch (index) {
  case SM_CXSCREEN:
    return screen ? screen->geometry().width() : 0;
  case SM_CYSCREEN:
    return screen ? screen->geometry().height() : 0;
  case SM_CYCAPTION:
    return style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 0;
  case SM_CXBORDER:
  case SM_CYBORDER:
    return 1;
  case SM_CXICON:
  case SM_CYICON:
    return 32;
  case SM_CYMENU: {
    // A menu bar is one line of the menu font with its margins.
    int margin = style ? style->pixelMetric(QStyle::PM_MenuBarVMargin) +
                             style->pixelMetric(QStyle::PM_MenuBarPanelWidth)
                       : 0;
    return QFontMetrics(QApplication::font()).height() + 2 * margin + 4;
  }
  default:
    return 0;
  }
}
