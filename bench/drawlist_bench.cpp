// Drawing the program list: the first full drawing of 100 entries
// determines each entry's icon once; a redraw determines none again.
#include "pelmor.h"
#include "winclass.h"
#include "wnd.h"

#include "widgetbench.h"
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kEntries = 100;

struct Fixture {
  std::string folder;
  std::string document;
  std::unique_ptr<MainWindow> window;
  QListWidget *list = nullptr;

  Fixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pelmor-draw-XXXXXX")
            .string();
    folder = mkdtemp(pattern.data());
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    std::filesystem::create_directories(folder + "/pelmor");
    // A mix of what lists hold: programs with and without desktop entries,
    // desktop entries, and programs that are gone.
    const char *kinds[] = {"/usr/bin/env", "/usr/bin/sh", "/missing/editor",
                           "/usr/share/applications/vim.desktop"};
    std::ofstream ini(folder + "/pelmor/pelmor.ini");
    ini << "[.txt]\n";
    for (int i = 0; i < kEntries; i++)
      ini << "Prog" << i << "=" << kinds[i % 4]
          << (i % 4 == 2 ? std::to_string(i) : "") << "\n";
    ini.close();
    document = folder + "/doc.txt";
    std::ofstream(document) << "x";

    static int instance;
    Main::hInstance = reinterpret_cast<HINSTANCE>(&instance);
    Main::nCmdShow = SW_SHOWNORMAL;
    LoadLibrary("BWCC.DLL");
    hbrBack = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    MainWindow::Register();
    window = std::make_unique<MainWindow>();
    HWND hList = GetDlgItem(window->GetHandle(), ID_PROGRAM_LIST);
    list = qobject_cast<QListWidget *>(WndFromHandle(hList)->widget.data());
    // Tall enough that one drawing covers every entry.
    list->setFixedHeight(40 * kEntries + 8);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }

  void LoadList() { SetDocument(window->GetHandle(), document.c_str()); }
};

Fixture *g_fixture;

// Loading the list and its first drawing: every icon is determined here.
void BM_LoadAndFirstDraw(benchmark::State &state) {
  for (auto _ : state) {
    g_fixture->LoadList();
    benchmark::DoNotOptimize(g_fixture->list->viewport()->grab());
  }
}
BENCHMARK(BM_LoadAndFirstDraw)->Unit(benchmark::kMillisecond);

// Loading alone, to tell the drawing's share apart.
void BM_LoadOnly(benchmark::State &state) {
  for (auto _ : state)
    g_fixture->LoadList();
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond);

// A redraw of all 100 entries: icons come from the entries' item data.
void BM_Redraw(benchmark::State &state) {
  g_fixture->LoadList();
  g_fixture->list->viewport()->grab();
  for (auto _ : state)
    benchmark::DoNotOptimize(g_fixture->list->viewport()->grab());
}
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return RunWidgetBenchmarks(argc, argv, [] {
    auto fixture = std::make_unique<Fixture>();
    g_fixture = fixture.get();
    return fixture;
  });
}
