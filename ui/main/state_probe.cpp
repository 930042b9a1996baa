/*
 * Publishes a JSON snapshot of the window for a program watching from outside. A timer calls
 * WriteIfChanged, which has State build the whole snapshot afresh and replaces the file only when
 * the bytes differ from those last written. The frame is the probe's QObject parent and so owns
 * it; the dialog is used without a check, so it must live as long as the probe does.
 */
#include "ui/main/state_probe.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>

#include "engine/base/atomic_file.h"
#include "engine/search/topic.h"
#include "engine/search/chapter_prep.h"
#include "engine/topics/topics_catalog.h"
#include "ui/main/zelmar_dialog.h"
#include "ui/shell/codepage.h"
#include "ui/shell/frame_window.h"
#include "ui/textview/hilited_edit.h"

namespace zelmar {

namespace {

QJsonObject ScreenRect(const QWidget* widget, QRect rect) {
  const QPoint topLeft = widget->mapToGlobal(rect.topLeft());
  return QJsonObject{{QStringLiteral("x"), topLeft.x()},
                     {QStringLiteral("y"), topLeft.y()},
                     {QStringLiteral("w"), rect.width()},
                     {QStringLiteral("h"), rect.height()}};
}

QJsonObject ScreenRect(const QWidget* widget) {
  // A missing or hidden widget gives an empty object, not a rectangle of zeros. The null test also
  // lets a findChild result be passed straight in.
  if (widget == nullptr || !widget->isVisible()) return {};
  return ScreenRect(widget, widget->rect());
}

QString Reference(const TVerse& verse) { return verse.IsValid() ? FromWindows(verse.ShortName()) : QString(); }

}  // namespace

StateProbe::StateProbe(ZelmarFrameWindow* frame, ZelmarDialog* dialog, QString path)
    : QObject(frame), frame_(frame), dialog_(dialog), path_(std::move(path)) {
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &StateProbe::WriteIfChanged);
  timer_.start();
}

StateProbe* StateProbe::FromEnvironment(ZelmarFrameWindow* frame, ZelmarDialog* dialog) {
  const QString path = qEnvironmentVariable("ZELMAR_STATE_FILE");
  if (path.isEmpty() || frame == nullptr || dialog == nullptr) return nullptr;
  // The frame becomes the parent and deletes the probe, so the caller need not.
  return new StateProbe(frame, dialog, path);
}

