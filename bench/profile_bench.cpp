// The profile store on a large association file: 10,000 sections, about
// 1 MB, one of them holding a 100-program list.
//
// Loading a list (reading Prog0, Prog1, ... up to the first missing key) must
// cost at most twice one parse of the file, and rewriting a whole section at
// most twice one single-key write. A read of a file that has not changed
// costs one stat; right after a change, while the file's time stamps could
// still repeat, a read compares the file's bytes instead (BM_LoadListYoung).
#include "pelmor.h"
#include "profile.h"
#include "profile_internal.h"

#include "widgetbench.h"

#include <benchmark/benchmark.h>

#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kSections = 10000;
constexpr int kListLength = 100;
const char kBigSection[] = ".big";

std::string ProgramPath(int i, int variant) {
  static const char *const kPrograms[] = {
      "/usr/lib/libreoffice/program/soffice", "/usr/bin/gnome-text-editor",
      "/opt/google/chrome/google-chrome", "/home/user/.local/bin/viewer"};
  return std::string(kPrograms[(i + variant) % 4]) + "-" + std::to_string(i) +
         (variant ? "-alt" : "");
}

// "Prog0=...\0Prog1=...\0...\0"
std::string KeyList(int variant) {
  std::string list;
  for (int i = 0; i < kListLength; ++i) {
    list += "Prog" + std::to_string(i) + "=" + ProgramPath(i, variant);
    list += '\0';
  }
  list += '\0';
  return list;
}

class Fixture {
public:
  Fixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pelmor-bench-XXXXXX")
            .string();
    folder_ = mkdtemp(pattern.data());
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    std::filesystem::create_directories(folder_ + "/pelmor");
    std::ofstream out(ProfileFilePath("pelmor.ini"), std::ios::binary);
    for (int s = 0; s < kSections; ++s) {
      if (s == kSections / 2) {
        out << "[" << kBigSection << "]\n";
        for (int i = 0; i < kListLength; ++i)
          out << "Prog" << i << "=" << ProgramPath(i, 0) << "\n";
        continue;
      }
      out << "[.e" << s << "]\n";
      out << "Prog0=" << ProgramPath(s, 0) << "\n";
      out << "Prog1=" << ProgramPath(s, 1) << "\n";
    }
    out.close();
    std::fprintf(stderr, "profile of %ju bytes\n",
                 static_cast<std::uintmax_t>(std::filesystem::file_size(
                     ProfileFilePath("pelmor.ini"))));
  }
  ~Fixture() { std::filesystem::remove_all(folder_); }

private:
  std::string folder_;
};

