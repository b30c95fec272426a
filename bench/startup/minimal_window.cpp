// The baseline for the start-up benchmark: the least a Qt Widgets program
// does before its first window appears. With --text the window shows one
// line of text, so that the font set-up every window with text pays is in
// the baseline too.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>
#include <memory>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
  std::unique_ptr<QWidget> window(text ? new QLabel("A line of text")
                                       : new QWidget);
  window->setWindowTitle("Minimal");
  window->show();
  return app.exec();
}
