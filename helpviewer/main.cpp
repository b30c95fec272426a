// pelmor-help: the viewer behind Pelmor's Help command.
//
//   pelmor-help [FILE [ANCHOR]]
//
// Shows the HTML help FILE (Pelmor's installed help file when none is
// named) at its top, its index, or at ANCHOR. The viewer runs apart from
// Pelmor and stays open after Pelmor ends. A help file that cannot be read
// is reported here, in the viewer's own window and with one line on
// standard error, because Pelmor itself never learns of it.
//
// SIGUSR1 raises the window: Pelmor sends it when Help is asked for again
// while this viewer runs. The text follows the palette: colours the help
// file sets for its text are dropped, so it reads on dark themes too.

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QPixmap>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef PELMOR_HELP_FILE
#define PELMOR_HELP_FILE "/usr/share/pelmor/pelmor.html"
#endif

namespace {

const char kWindowTitle[] = "Pelmor Help";

// QTextDocument keeps the names of <a name=...> in the character formats of
// the text they mark, so finding one means walking the fragments.
bool HasAnchor(const QTextDocument *doc, const QString &name) {
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().anchorNames().contains(name))
        return true;
  return false;
}

// Why FILE cannot be shown, or an empty text when it can.
QString UnreadableReason(const QString &path) {
  const QFileInfo info(path);
  if (!info.exists())
    return QStringLiteral("No such file or directory");
  if (info.isDir())
    return QStringLiteral("Is a directory");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return file.errorString();
  return QString();
}

// The raise requests: the signal handler writes a byte that the event loop
// reads, since a handler may do nothing more.
int raisePipe[2] = {-1, -1};

void OnRaiseSignal(int) {
  const int saved = errno;
  [[maybe_unused]] ssize_t n = write(raisePipe[1], "r", 1);
  errno = saved;
}

void CatchRaiseRequests() {
  if (pipe2(raisePipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  struct sigaction action {};
  action.sa_handler = OnRaiseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
}

// Drops the colours the document sets for its text and backgrounds, so that
// everything but links is drawn in the palette's colours. Links keep the
// palette's link colour, which the browser gives them.
void FollowPalette(QTextDocument *doc) {
  std::vector<std::pair<int, int>> colouredText;
  std::vector<int> colouredBlocks;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().hasProperty(QTextFormat::BackgroundBrush))
      colouredBlocks.push_back(block.position());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (format.isAnchor() && !format.anchorHref().isEmpty())
        continue;
      if (format.hasProperty(QTextFormat::ForegroundBrush) ||
          format.hasProperty(QTextFormat::BackgroundBrush))
        colouredText.emplace_back(fragment.position(), fragment.length());
    }
  }
  QTextCursor cursor(doc);
  for (int at : colouredBlocks) {
    cursor.setPosition(at);
    QTextBlockFormat format = cursor.blockFormat();
    format.clearBackground();
    cursor.setBlockFormat(format);
  }
  for (const auto &[at, length] : colouredText) {
    cursor.setPosition(at);
    cursor.setPosition(at + length, QTextCursor::KeepAnchor);
    QTextCharFormat format = cursor.charFormat();
    format.clearForeground();
    format.clearBackground();
    cursor.setCharFormat(format);
  }
  // Table cells and frames carry backgrounds of their own.
  std::vector<QTextFrame *> frames{doc->rootFrame()};
  while (!frames.empty()) {
    QTextFrame *frame = frames.back();
    frames.pop_back();
    for (QTextFrame *child : frame->childFrames())
      frames.push_back(child);
    QTextFrameFormat frameFormat = frame->frameFormat();
    if (frameFormat.hasProperty(QTextFormat::BackgroundBrush)) {
      frameFormat.clearBackground();
      frame->setFrameFormat(frameFormat);
    }
    auto *table = qobject_cast<QTextTable *>(frame);
    if (!table)
      continue;
    for (int row = 0; row < table->rows(); ++row)
      for (int column = 0; column < table->columns(); ++column) {
        QTextTableCell cell = table->cellAt(row, column);
        QTextCharFormat format = cell.format();
        if (!format.hasProperty(QTextFormat::BackgroundBrush))
          continue;
        format.clearBackground();
        cell.setFormat(format);
      }
  }
}

