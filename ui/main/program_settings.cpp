/*
 * Carries the program's state between the running windows and stored settings. The struct travels
 * two paths: Of gathers it from the frame and dialog and Write stores it; Read fills it from
 * storage and ApplyTo puts it back into the widgets. Read drops numbers and texts outside the
 * limits below, while the window geometry is opaque and is judged in ApplyTo after it has been
 * tried. The query history, the books and the recent topics are passed on only when
 * remembersSession is set, and all four steps test that.
 */
#include "ui/main/program_settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QVariant>

#include "engine/text/bible.h"
#include "engine/topics/topics_catalog.h"
#include "ui/main/zelmar_dialog.h"
#include "ui/shell/codepage.h"
#include "ui/shell/fonts.h"
#include "ui/shell/frame_window.h"
#include "ui/textview/hilited_edit.h"

namespace zelmar {

namespace {

const QString kGeometry = QStringLiteral("window/geometry");
const QString kListPane = QStringLiteral("window/listPaneWidth");
const QString kVerse = QStringLiteral("reading/verse");
const QString kFont = QStringLiteral("reading/font");
const QString kRussianMenu = QStringLiteral("menu/russian");
const QString kSystemColours = QStringLiteral("options/systemColours");
const QString kRemember = QStringLiteral("options/rememberHistoryAndBooks");
const QString kQueries = QStringLiteral("session/queries");
const QString kBooks = QStringLiteral("session/books");
const QString kRecentTopics = QStringLiteral("session/recentTopics");

// Matches the history length in zelmar_dialog.cpp, as kMaxQueryLength matches its query length. If
// either grew there alone, Read would drop entries the dialog had kept.
constexpr int kMaxQueries = 10;
constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 240;
constexpr int kMinimumPane = 40;
constexpr int kMaximumPane = 8000;
constexpr int kMaxQueryLength = 127;
constexpr int kMaxTopicName = 255;

// A value of the kind wanted, or nothing.
std::optional<bool> BoolAt(QSettings& settings, const QString& key) {
  // Values come back from INI storage as text, so a bool is judged by its spelling. Another word,
  // such as "yes", gives nothing and leaves the default to the caller.
  const QVariant value = settings.value(key);
  if (!value.isValid()) return std::nullopt;
  const QString text = value.toString().trimmed().toLower();
  if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
  if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
  return std::nullopt;
}

QStringList StringsAt(QSettings& settings, const QString& key) {
  const QVariant value = settings.value(key);
  // A list with one entry comes back from INI storage as a plain string, so it is wrapped into a
  // list again here.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList();
  if (value.typeId() == QMetaType::QString) {
    const QString one = value.toString();
    return one.isEmpty() ? QStringList() : QStringList{one};
  }
  return {};
}

}  // namespace

ProgramSettings ProgramSettings::Read(QSettings& settings) {
  ProgramSettings read;
  // A file that cannot be parsed gives nothing, whatever part of it looked usable.
  if (settings.status() != QSettings::NoError) return read;

  if (settings.value(kGeometry).typeId() == QMetaType::QByteArray) read.windowGeometry = settings.value(kGeometry).toByteArray();
  bool ok = false;
  const int pane = settings.value(kListPane).toString().toInt(&ok);
  if (ok && pane >= kMinimumPane && pane <= kMaximumPane) read.listPaneWidth = pane;
  const int verse = settings.value(kVerse).toString().toInt(&ok);
  // Verse numbers start at 0, so TotalVerses() itself is already out of range.
  if (ok && verse >= 0 && verse < TotalVerses()) read.verseNumber = verse;
  QFont font;
  const QString fontText = settings.value(kFont).toString();
  // The size is the second field; QFont passes over a size it cannot take.
  const double points = fontText.section(QLatin1Char(','), 1, 1).toDouble(&ok);
  // "Serif,12,..." gives 12 and passes. "Serif" alone has no second field, so ok is false; a font
  // sized in pixels has -1 there and is dropped as well.
  if (!fontText.isEmpty() && ok && points > 0 && points <= 200 && font.fromString(fontText) &&
      !font.family().isEmpty()) {
    read.font = font;
  }
  read.russianMenu = BoolAt(settings, kRussianMenu);
  read.systemColours = BoolAt(settings, kSystemColours).value_or(false);
  read.remembersSession = BoolAt(settings, kRemember).value_or(false);
  if (!read.remembersSession) return read;

  for (const QString& query : StringsAt(settings, kQueries)) {
    if (read.queryHistory.size() >= kMaxQueries) break;
    if (!query.isEmpty() && query.size() <= kMaxQueryLength) read.queryHistory << query;
  }
  const QString books = settings.value(kBooks).toString();
  // The length alone would let other characters through. When zeros and ones together also come to
  // kBookCount, the text holds nothing else.
  if (books.size() == kBookCount && books.count(QLatin1Char('0')) + books.count(QLatin1Char('1')) == kBookCount) {
    BookSet set{};
    for (int b = 0; b < kBookCount; ++b) set[static_cast<size_t>(b)] = books[b] == QLatin1Char('1') ? 1 : 0;
    read.books = set;
  }
  for (const QString& name : StringsAt(settings, kRecentTopics)) {
    // Three places, one for each recent-topic command. Names skipped below do not use up a place.
    if (read.recentTopics.size() >= 3) break;
    if (name.isEmpty() || name.size() > kMaxTopicName) continue;
    read.recentTopics.push_back(ToWindows(name));
  }
  return read;
}

void ProgramSettings::Write(QSettings& settings) const {
  // Clearing first removes the keys of settings that are now unset, so an old verse, or the
  // history once the option is off, does not survive the write.
  settings.clear();
  settings.setValue(kGeometry, windowGeometry);
  if (listPaneWidth) settings.setValue(kListPane, *listPaneWidth);
  if (verseNumber) settings.setValue(kVerse, *verseNumber);
  if (font) settings.setValue(kFont, font->toString());
  if (russianMenu) settings.setValue(kRussianMenu, *russianMenu);
  settings.setValue(kSystemColours, systemColours);
  settings.setValue(kRemember, remembersSession);
  if (remembersSession) {
    settings.setValue(kQueries, queryHistory);
    if (books) {
      QString flags;
      // One character for each book, in book order: flags 1, 0, 1 begin the text "101".
      for (const uint16_t flag : *books) flags += flag != 0 ? QLatin1Char('1') : QLatin1Char('0');
      settings.setValue(kBooks, flags);
    }
    QStringList names;
    for (const std::string& name : recentTopics) names << FromWindows(name);
    settings.setValue(kRecentTopics, names);
  }
  settings.sync();
}

ProgramSettings ProgramSettings::Of(const ZelmarFrameWindow& frame, ZelmarDialog& dialog) {
  ProgramSettings state;
  state.windowGeometry = frame.saveGeometry();
  // If the splitter reports no sizes this gives 0, which Read later rejects as below kMinimumPane.
  state.listPaneWidth = dialog.splitter()->sizes().value(0);
  if (dialog.currentVerse().IsValid()) state.verseNumber = dialog.currentVerse().verseNumber;
  if (UserFont != nullptr) state.font = *UserFont;
  state.russianMenu = frame.ShowsRussianMenu();
  state.systemColours = dialog.systemColours();
  state.remembersSession = dialog.remembersSession();
  if (state.remembersSession) {
    state.queryHistory = dialog.QueryHistory();
    state.books = dialog.bookSet();
    state.recentTopics = dialog.recentTopics().Names();
  }
  return state;
}

void ProgramSettings::ApplyTo(ZelmarFrameWindow& frame, ZelmarDialog& dialog) const {
  if (!windowGeometry.isEmpty()) {
    // A geometry that does not restore, or restores to a window too small to use
    // or off every screen, leaves the window where it opened.
    const QRect opened = frame.geometry();
    // restoreGeometry changes the window at once, so its size can be judged only afterwards, and
    // the geometry to return to has to be taken before.
    bool usable = frame.restoreGeometry(windowGeometry) && frame.width() >= kMinimumWidth &&
                  frame.height() >= kMinimumHeight;
    if (usable) {
      usable = false;
      for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(frame.frameGeometry())) usable = true;
      }
    }
    if (!usable) {
      // A restored maximized or full-screen state is ended first, so that the old geometry applies
      // to a normal window.
      if (frame.isMaximized() || frame.isFullScreen()) frame.showNormal();
      frame.setGeometry(opened);
    }
  }
  if (listPaneWidth) dialog.SetListPaneWidth(*listPaneWidth);
  if (font) {
    SetUserFont(*font);
    dialog.textView()->SetViewFont(*UserFont);
  }
  dialog.SetSystemColours(systemColours);
  dialog.SetRemembersSession(remembersSession);
  if (remembersSession) {
    if (!queryHistory.isEmpty()) dialog.SetQueryHistory(queryHistory);
    if (books) dialog.SetBookSet(*books);
    // Only topics the catalogue still has, oldest first so the newest ends first.
    if (const TopicsCatalog* catalogue = Topics()) {
      bool added = false;
      for (auto it = recentTopics.rbegin(); it != recentTopics.rend(); ++it) {
        // Add stands left of the ||, so it runs for each topic still in the catalogue. With added
        // first, the calls after the first success would be skipped.
        if (IndexOfTopicName(*catalogue, *it) >= 0) added = dialog.recentTopics().Add(*it) || added;
      }
      if (added) dialog.RebuildRecentTopicItems();
    }
  }
  // This only sets the current verse and a refresh flag. The text is loaded in a later idle turn,
  // when the font and colours are already in place.
  if (verseNumber) dialog.ShowVerseNumber(*verseNumber);
}

QSettings* OpenUserSettings() {
  // No parent is given, so the caller owns the object.
  return new QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("zelmar"),
                       QStringLiteral("zelmar"));
}

}  // namespace zelmar
