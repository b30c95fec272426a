// The baseline for the start-up benchmark: the least a Qt Widgets program
// does before its first window appears.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Minimal");
  window.show();
  return app.exec();
}
