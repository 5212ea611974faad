// SPDX-License-Identifier: GPL-3.0-or-later
// The PLU grid at its largest (65535 PLUs from SQLite table PLU), on the offscreen platform:
// opening the grid (load the rows, build model and view, show the window, first paint),
// then scrolling from the first to the last row, page by page with every page painted and
// in one jump. Baselines of the same run: loading the rows alone, and painting one page
// without scrolling. Goals: opening under a second; a page well under a frame (16 ms).
#include "core/plu/PluColumns.h"
#include "core/plu/PluSamples.h"
#include "core/plu/PluStore.h"
#include "core/storage/Database.h"
#include "core/storage/Schema.h"
#include "gui/plu/PluGridView.h"
#include "gui/plu/PluTableModel.h"

#include <QApplication>
#include <QMainWindow>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Count = 65535;

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

/// Table PLU of a fresh SQLite database holding the sample PLUs 1 to Count for scale 1.
QString database()
{
    static const QString name = [] {
        const QString connection = u"bench.gui"_s;
        const auto location = app::DatabaseLocation::fromDatafile(u"bench.db"_s, home().path());
        codec::Result<void> ready = app::Database::open(connection, location);
        if (ready)
            ready = app::Schema::migrate(app::Database::connection(connection), app::Schema::Kind::Main);
        if (!ready)
            qFatal("database: %s", qUtf8Printable(ready.error()));
        auto table = std::make_unique<plu::PluTable>();
        plu::rebuildSamplePlus(*table, plu::MaxSampleCount);
        for (int k = plu::MaxSampleCount + 1; k <= Count; ++k)
            (*table)[k] = plu::samplePlu(k);
        plu::PluStore store(connection);
        if (!store.save(1, table->plus(Count)))
            qFatal("save: %s", qUtf8Printable(store.errorString()));
        return connection;
    }();
    return name;
}

/// RefreshActExecute's work without a window: the rows of scale 1 into a PluTable.
void loadRows(plu::PluTable& table)
{
    plu::PluStore store(database());
    const auto rows = store.load(1);
    if (!rows || rows->size() != Count)
        qFatal("load: %s", qUtf8Printable(store.errorString()));
    table.clearAll();
    table.assign(*rows);
}

/// The main window's grid as it opens: the list loaded, the model and view built, the
/// window shown and painted once.
struct OpenGrid
{
    OpenGrid()
    {
        loadRows(*table);
        model = std::make_unique<PluTableModel>(*table);
        model->setColumns(plu::defaultPluColumns());
        model->setCellFormat({true});
        model->setPluNum(Count);
        view = new PluGridView(*model, &window);
        window.setCentralWidget(view);
        window.resize(1024, 768);
        window.show();
        QCoreApplication::processEvents();
        view->viewport()->repaint();
    }

    std::unique_ptr<plu::PluTable> table = std::make_unique<plu::PluTable>();
    std::unique_ptr<PluTableModel> model;
    QMainWindow window;
    PluGridView* view = nullptr;
};

void BM_LoadRowsOnly(benchmark::State& state)
{
    auto table = std::make_unique<plu::PluTable>();
    for (auto _ : state) {
        loadRows(*table);
        benchmark::DoNotOptimize(table.get());
    }
}

void BM_OpenGrid(benchmark::State& state)
{
    for (auto _ : state) {
        auto grid = std::make_unique<OpenGrid>();
        benchmark::DoNotOptimize(grid->view);
        state.PauseTiming(); // closing the window is not part of opening it
        grid.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

/// The baseline of scrolling: one page painted where it stands.
void BM_PaintOnePage(benchmark::State& state)
{
    OpenGrid grid;
    for (auto _ : state)
        grid.view->viewport()->repaint();
}

/// From the first row to the last, a page at a time, every page painted.
void BM_ScrollPageByPage(benchmark::State& state)
{
    OpenGrid grid;
    QScrollBar* bar = grid.view->verticalScrollBar();
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        bar->setValue(0);
        while (bar->value() < bar->maximum()) {
            bar->setValue(bar->value() + qMax(1, bar->pageStep()));
            grid.view->viewport()->repaint();
            ++pages;
        }
        if (bar->value() != bar->maximum() || grid.view->rowAt(0) < Count - 100)
            state.SkipWithError("the last row was not reached");
    }
    state.counters["pages"] = pages;
    state.counters["s_per_page"] =
        benchmark::Counter(double(pages) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// From the first row to the last in one jump (End of the scroll bar).
void BM_ScrollToLastRow(benchmark::State& state)
{
    OpenGrid grid;
    QScrollBar* bar = grid.view->verticalScrollBar();
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(0);
        grid.view->viewport()->repaint();
        state.ResumeTiming();
        grid.view->scrollToBottom();
        grid.view->viewport()->repaint();
    }
}

} // namespace

BENCHMARK(BM_LoadRowsOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenGrid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PaintOnePage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollPageByPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ScrollToLastRow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    // The grid is measured without a screen, as the tests run it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    database(); // made once, outside every measurement
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
