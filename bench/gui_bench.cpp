// The program's own timings on the real database (offscreen):
//   BM_StartupToFirstChapter  opening the database, building the main window and its
//                             first refresh, up to Бытие 1 shown in the text view;
//   BM_EnterToShownText/N     Enter in the query field for query N of queries.txt, up
//                             to the refreshed text view with the found words marked.
// At the end a table gives the median and the 99th percentile of the start-up and of
// each query class.
// ZELMAR_DATA names the database (default build/testdata/db from the build folder).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/search/book_groups.h"
#include "ui/main/zelmar_dialog.h"
#include "ui/shell/codepage.h"
#include "ui/shell/frame_window.h"
#include "ui/shell/idle_loop.h"
#include "ui/shell/zelmar_app.h"
#include "ui/textview/hilited_edit.h"

namespace {

QString DataDirectory() {
  const QString data = qEnvironmentVariable("ZELMAR_DATA");
  return data.isEmpty() ? QStringLiteral(ZELMAR_BENCH_DATA) : data;
}

struct BenchQuery {
  std::string label;
  std::string cls;
  QString books;  // "-" for all
  QString text;
};

// Milliseconds of every run, by query class (and "start-up"), for the summary.
std::map<std::string, std::vector<double>>& Samples() {
  static std::map<std::string, std::vector<double>> samples;
  return samples;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::vector<BenchQuery> ReadQueries() {
  std::vector<BenchQuery> queries;
  QFile file(QStringLiteral(ZELMAR_BENCH_QUERIES));
  if (!file.open(QIODevice::ReadOnly)) return queries;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList parts = line.split(QLatin1Char('\t'));
    if (parts.size() != 3) continue;
    queries.push_back({(parts[0] + QLatin1Char(':') + parts[2]).toStdString(), parts[0].toStdString(), parts[1],
                       parts[2]});
  }
  return queries;
}

void RunIdle(zelmar::ZelmarFrameWindow* frame) {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    frame->idle().RunUntilIdle();
  }
}

void BM_StartupToFirstChapter(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    zelmar::ZelmarApp app(DataDirectory());
    if (app.databaseError() != nullptr) {
      state.SkipWithError(app.databaseError());
      return;
    }
    zelmar::ZelmarFrameWindow* frame = app.CreateMainWindow(true);
    RunIdle(frame);
    benchmark::DoNotOptimize(app.mainDialog()->textView()->document()->characterCount());
    Samples()["start-up"].push_back(MillisecondsSince(start));
  }
}
BENCHMARK(BM_StartupToFirstChapter)->Unit(benchmark::kMillisecond);

std::unique_ptr<zelmar::ZelmarApp> program;

void BM_EnterToShownText(benchmark::State& state, BenchQuery query) {
  // Made on first use, after the start-up runs: the database is the process's own,
  // and each start-up closes it at its end.
  if (!program) {
    program = std::make_unique<zelmar::ZelmarApp>(DataDirectory());
    if (program->databaseError() != nullptr) {
      state.SkipWithError(program->databaseError());
      return;
    }
    program->CreateMainWindow(true);
    RunIdle(program->mainWindow());
  }
  zelmar::ZelmarDialog* dialog = program->mainDialog();
  zelmar::ZelmarFrameWindow* frame = program->mainWindow();
  zelmar::BookSet books = zelmar::AllBooks();
  if (query.books != QStringLiteral("-")) {
    if (!zelmar::ParseBookList(query.books.toStdString(), &books, "the book list").ok()) {
      state.SkipWithError("unknown books");
      return;
    }
  }
  dialog->bookSet() = books;
  dialog->SetRefresh(zelmar::kBookSetChanged);
  RunIdle(frame);
  int found = 0;
  std::vector<double>& samples = Samples()[query.cls];
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    dialog->queryEdit()->setText(query.text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog->queryEdit(), &enter);
    RunIdle(frame);
    found = dialog->foundList().Count();
    samples.push_back(MillisecondsSince(start));
  }
  state.counters["verses"] = found;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("ZELMAR_INSTANCE_KEY", "gui_bench");
  QApplication application(argc, argv);
  // A query that fails shows a message; answer it so that the run goes on.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      if (qEnvironmentVariableIsSet("ZELMAR_BENCH_VERBOSE")) {
        if (auto* label = modal->findChild<QLabel*>(QStringLiteral("1001"))) qWarning("%s", qPrintable(label->text()));
      }
      modal->close();
    }
  });
  closer.start(20);

  for (const BenchQuery& query : ReadQueries()) {
    benchmark::RegisterBenchmark(("BM_EnterToShownText/" + query.label).c_str(), BM_EnterToShownText, query)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  program.reset();

  // Start-up to the first chapter, and Enter to the shown chapter by query class.
  std::printf("\n%-12s %8s %12s %12s\n", "class", "samples", "median ms", "p99 ms");
  std::vector<double> all;
  for (const auto& [cls, samples] : Samples()) {
    std::printf("%-12s %8zu %12.2f %12.2f\n", cls.c_str(), samples.size(), Percentile(samples, 0.5),
                Percentile(samples, 0.99));
    if (cls != "start-up") all.insert(all.end(), samples.begin(), samples.end());
  }
  std::printf("%-12s %8zu %12.2f %12.2f\n", "all queries", all.size(), Percentile(all, 0.5), Percentile(all, 0.99));
  return 0;
}