// The document's own colours, for --check: none once the text follows the
// palette.
QStringList OwnColours(const QTextDocument *doc) {
  QStringList colours;
  auto note = [&](const QTextFormat &format) {
    for (int property :
         {QTextFormat::ForegroundBrush, QTextFormat::BackgroundBrush})
      if (format.hasProperty(property)) {
        const QString name = format.brushProperty(property).color().name();
        if (!colours.contains(name))
          colours << name;
      }
  };
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    note(block.blockFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!(format.isAnchor() && !format.anchorHref().isEmpty()))
        note(format);
    }
  }
  return colours;
}

class HelpWindow : public QMainWindow {
public:
  HelpWindow() {
    setWindowTitle(QString::fromLatin1(kWindowTitle));
    setWindowIcon(QIcon::fromTheme(
        QStringLiteral("pelmor"),
        QIcon(QPixmap(QStringLiteral(":/pelmor/icons/PELMOR")))));

    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);
    setCentralWidget(browser_);

    QToolBar *bar = addToolBar(QStringLiteral("Navigation"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    back_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack),
                           QStringLiteral("&Back"));
    back_->setShortcut(QKeySequence::Back);
    back_->setEnabled(false);
    connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_,
            &QAction::setEnabled);

    home_ = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon),
                           QStringLiteral("&Home"));
    home_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    home_->setEnabled(false);
    connect(home_, &QAction::triggered, this, &HelpWindow::GoHome);

    QAction *close =
        bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton),
                       QStringLiteral("&Close"));
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence::Close});
    connect(close, &QAction::triggered, this, &QWidget::close);

    // Every page the browser shows follows the palette.
    connect(browser_, &QTextBrowser::sourceChanged, this,
            [this] { FollowPalette(browser_->document()); });

    if (raisePipe[0] >= 0) {
      auto *raise =
          new QSocketNotifier(raisePipe[0], QSocketNotifier::Read, this);
      connect(raise, &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        while (read(raisePipe[0], bytes, sizeof bytes) > 0) {
        }
        Raise();
      });
    }

    resize(640, 600);
  }

  void Raise() {
    if (isMinimized())
      showNormal();
    show();
    raise();
    activateWindow();
  }

  // Shows FILE at ANCHOR (or at its top). Returns false, after showing the
  // reason in the window and on standard error, when FILE cannot be read.
  bool Open(const QString &path, const QString &anchor) {
    const QString reason = UnreadableReason(path);
    if (!reason.isEmpty()) {
      ShowUnreadable(path, reason);
      return false;
    }
    index_ = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    home_->setEnabled(true);
    browser_->setSource(index_);
    if (!anchor.isEmpty() && HasAnchor(browser_->document(), anchor)) {
      QUrl at = index_;
      at.setFragment(anchor);
      browser_->setSource(at);
      browser_->clearHistory();
    }
    return true;
  }

  // The colours the shown text keeps of its own.
  QStringList OwnColours() const { return ::OwnColours(browser_->document()); }

  // One line naming what the window shows, for scripts and tests.
  QString Describe(const QString &anchor) const {
    QString shown =
        browser_->document()->metaInformation(QTextDocument::DocumentTitle);
    if (!missing_.isEmpty())
      return shown + QStringLiteral(": ") + missing_;
    if (anchor.isEmpty())
      return shown + QStringLiteral(" at the top");
    if (browser_->source().fragment() == anchor)
      return shown + QStringLiteral(" #") + anchor;
    return shown + QStringLiteral(" at the top, no anchor #") + anchor;
  }

