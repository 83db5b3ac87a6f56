#pragma once
// What the benchmarks that drive the program's windows need before they start: an
// application object (the other benchmarks do without one) and the starting data.
#include <QApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include "bench/starting_data.h"

namespace widget_bench {

inline void ensureApplication()
{
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kavro_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// The starting data, or the benchmark skipped with why not.
inline starting_data::Set* startingData(benchmark::State& state)
{
    starting_data::Set& s = starting_data::set();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return nullptr;
    }
    return &s;
}

} // namespace widget_bench
