// A reader's first minutes with the real program, driven from outside with real
// input events (xdotool) on an X server of the test's own:
//   start; search «свет тьма»; click three found verses in turn, each shown at the
//   top of the text; step two chapters, the text drawn in its colours; type a
//   reference and see that verse; save the found list as a topic; move the window
//   and the splitter; quit (not saving the list again); start again and find the
//   topic, the window, the splitter and the verse as they were.
// What the program shows is read from the state file it writes when ZELMAR_STATE_FILE
// is set, and from the screen's pixels; screenshots of every step are left in the
// output folder.
//
//   reader_scenario ZELMAR DATA_DIRECTORY OUTPUT_FOLDER
//
// Runs under an X server with a window manager (run_reader_scenario.sh starts both);
// exits 0 when every step held, 1 with the failed step and the last state otherwise.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

class Scenario {
 public:
  Scenario(QString program, QString data, QString output)
      : program_(std::move(program)), data_(std::move(data)), output_(std::move(output)) {
    stateFile_ = QDir(output_).filePath(QStringLiteral("state.json"));
  }

  ~Scenario() { Stop(); }

  int Run();

 private:
  // --- the program -------------------------------------------------------------
  void Start() {
    QFile::remove(stateFile_);
    process_ = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELMAR_STATE_FILE"), stateFile_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process_->setProcessEnvironment(environment);
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->start(program_, {data_});
    Check(process_->waitForStarted(10000), "the program starts");
  }

  void Stop() {
    if (process_ == nullptr) return;
    if (process_->state() != QProcess::NotRunning) {
      process_->kill();
      process_->waitForFinished(5000);
    }
    delete process_;
    process_ = nullptr;
  }

  // Waits for the program to end by itself; its exit code.
  int WaitForExit(int ms) {
    Check(process_->waitForFinished(ms), "the program ends");
    const int code = process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1000;
    delete process_;
    process_ = nullptr;
    return code;
  }

