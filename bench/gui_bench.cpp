// The program's own timings on the real database (offscreen):
//   BM_StartupToFirstChapter  opening the database, building the main window and its
//                             first refresh, up to Бытие 1 shown in the text view;
//   BM_EnterToShownText/N     Enter in the query field for query N of queries.txt, up
//                             to the refreshed text view with the found words marked.
// ZELMAR_DATA names the database (default build/testdata/db from the build folder).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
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
  QString books;  // "-" for all
  QString text;
};

std::vector<BenchQuery> ReadQueries() {
  std::vector<BenchQuery> queries;
  QFile file(QStringLiteral(ZELMAR_BENCH_QUERIES));
  if (!file.open(QIODevice::ReadOnly)) return queries;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList parts = line.split(QLatin1Char('\t'));
    if (parts.size() != 3) continue;
    queries.push_back({(parts[0] + QLatin1Char(':') + parts[2]).toStdString(), parts[1], parts[2]});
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
    zelmar::ZelmarApp app(DataDirectory());
    if (app.databaseError() != nullptr) {
      state.SkipWithError(app.databaseError());
      return;
    }
    zelmar::ZelmarFrameWindow* frame = app.CreateMainWindow(true);
    RunIdle(frame);
    benchmark::DoNotOptimize(app.mainDialog()->textView()->document()->characterCount());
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
    std::string unknown;
    if (!zelmar::ParseBookList1251(zelmar::ToWindows(query.books), &books, &unknown)) {
      state.SkipWithError("unknown books");
      return;
    }
  }
  dialog->bookSet() = books;
  dialog->SetRefresh(zelmar::kBookSetChanged);
  RunIdle(frame);
  int found = 0;
  for (auto _ : state) {
    dialog->queryEdit()->setText(query.text);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog->queryEdit(), &enter);
    RunIdle(frame);
    found = dialog->foundList().Count();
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
  return 0;
}
