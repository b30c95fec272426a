// The program chooser: the time from ChooseProgram's call to its list of
// the machine's installed applications drawn (the icons of the entries in
// view read), and the cost of finding the desktop's programs for a document.
//
// By default the chooser lists the applications installed on this machine.
// With CHOOSER_BENCH_APPS=N it lists N made-up applications instead (each
// with a picture file for its icon, five of them registered for text), to
// show how the time grows with a large desktop.
//
// The first benchmark runs once and comes first: it pays for GIO reading
// every desktop entry, as the first chooser of a session does. The others
// are warm, as every later chooser is.
#include "appinfo.h"
#include "progdlg.h"

#include "widgetbench.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Fixture {
  fs::path folder;
  std::string textDocument;    // typed by its extension
  std::string unnamedDocument; // no extension: typed by its content

  Fixture() {
    std::string pattern =
        (fs::temp_directory_path() / "pelmor-chooser-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    textDocument = (folder / "notes.txt").string();
    std::ofstream(textDocument) << "Dear Bob,\n";
    unnamedDocument = (folder / "statement").string();
    std::ofstream(unnamedDocument) << "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    if (const char *count = std::getenv("CHOOSER_BENCH_APPS"))
      MakeDesktop(std::atoi(count));
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // A desktop of count applications and nothing else; the system's MIME
  // database still types the documents.
  void MakeDesktop(int count) {
    const fs::path apps = folder / "data/applications";
    fs::create_directories(apps);
    fs::create_directories(folder / "dirs");
    std::error_code ec;
    fs::create_directory_symlink("/usr/share/mime", folder / "dirs/mime", ec);
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    const std::string icon = (folder / "icon.png").string();
    picture.save(QString::fromStdString(icon), "PNG");
    std::string textIds;
    for (int i = 0; i < count; i++) {
      char id[32];
      std::snprintf(id, sizeof id, "program%03d.desktop", i);
      std::ofstream entry(apps / id);
      entry << "[Desktop Entry]\nType=Application\nName=Program " << i
            << "\nExec=true %f\nIcon=" << icon << "\n";
      if (i % (count / 5 + 1) == 0) {
        entry << "MimeType=text/plain;\n";
        textIds += std::string(id) + ";";
      }
    }
    std::ofstream(apps / "mimeinfo.cache")
        << "[MIME Cache]\ntext/plain=" << textIds << "\n";
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (folder / "dirs").c_str(), 1);
  }

  // Opens the chooser for the text document, waits until its list is
  // drawn, and closes it with Escape's result; returns the entries listed.
  int OpenAndShow() {
    int listed = -1;
    QTimer::singleShot(0, [&] {
      auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      if (!dlg)
        return;
      if (auto *list = dlg->findChild<QListWidget *>("programs")) {
        listed = list->count();
        // Drawing the list reads the icons of the entries in view.
        benchmark::DoNotOptimize(list->viewport()->grab());
      }
      dlg->reject();
    });
    char file[MAX_PATH_BUF] = "";
    CHOOSEPROGRAM cp{};
    cp.lpstrDocument = textDocument.c_str();
    cp.lpstrFilter = "Programs\0*.exe;*.com;*.bat;*.pif\0All Files\0*.*\0";
    cp.lpstrFile = file;
    cp.nMaxFile = sizeof file;
    ChooseProgram(&cp);
    return listed;
  }
};

Fixture *g_fixture;

void Open(benchmark::State &state) {
  int listed = 0;
  for (auto _ : state)
    listed = g_fixture->OpenAndShow();
  state.counters["applications"] = listed;
}

// The first chooser of a session: GIO reads every desktop entry.
void BM_ChooserFirstOpen(benchmark::State &state) { Open(state); }
BENCHMARK(BM_ChooserFirstOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every later chooser: GIO has the entries; the list and its icons are made
// anew.
void BM_ChooserOpen(benchmark::State &state) { Open(state); }
BENCHMARK(BM_ChooserOpen)->Unit(benchmark::kMillisecond);

// The desktop's programs for a document, typed by its name and content.
void BM_DocumentPrograms(benchmark::State &state) {
  const std::string &document =
      state.range(0) ? g_fixture->unnamedDocument : g_fixture->textDocument;
  std::size_t found = 0;
  for (auto _ : state)
    found = GetDocumentPrograms(document.c_str()).size();
  state.counters["programs"] = static_cast<double>(found);
  state.SetLabel(state.range(0) ? "no extension" : ".txt");
}
BENCHMARK(BM_DocumentPrograms)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The offscreen platform warns on every dialog it shows; hundreds of those
// lines would bury the figures.
void QuietOffscreen(QtMsgType type, const QMessageLogContext &,
                    const QString &message) {
  if (!message.contains(QLatin1String("propagateSizeHints")))
    std::fprintf(stderr, "%s%s\n",
                 type == QtDebugMsg ? "" : "qt: ", qPrintable(message));
}

} // namespace

int main(int argc, char **argv) {
  qInstallMessageHandler(QuietOffscreen);
  return RunWidgetBenchmarks(argc, argv, [] {
    auto fixture = std::make_unique<Fixture>();
    g_fixture = fixture.get();
    return fixture;
  });
}