  // --- what the program shows -------------------------------------------------------
  bool ReadState() {
    QFile file(stateFile_);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) return false;
    state_ = document.object();
    return true;
  }

  // Polls the state until holds is true or ms have passed; a failure names what.
  // True when holds is seen within ms; no failure otherwise.
  bool Sees(const std::function<bool(const QJsonObject&)>& holds, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
      if (ReadState() && holds(state_)) return true;
      QThread::msleep(30);
    }
    return false;
  }

  // Generous: a loaded machine or a sanitizer build is slow, and a step that holds
  // returns at once.
  void WaitFor(const char* what, const std::function<bool(const QJsonObject&)>& holds, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (true) {
      if (ReadState() && holds(state_)) return;
      if (process_ != nullptr && process_->state() == QProcess::NotRunning) Fail(what, "the program ended");
      if (deadline.hasExpired()) Fail(what, "not seen in time");
      QThread::msleep(50);
    }
  }

  QString Text(const char* key) const { return state_.value(QLatin1String(key)).toString(); }
  QJsonObject Place(const char* name) const {
    return state_.value(QStringLiteral("places")).toObject().value(QLatin1String(name)).toObject();
  }
  QJsonArray Rows() const { return state_.value(QStringLiteral("rows")).toArray(); }
  QString Box(int i) const { return state_.value(QStringLiteral("boxes")).toArray().at(i).toString(); }
  QJsonObject Window() const { return state_.value(QStringLiteral("window")).toObject(); }
  bool HasTopic(const QString& name) const {
    return state_.value(QStringLiteral("topics")).toArray().contains(QJsonValue(name));
  }
  static QRect RectOf(const QJsonObject& o) {
    return QRect(o.value(QStringLiteral("x")).toInt(), o.value(QStringLiteral("y")).toInt(),
                 o.value(QStringLiteral("w")).toInt(), o.value(QStringLiteral("h")).toInt());
  }

  // The verse the text view shows at its top, the current verse, and the verse box
  // all name reference («Быт 1 18»).
  static bool Shows(const QJsonObject& s, const QString& reference) {
    const QString verseNumber = reference.section(QLatin1Char(' '), -1);
    return s.value(QStringLiteral("top")).toString() == reference &&
           s.value(QStringLiteral("current")).toString() == reference &&
           s.value(QStringLiteral("boxes")).toArray().at(2).toString() == verseNumber;
  }

  // --- input -----------------------------------------------------------------------
  void Xdo(const QStringList& arguments) {
    QProcess xdotool;
    // xdotool reads its text in the locale's encoding: a UTF-8 one that exists.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xdotool.setProcessEnvironment(environment);
    xdotool.setProcessChannelMode(QProcess::ForwardedChannels);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    const bool ran = xdotool.waitForFinished(20000) && xdotool.exitStatus() == QProcess::NormalExit &&
                     xdotool.exitCode() == 0;
    Check(ran, qPrintable(QStringLiteral("xdotool ") + arguments.join(QLatin1Char(' '))));
  }
  void Click(const QRect& rect) {
    Check(!rect.isEmpty(), "the place to click is on the screen");
    const QPoint p = rect.center();
    Xdo({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    Xdo({QStringLiteral("click"), QStringLiteral("1")});
    // Away again, so that no tool tip opens over the next place to click.
    Xdo({QStringLiteral("mousemove"), QStringLiteral("1"), QStringLiteral("1")});
  }
  // The text of the query field, or of the open dialog's edit field.
  static QString FieldText(const QJsonObject& s, bool inDialog) {
    return inDialog ? s.value(QStringLiteral("modal")).toObject().value(QStringLiteral("edit")).toString()
                    : s.value(QStringLiteral("query")).toString();
  }

  // Types text into the field with the focus, one character at a time, each seen
  // in the field before the next. A Cyrillic letter is typed through a key that
  // xdotool maps for the moment; a loaded machine can read the key after the map
  // changed back and lose it, so a character that did not arrive is typed again
  // (a wrong one fails). The first character replaces what the field held selected.
  void Type(const QString& text, bool inDialog = false) {
    ReadState();
    const QString before = FieldText(state_, inDialog);
    for (int i = 0; i < text.size(); ++i) {
      const QString want = text.left(i + 1);
      const QString had = i == 0 ? before : text.left(i);
      for (int attempt = 1;; ++attempt) {
        Xdo({QStringLiteral("type"), QString(text[i])});
        if (Sees([&](const QJsonObject& s) { return FieldText(s, inDialog) == want; }, 5000)) break;
        if (FieldText(state_, inDialog) != had) Fail(qPrintable(QStringLiteral("typing «%1»").arg(text)), "a wrong character arrived");
        if (attempt == 3) Fail(qPrintable(QStringLiteral("typing «%1»").arg(text)), "a character never arrived");
        std::printf("  typed again: %s\n", qPrintable(QString(text[i])));
      }
    }
  }
  void Key(const QString& keys) { Xdo({QStringLiteral("key"), keys}); }

  // --- the screen ---------------------------------------------------------------------
  QImage Shot(const QString& name) {
    // Let the last paint reach the screen.
    QThread::msleep(250);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage image = screen->grabWindow(0).toImage();
    const QString file = QDir(output_).filePath(QStringLiteral("%1-%2.png").arg(++shots_, 2, 10, QLatin1Char('0')).arg(name));
    image.save(file);
    std::printf("screenshot %s\n", qPrintable(file));
    return image;
  }

  // Pixels of the text view darker than every channel 0x40: plain text drawn black.
  // A chapter drawn all in the labels' grey (7F7F7F) has none.
  static int DarkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c(image.pixel(x, y));
        if (std::max({c.red(), c.green(), c.blue()}) < 0x40) ++dark;
      }
    }
    return dark;
  }
  static int PixelsOf(const QImage& image, const QRect& area, QRgb colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return n;
  }

  // --- outcome ---------------------------------------------------------------------
  void Check(bool ok, const char* what) {
    if (!ok) Fail(what, "failed");
  }
  [[noreturn]] void Fail(const char* what, const char* how) {
    std::fprintf(stderr, "FAIL: %s: %s (step %d)\nlast state:\n%s\n", what, how, step_,
                 QJsonDocument(state_).toJson().constData());
    if (QGuiApplication::primaryScreen() != nullptr) Shot(QStringLiteral("failure"));
    Stop();
    std::exit(1);
  }
  void Step(const char* name) {
    ++step_;
    std::printf("step %d: %s\n", step_, name);
    std::fflush(stdout);
  }

  QString program_;
  QString data_;
  QString output_;
  QString stateFile_;
  QProcess* process_ = nullptr;
  QJsonObject state_;
  int shots_ = 0;
  int step_ = 0;
};