void BM_ParseOnce(benchmark::State &state) {
  char buffer[128];
  for (auto _ : state) {
    ProfileCacheDrop();
    GetPrivateProfileString(kBigSection, "Prog0", "+", buffer, sizeof buffer,
                            "pelmor.ini");
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_ParseOnce)->Unit(benchmark::kMillisecond);

// The load loop of a document selection: Prog0, Prog1, ... up to the first
// missing key. Returns how many entries it read.
int LoadLoop() {
  char buffer[128];
  int loaded = 0;
  for (; loaded <= kListLength; ++loaded) {
    std::string key = "Prog" + std::to_string(loaded);
    GetPrivateProfileString(kBigSection, key.c_str(), "+", buffer,
                            sizeof buffer, "pelmor.ini");
    if (buffer[0] == '+')
      break;
  }
  return loaded;
}

// The load loop from a cold cache.
void BM_LoadList(benchmark::State &state) {
  int loaded = 0;
  for (auto _ : state) {
    ProfileCacheDrop();
    loaded = LoadLoop();
  }
  if (loaded != kListLength)
    state.SkipWithError("list not loaded whole");
}
BENCHMARK(BM_LoadList)->Unit(benchmark::kMillisecond);

// One read of an unchanged file whose cached text is trusted.
void BM_ReadSettled(benchmark::State &state) {
  char buffer[128];
  GetPrivateProfileString(kBigSection, "Prog50", "+", buffer, sizeof buffer,
                          "pelmor.ini");
  for (auto _ : state) {
    GetPrivateProfileString(kBigSection, "Prog50", "+", buffer, sizeof buffer,
                            "pelmor.ini");
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_ReadSettled)->Unit(benchmark::kMicrosecond);

// The load loop right after the file was replaced by the same text (as after
// a write of this process): the file is young, so every read compares bytes.
void BM_LoadListYoung(benchmark::State &state) {
  const std::string path = ProfileFilePath("pelmor.ini");
  const std::string temp = path + ".bench";
  int loaded = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(
        path, temp, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(temp, path);
    state.ResumeTiming();
    loaded = LoadLoop();
  }
  if (loaded != kListLength)
    state.SkipWithError("list not loaded whole");
}
BENCHMARK(BM_LoadListYoung)->Unit(benchmark::kMillisecond);

void BM_WriteKey(benchmark::State &state) {
  int n = 0;
  for (auto _ : state) {
    std::string value = ProgramPath(50, ++n % 2);
    if (!WritePrivateProfileString(kBigSection, "Prog50", value.c_str(),
                                   "pelmor.ini"))
      state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_WriteKey)->Unit(benchmark::kMillisecond);

void BM_WriteSection(benchmark::State &state) {
  const std::string lists[2] = {KeyList(0), KeyList(1)};
  int n = 0;
  for (auto _ : state) {
    if (!WritePrivateProfileSection(kBigSection, lists[++n % 2].c_str(),
                                    "pelmor.ini"))
      state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_WriteSection)->Unit(benchmark::kMillisecond);

// The same through Pelmor's own code: the load loop into a real list box,
// and WriteProfile of the list it loaded.
HWND ListWindow() {
  static HWND hWnd = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "BenchOwner";
    RegisterClass(&wc);
    HWND owner = CreateWindow("BenchOwner", "", WS_OVERLAPPED, 0, 0, 300, 300,
                              nullptr, nullptr, nullptr, nullptr);
    CreateWindow("LISTBOX", "", WS_CHILD | LBS_HASSTRINGS, 0, 0, 200, 200,
                 owner, ControlIdToMenu(ID_PROGRAM_LIST), nullptr, nullptr);
    std::strcpy(szExt, kBigSection);
    return owner;
  }();
  return hWnd;
}

void BM_LoadProgramList(benchmark::State &state) {
  HWND hWnd = ListWindow();
  for (auto _ : state) {
    ProfileCacheDrop();
    SendDlgItemMessage(hWnd, ID_PROGRAM_LIST, LB_RESETCONTENT, 0, 0);
    LoadProgramList(hWnd);
  }
  if (SendDlgItemMessage(hWnd, ID_PROGRAM_LIST, LB_GETCOUNT, 0, 0) !=
      kListLength)
    state.SkipWithError("list not loaded whole");
}
BENCHMARK(BM_LoadProgramList)->Unit(benchmark::kMillisecond);

// One list edit as the window makes it: read the stored list inside the
// write lock, move its last entry to the top, write the section back.
void BM_EditStoredList(benchmark::State &state) {
  HWND hWnd = ListWindow();
  SendDlgItemMessage(hWnd, ID_PROGRAM_LIST, LB_RESETCONTENT, 0, 0);
  LoadProgramList(hWnd);
  std::vector<std::string> list = ReadProgramList();
  for (auto _ : state) {
    LISTEDIT edit;
    edit.kind = LISTEDIT_TO_TOP;
    edit.text = list.back();
    if (!EditStoredList(&edit) || !edit.changed) {
      state.SkipWithError("the edit was not stored");
      break;
    }
    list = edit.result;
  }
}
BENCHMARK(BM_EditStoredList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  return RunWidgetBenchmarks(argc, argv,
                             [] { return std::make_unique<Fixture>(); });
}