protected:
  void changeEvent(QEvent *event) override {
    QMainWindow::changeEvent(event);
    // A new palette (the desktop's theme changed): the page is read again
    // and follows it.
    if (event->type() == QEvent::PaletteChange && !browser_->source().isEmpty())
      browser_->reload();
  }

private:
  void GoHome() {
    if (index_.isEmpty())
      return;
    browser_->setSource(index_);
    browser_->verticalScrollBar()->setValue(0);
  }

  void ShowUnreadable(const QString &path, const QString &reason) {
    missing_ = path;
    resize(520, 280);
    std::fprintf(stderr, "pelmor-help: cannot open help file %s: %s\n",
                 QFile::encodeName(path).constData(),
                 reason.toLocal8Bit().constData());
    browser_->setHtml(
        QStringLiteral("<html><head><title>Help file not found</title></head>"
                       "<body><h2>The help file could not be found</h2>"
                       "<p>Pelmor's help should be in the file</p>"
                       "<p><code>%1</code></p>"
                       "<p>but it cannot be read: %2.</p>"
                       "<p>Reinstalling Pelmor puts the help file back in "
                       "its place.</p></body></html>")
            .arg(path.toHtmlEscaped(), reason.toHtmlEscaped()));
  }

  QTextBrowser *browser_ = nullptr;
  QAction *back_ = nullptr;
  QAction *home_ = nullptr;
  QUrl index_;
  QString missing_;
};

} // namespace

int main(int argc, char *argv[]) {
  // First of all, so that a request that comes while Qt starts waits in the
  // pipe instead of ending the viewer.
  CatchRaiseRequests();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("pelmor-help"));
  QApplication::setApplicationDisplayName(QString::fromLatin1(kWindowTitle));
  QApplication::setDesktopFileName(QStringLiteral("pelmor"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Shows Pelmor's help file at its index or at ANCHOR."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("The help file (default: %1).")
                                   .arg(QString::fromUtf8(PELMOR_HELP_FILE)),
                               QStringLiteral("[FILE"));
  parser.addPositionalArgument(QStringLiteral("ANCHOR"),
                               QStringLiteral("A place in the help file."),
                               QStringLiteral("[ANCHOR]]"));
  const QCommandLineOption check(
      QStringLiteral("check"),
      QStringLiteral("Print what the window shows and exit: 0 when it shows "
                     "the help file, 1 when the file cannot be read."));
  const QCommandLineOption grab(
      QStringLiteral("grab"),
      QStringLiteral("Save a picture of the window to PNG and exit."),
      QStringLiteral("PNG"));
  parser.addOption(check);
  parser.addOption(grab);
  parser.process(app);

  const QStringList args = parser.positionalArguments();
  if (args.size() > 2) {
    std::fprintf(stderr, "pelmor-help: too many arguments (see --help)\n");
    return 2;
  }
  const QString path =
      args.isEmpty() ? QString::fromUtf8(PELMOR_HELP_FILE) : args.at(0);
  const QString anchor = args.size() > 1 ? args.at(1) : QString();

  HelpWindow window;
  const bool opened = window.Open(path, anchor);
  window.show();

  if (!parser.isSet(check) && !parser.isSet(grab))
    return app.exec();

  // Test modes: let the window be shown and laid out, then report and quit.
  QTimer::singleShot(0, &window, [&] {
    if (parser.isSet(grab)) {
      const QString png = parser.value(grab);
      if (!window.grab().save(png, "PNG"))
        std::fprintf(stderr, "pelmor-help: cannot write %s\n",
                     QFile::encodeName(png).constData());
    }
    if (parser.isSet(check)) {
      std::printf("shown: %s\n", window.Describe(anchor).toUtf8().constData());
      const QStringList colours = window.OwnColours();
      std::printf("colours: %s\n",
                  colours.isEmpty()
                      ? "the palette's"
                      : colours.join(QStringLiteral(" ")).toUtf8().constData());
    }
    std::fflush(stdout);
    QApplication::exit(opened && window.isVisible() ? 0 : 1);
  });
  return app.exec();
}
