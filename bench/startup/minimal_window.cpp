// The baseline for the start-up benchmark: the least a Qt Widgets program
// does before its first window appears. With --text the window shows one
// line of text, so that the font set-up every window with text pays is in
// the baseline too. With --units the window is also laid out in units of the
// font, as Pelmor's is: its size and its line's place come from the font's
// metrics, which must be known before anything is shown.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <cstring>
#include <memory>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  const char *mode = argc > 1 ? argv[1] : "";
  std::unique_ptr<QWidget> window;
  if (std::strcmp(mode, "--units") == 0) {
    window = std::make_unique<QWidget>();
    const QFontMetrics fm(window->font());
    // Pelmor's units: a quarter of the average character width, an eighth
    // of the character height.
    const double wc = fm.averageCharWidth() / 4.0;
    const double hc = fm.height() / 8.0;
    window->resize(static_cast<int>(239 * wc), static_cast<int>(210 * hc));
    auto *label = new QLabel("A line of text", window.get());
    label->setGeometry(static_cast<int>(32 * wc), static_cast<int>(16 * hc),
                       static_cast<int>(196 * wc), static_cast<int>(8 * hc));
  } else if (std::strcmp(mode, "--text") == 0) {
    window = std::make_unique<QLabel>("A line of text");
  } else {
    window = std::make_unique<QWidget>();
  }
  window->setWindowTitle("Minimal");
  window->show();
  return app.exec();
}
