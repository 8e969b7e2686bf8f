// The main of a benchmark that paints with Qt: the application lives in main
// and outlives every benchmark, so nothing Qt owns is torn down after Qt's own
// globals are gone (a function-static application crashes on exit).
#pragma once

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <functional>

template <class TApplication> int RunQtBenchmarks(int argc, char **argv, const std::function<void()> &fnBeforeQuit = {})
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication clApp(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  if (fnBeforeQuit)
    fnBeforeQuit();
  benchmark::Shutdown();
  return 0;
}
