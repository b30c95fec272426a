// The main() of benchmarks whose code needs widgets: a QApplication without
// a display, then whatever setup returns, kept alive while they run.
#pragma once

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

template <typename Setup>
int RunWidgetBenchmarks(int argc, char **argv, Setup setup) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  [[maybe_unused]] auto keep = setup();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
