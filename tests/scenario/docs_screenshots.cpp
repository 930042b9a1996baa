// Pictures of the program for the documentation, taken from the screen of a real X
// server (scripts/screenshots.sh starts Xvfb and a window manager): the main window
// after a search, the chart of the found verses by book, and the text view in the
// desktop's colours under a dark palette.
//   docs_screenshots DATA_DIRECTORY OUTPUT_FOLDER
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QThread>
#include <cstdio>

#include "ui/dialogs/found_chart.h"
#include "ui/main/zelmar_dialog.h"
#include "ui/shell/commands.h"
#include "ui/shell/frame_window.h"
#include "ui/shell/idle_loop.h"
#include "ui/shell/zelmar_app.h"

using namespace zelmar;

namespace {

// Runs twenty rounds of Qt events, then the frame's idle work, then a 20 ms sleep, so a call takes
// at least 400 ms. The sleeps give the X server and window manager time to answer a show, move or
// resize; a later round takes in their events and whatever idle work these bring.
void Settle(ZelmarFrameWindow* frame) {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    frame->idle().RunUntilIdle();
    QThread::msleep(20);
  }
}

// The window with its frame as the screen shows it.
bool Save(QWidget* window, const QString& file) {
  const QRect area = window->frameGeometry();
  // Window 0 is the whole screen, so whatever lies over the area gets into the picture too: a tool
  // tip is caught, but so would be a window standing in front.
  const QPixmap shot = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  std::printf("%s %dx%d\n", qPrintable(file), shot.width(), shot.height());
  return shot.save(file);
}

// Does not wait for the result to be drawn; callers settle before taking a picture.
void Search(ZelmarDialog* dialog, const QString& query) {
  dialog->queryEdit()->setText(query);
  dialog->frame()->Execute(kCmdSearch);
}

QPalette DarkPalette() {
  QPalette dark;
  const QColor window(0x35, 0x35, 0x35), base(0x1E, 0x1E, 0x1E), text(0xE0, 0xE0, 0xE0);
  dark.setColor(QPalette::Window, window);
  dark.setColor(QPalette::WindowText, text);
  dark.setColor(QPalette::Base, base);
  dark.setColor(QPalette::AlternateBase, window);
  dark.setColor(QPalette::Text, text);
  dark.setColor(QPalette::Button, window);
  dark.setColor(QPalette::ButtonText, text);
  dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::ToolTipBase, base);
  dark.setColor(QPalette::ToolTipText, text);
  // setColor without a group sets the active, inactive and disabled colours alike, so these two
  // greys must come after the general ones or they would be overwritten.
  dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  return dark;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // QApplication has already taken its own options, such as -platform, out of argc and argv, so
  // only the program name and the two folders are counted.
  if (argc != 3) {
    std::fprintf(stderr, "usage: docs_screenshots DATA_DIRECTORY OUTPUT_FOLDER\n");
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[2]));
  bool ok = true;
  {
    ZelmarApp app(QString::fromLocal8Bit(argv[1]));
    if (app.ReportSetupFailure() != 0) return 1;
    ZelmarFrameWindow* frame = app.CreateMainWindow(true);
    ZelmarDialog* dialog = app.mainDialog();
    // The size is that of the inside; the saved picture is larger by the frame the window manager
    // adds.
    frame->setGeometry(60, 60, 1120, 720);
    Settle(frame);
    Search(dialog, QStringLiteral("свет тьма"));
    Settle(frame);
    // Save stands before && so that it runs even when an earlier picture failed.
    ok = Save(frame, out.filePath(QStringLiteral("screenshot-main.png"))) && ok;

    frame->Execute(kCmdFoundChart);
    FoundChartWindow* chart = dialog->foundChart();
    chart->setGeometry(120, 200, 900, 380);
    Settle(frame);
    // The chart overlaps the main window, and the picture is taken from the screen, so it has to
    // be in front.
    chart->raise();
    chart->activateWindow();
    Settle(frame);
    // The pointer over the bar of От Иоанна, with its tool tip.
    const QRect john = chart->chart()->BarRect(53);
    QTest::mouseMove(chart->chart(), john.center());
    // The tool tip is asked for directly instead of waiting for the hover delay. sendEvent returns
    // once the event is handled and does not take ownership, so the event can live on the stack.
    QHelpEvent help(QEvent::ToolTip, john.center(), chart->chart()->mapToGlobal(john.center()));
    QApplication::sendEvent(chart->chart(), &help);
    Settle(frame);
    QThread::msleep(300);
    Settle(frame);
    ok = Save(chart, out.filePath(QStringLiteral("screenshot-chart.png"))) && ok;
    chart->close();
    dialog->foundList().Clear();
    frame->Execute(kCmdClearList);
  }
  {
    // Style and palette belong to the whole application and are set before the second window is
    // created. The first ZelmarApp has gone out of scope by now, so the two never hold the data
    // directory together.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(DarkPalette());
    ZelmarApp app(QString::fromLocal8Bit(argv[1]));
    ZelmarFrameWindow* frame = app.CreateMainWindow(true);
    ZelmarDialog* dialog = app.mainDialog();
    frame->setGeometry(60, 60, 1120, 720);
    frame->Execute(kCmdSystemColours);
    Settle(frame);
    Search(dialog, QStringLiteral("свет тьма"));
    Settle(frame);
    ok = Save(frame, out.filePath(QStringLiteral("screenshot-system-colours-dark.png"))) && ok;
    dialog->foundList().Clear();
  }
  return ok ? 0 : 1;
}