QByteArray StateProbe::State() const {
  QJsonObject state;
  state[QStringLiteral("title")] = frame_->windowTitle();
  state[QStringLiteral("window")] = QJsonObject{{QStringLiteral("x"), frame_->geometry().x()},
                                                 {QStringLiteral("y"), frame_->geometry().y()},
                                                 {QStringLiteral("w"), frame_->geometry().width()},
                                                 {QStringLiteral("h"), frame_->geometry().height()}};
  state[QStringLiteral("current")] = Reference(dialog_->currentVerse());

  // The verse at the top line of what the view holds, found from the view itself.
  QString top;
  TChapter shown;
  // Until a chapter is shown, top stays an empty string.
  if (dialog_->shownChapter() >= 0 && shown.Set(dialog_->shownChapter())) {
    TVerse verse;
    const uint32_t offset = static_cast<uint32_t>(dialog_->textView()->TopLineOffset());
    // A range of one character asks for the verse holding the first character of the top line:
    // offset 120 gives the range 120 to 121.
    if (VerseAtRange(verse, shown, TextRange{offset, offset + 1})) top = Reference(verse);
  }
  state[QStringLiteral("top")] = top;
  state[QStringLiteral("boxes")] = QJsonArray{frame_->bookBox()->currentText(), frame_->chapterBox()->currentText(),
                                              frame_->verseBox()->currentText()};
  state[QStringLiteral("status")] =
      QJsonArray{frame_->StatusField(1), frame_->StatusField(2), frame_->StatusField(3)};
  state[QStringLiteral("query")] = dialog_->queryEdit()->text();
  state[QStringLiteral("count")] = dialog_->foundList().Count();

  VListBox* list = dialog_->foundListBox();
  QJsonArray rows;
  const QRect visible = list->viewport()->rect();
  for (int row = 0; row < list->Count(); ++row) {
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // Rows run downwards, so those above the viewport are skipped and the first one below it ends
    // the loop. A row that is partly visible is included.
    if (rect.bottom() < visible.top()) continue;
    if (rect.top() > visible.bottom()) break;
    rows.append(QJsonObject{{QStringLiteral("text"), list->model()->index(row, 0).data().toString()},
                            {QStringLiteral("rect"), ScreenRect(list->viewport(), rect)}});
  }
  state[QStringLiteral("rows")] = rows;
  state[QStringLiteral("selectedRow")] = list->SelectedData();

  QJsonObject places;
  places[QStringLiteral("query")] = ScreenRect(dialog_->queryEdit());
  places[QStringLiteral("text")] = ScreenRect(dialog_->textView()->viewport());
  places[QStringLiteral("list")] = ScreenRect(list->viewport());
  // Handle 0 of a QSplitter is hidden; handle 1 is the one between the two panes.
  places[QStringLiteral("splitter")] = ScreenRect(dialog_->splitter()->handle(1));
  for (const char* button : {"button421", "button422", "button390", "button401"}) {
    places[QString::fromLatin1(button)] =
        ScreenRect(frame_->toolBar()->findChild<QWidget*>(QString::fromLatin1(button)));
  }
  state[QStringLiteral("places")] = places;

  // The catalogue's topics, each with the number of verses its file holds.
  QJsonArray topics;
  QJsonObject topicVerses;
  if (const TopicsCatalog* catalogue = Topics()) {
    for (int i = 0; i < catalogue->TopicCount(); ++i) {
      const QString name = FromWindows(catalogue->TopicName(i));
      topics.append(name);
      Topic topic(TotalVerses());
      // -1 marks a topic that could not be loaded, as distinct from 0 for an empty one. The topics
      // are loaded again on each call, so a change in a topic's file shows in the next snapshot.
      topicVerses[name] = catalogue->LoadTopic(i, topic).ok() ? topic.Count() : -1;
    }
  }
  state[QStringLiteral("topics")] = topics;
  state[QStringLiteral("topicVerses")] = topicVerses;

  // A modal dialog runs an event loop of its own, so the timer goes on firing and snapshots are
  // taken while it is open. The "modal" key is absent at other times.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    QJsonObject dialog{{QStringLiteral("title"), modal->windowTitle()}};
    if (auto* label = modal->findChild<QLabel*>(QStringLiteral("1001"))) dialog[QStringLiteral("text")] = label->text();
    QJsonObject buttons;
    for (QPushButton* button : modal->findChildren<QPushButton*>()) {
      // Keyed by object name, so of two visible buttons with the same name the later one stays.
      if (button->isVisible()) buttons[button->objectName()] = ScreenRect(button);
    }
    dialog[QStringLiteral("buttons")] = buttons;
    if (auto* edit = modal->findChild<QLineEdit*>()) dialog[QStringLiteral("edit")] = edit->text();
    state[QStringLiteral("modal")] = dialog;
  }
  QWidget* focus = QApplication::focusWidget();
  state[QStringLiteral("focus")] = focus != nullptr ? focus->objectName() : QString();
  return QJsonDocument(state).toJson(QJsonDocument::Indented);
}

void StateProbe::WriteIfChanged() {
  const QByteArray state = State();
  if (state == written_) return;
  const std::string_view bytes(state.constData(), static_cast<size_t>(state.size()));
  // written_ moves on only after a successful replacement, so a failed write is tried again at the
  // next tick even if the state has not changed.
  if (ReplaceFile(QFile::encodeName(path_).toStdString(), bytes).ok()) written_ = state;
}

}  // namespace zelmar