int Scenario::Run() {
  const QString topic = QStringLiteral("Свет и тьма");

  Step("start: Genesis 1:1 at the top");
  Start();
  WaitFor("Быт 1 1 shown", [](const QJsonObject& s) { return Shows(s, QStringLiteral("Быт 1 1")); }, 60000);
  Shot(QStringLiteral("start"));

  Step("search «свет тьма»");
  Click(RectOf(Place("query")));
  Type(QStringLiteral("свет тьма"));
  Key(QStringLiteral("Return"));
  WaitFor("the found list filled, its first verse shown", [](const QJsonObject& s) {
    const QJsonArray rows = s.value(QStringLiteral("rows")).toArray();
    return s.value(QStringLiteral("count")).toInt() > 0 && rows.size() > 8 &&
           Shows(s, rows.at(0).toObject().value(QStringLiteral("text")).toString());
  });
  Check(Rows().at(0).toObject().value(QStringLiteral("text")).toString() == QStringLiteral("Быт 1 4"),
        "the first found verse is Быт 1 4");
  Shot(QStringLiteral("search"));

  Step("click three found verses in turn");
  for (const int row : {2, 7, 1}) {
    const QJsonObject item = Rows().at(row).toObject();
    const QString reference = item.value(QStringLiteral("text")).toString();
    std::printf("  row %d: %s\n", row, qPrintable(reference));
    Click(RectOf(item.value(QStringLiteral("rect")).toObject()));
    WaitFor(qPrintable(QStringLiteral("%1 shown after its row was clicked").arg(reference)),
            [row, &reference](const QJsonObject& s) {
              return s.value(QStringLiteral("selectedRow")).toInt() == row && Shows(s, reference);
            });
    Shot(QStringLiteral("row-%1").arg(row));
  }
  Check(Text("current") == QStringLiteral("Быт 1 5"), "the last clicked verse is Быт 1 5");

  Step("step two chapters with the next-chapter button");
  for (const char* next : {"Быт 2 1", "Быт 3 1"}) {
    Click(RectOf(Place("button422")));
    const QString reference = QString::fromUtf8(next);
    WaitFor(next, [&reference](const QJsonObject& s) { return Shows(s, reference); });
    const QImage image = Shot(QStringLiteral("chapter-%1").arg(reference.section(QLatin1Char(' '), 1, 1)));
    const QRect text = RectOf(Place("text"));
    const int dark = DarkPixels(image, text);
    const int grey = PixelsOf(image, text, qRgb(0x7F, 0x7F, 0x7F));
    std::printf("  %s: %d black text pixels, %d grey label pixels\n", next, dark, grey);
    Check(dark > 2000, "the chapter's plain text is drawn black, not in the labels' grey");
    Check(grey > 20, "the verse labels are drawn grey");
  }

  Step("type the reference «Ин 3:16»");
  Click(RectOf(Place("query")));
  Key(QStringLiteral("ctrl+a"));
  Type(QStringLiteral("Ин 3:16"));
  Key(QStringLiteral("Return"));
  WaitFor("Ин 3 16 shown", [](const QJsonObject& s) { return Shows(s, QStringLiteral("Ин 3 16")); });
  Check(Box(0) == QStringLiteral("От Иоанна") && Box(1) == QStringLiteral("3"), "the boxes show От Иоанна 3");
  Shot(QStringLiteral("reference"));

  Step("save the found list as a topic");
  const int found = state_.value(QStringLiteral("count")).toInt();
  Check(found > 0, "the found list is still there");
  Click(RectOf(Place("button390")));
  WaitFor("the name is asked", [](const QJsonObject& s) { return s.contains(QStringLiteral("modal")); });
  Type(topic, true);
  WaitFor("the name typed", [&topic](const QJsonObject& s) {
    return s.value(QStringLiteral("modal")).toObject().value(QStringLiteral("edit")).toString() == topic;
  });
  Shot(QStringLiteral("topic-name"));
  Key(QStringLiteral("Return"));
  WaitFor("the topic in the catalogue", [&topic](const QJsonObject& s) {
    return !s.contains(QStringLiteral("modal")) &&
           s.value(QStringLiteral("topics")).toArray().contains(QJsonValue(topic));
  });

  Step("move and size the window, drag the splitter");
  Xdo({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
       QString::number(process_->processId()), QStringLiteral("--name"), QStringLiteral("^Зельмар$"),
       QStringLiteral("windowsize"), QStringLiteral("1150"), QStringLiteral("760"), QStringLiteral("windowmove"),
       QStringLiteral("70"), QStringLiteral("40")});
  WaitFor("the new size", [](const QJsonObject& s) {
    const QJsonObject w = s.value(QStringLiteral("window")).toObject();
    return w.value(QStringLiteral("w")).toInt() == 1150 && w.value(QStringLiteral("h")).toInt() == 760;
  });
  const int listWidth = RectOf(Place("list")).width();
  const QPoint grip = RectOf(Place("splitter")).center();
  Xdo({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())});
  Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
  Xdo({QStringLiteral("mousemove"), QString::number(grip.x() + 40), QString::number(grip.y())});
  Xdo({QStringLiteral("mousemove"), QString::number(grip.x() + 90), QString::number(grip.y())});
  Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
  WaitFor("the list wider", [this, listWidth](const QJsonObject&) { return RectOf(Place("list")).width() >= listWidth + 60; });
  QThread::msleep(300);
  ReadState();
  const QRect window = RectOf(Window());
  const int widerList = RectOf(Place("list")).width();
  // Where the handle stands: the list's own width depends on its scroll bar.
  const QRect handle = RectOf(Place("splitter"));
  std::printf("  window %dx%d at %d,%d; list %d wide (was %d)\n", window.width(), window.height(), window.x(),
              window.y(), widerList, listWidth);
  Shot(QStringLiteral("before-quit"));

  Step("quit, not saving the list again");
  Key(QStringLiteral("alt+F4"));
  WaitFor("the offer to save the list", [](const QJsonObject& s) {
    return s.value(QStringLiteral("modal")).toObject().value(QStringLiteral("text")).toString() ==
           QStringLiteral("Сохранять найденное в виде темы?");
  });
  Click(RectOf(state_.value(QStringLiteral("modal")).toObject().value(QStringLiteral("buttons")).toObject()
                   .value(QStringLiteral("7")).toObject()));
  Check(WaitForExit(30000) == 0, "the program ends with 0");

  Step("start again: the topic, the window, the splitter and the verse are back");
  Start();
  WaitFor("Ин 3 16 shown again", [](const QJsonObject& s) { return Shows(s, QStringLiteral("Ин 3 16")); }, 60000);
  QThread::msleep(300);
  ReadState();
  Check(HasTopic(topic), "the topic is in the catalogue");
  Check(state_.value(QStringLiteral("topicVerses")).toObject().value(topic).toInt() == found,
        "the topic holds the found list's verses");
  Check(state_.value(QStringLiteral("count")).toInt() == 0, "the found list starts empty");
  const QRect again = RectOf(Window());
  std::printf("  window %dx%d at %d,%d; list %d wide\n", again.width(), again.height(), again.x(), again.y(),
              RectOf(Place("list")).width());
  Check(again.size() == window.size(), "the window has its size again");
  Check((again.topLeft() - window.topLeft()).manhattanLength() <= 4, "the window stands where it stood");
  Check(RectOf(Place("splitter")) == handle, "the splitter is where it was left");
  Shot(QStringLiteral("restarted"));

  Step("quit");
  Key(QStringLiteral("alt+F4"));
  Check(WaitForExit(30000) == 0, "the program ends with 0");
  std::printf("scenario passed\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: reader_scenario ZELMAR DATA_DIRECTORY OUTPUT_FOLDER\n");
    return 2;
  }
  QDir().mkpath(QString::fromLocal8Bit(argv[3]));
  Scenario scenario(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
  return scenario.Run();
}
