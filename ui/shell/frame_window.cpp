/*
 * Builds the main window around its client and routes commands, enabling and idle work between the
 * two. Menu items, buttons and Execute all end in the CommandSet handler, which keeps exit and the
 * language switch here and hands the rest to the client; the idle loop then refreshes what is
 * enabled. The constructor creates the bars before attaching the client, and Setup must follow to
 * size the window, fill the boxes and build the first menu bar. The check marks, texts and
 * visibility of commands live on the shared actions, so they outlast a rebuild of the menus.
 */
#include "ui/shell/frame_window.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include "engine/text/bible.h"
#include "ui/shell/captions.h"
#include "ui/shell/codepage.h"
#include "ui/shell/command_set.h"
#include "ui/shell/commands.h"
#include "ui/shell/fonts.h"
#include "ui/shell/frame_client.h"
#include "ui/shell/hints.h"
#include "ui/shell/icons.h"
#include "ui/shell/idle_loop.h"
#include "ui/shell/latin_menu_keys.h"
#include "ui/shell/menus.h"

namespace zelmar {

namespace {

// Pixel height that a dropped-down list aims for; AddBox turns it into a number of rows.
constexpr int kDroppedHeight = 400;

}  // namespace

ZelmarFrameWindow::ZelmarFrameWindow(FrameClient* client)
    : QMainWindow(nullptr), client_(client), commands_(new CommandSet(this)), idle_(new IdleLoop(this)) {
  setObjectName(QStringLiteral("ZelmarFrameWindow"));
  setWindowIcon(MainWindowIcon());
  setGeometry(0, 0, 640, 480);

  // The client's answer is not used. The idle loop is woken after every command, its own or the
  // client's, because any of them may have changed what is enabled.
  commands_->SetHandler([this](int command) {
    if (command == kCmdExit) {
      close();
    } else if (command == kCmdLanguageSwitch) {
      ApplyLanguageSwitch();
    } else if (client_ != nullptr) {
      client_->HandleCommand(command);
    }
    idle_->Wake();
  });
  commands_->SetEnabler([this](int command) {
    if (command == kCmdExit || command == kCmdLanguageSwitch) return true;
    // Without a client every command counts as enabled.
    return client_ == nullptr || client_->IsCommandEnabled(command);
  });
  // Every idle turn ends by bringing the enabling of the tool bar and the menus up
  // to date, as the toolkit's command enabling did.
  idle_->SetTurn([this] {
    // The client's turn runs before the enabling update, so the buttons reflect the state which
    // that turn produced.
    const bool more = client_ != nullptr && client_->IdleTurn();
    commands_->UpdateEnabling();
    return more;
  });

  BuildToolBar();
  BuildStatusBar();
  new LatinMenuKeys(this);
  if (client_ != nullptr) {
    setCentralWidget(client_->ClientWidget());
    client_->AttachFrame(this);
  }
}

ZelmarFrameWindow::~ZelmarFrameWindow() = default;

// Puts the shared action itself on the tool bar, so a check mark set on it also shows as a pressed
// button.
void ZelmarFrameWindow::AddButton(int command, int picture) {
  QAction* action = commands_->Add(command);
  action->setIcon(ToolBarIcon(picture));
  // The hint is the button's only text: the tool tip shows it too, in Russian
  // under both menus, as the status bar does.
  action->setToolTip(HintText(command));
  // Starts greyed; the next UpdateEnabling asks the enabler for the real state.
  action->setEnabled(false);
  toolBar_->addAction(action);
  // The tool bar creates the widget when the action is added, so it can be named only now: command
  // 401 becomes "button401".
  if (QWidget* button = toolBar_->widgetForAction(action)) {
    button->setObjectName(QStringLiteral("button%1").arg(command));
  }
}

void ZelmarFrameWindow::AddCommandButton(int command, int picture) {
  QAction* shared = commands_->Add(command);
  // This second action gets no shortcuts, since the shared one already has them.
  auto* action = new QAction(toolBar_);
  action->setObjectName(QStringLiteral("buttonCommand%1").arg(command));
  action->setIcon(ToolBarIcon(picture));
  action->setToolTip(HintText(command));
  action->setStatusTip(shared->statusTip());
  // Both actions are set to disabled before they are connected. enabledChanged reports changes
  // only, so a difference at this point would last until the shared action next changed.
  shared->setEnabled(false);
  action->setEnabled(false);
  connect(shared, &QAction::enabledChanged, action, &QAction::setEnabled);
  // Calling Execute rather than triggering the shared action runs the command without toggling the
  // shared check mark.
  connect(action, &QAction::triggered, this, [this, command] { commands_->Execute(command); });
  toolBar_->addAction(action);
  if (QWidget* button = toolBar_->widgetForAction(action)) {
    button->setObjectName(QStringLiteral("button%1").arg(command));
  }
}

QComboBox* ZelmarFrameWindow::AddBox(int id, int width, int textLimit) {
  auto* box = new QComboBox(toolBar_);
  box->setObjectName(QString::number(id));
  box->setEditable(false);
  box->setFont(TextFont != nullptr ? *TextFont : ProgramFont(10));
  box->setMinimumWidth(width);
  box->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
  box->setMinimumContentsLength(0);
  box->setFocusPolicy(Qt::StrongFocus);
  box->setStatusTip(HintText(id));
  box->setToolTip(HintText(id));
  const int rowHeight = box->fontMetrics().height() + 2;
  // With rows 20 pixels high this gives 400 / 20 = 20 visible entries; a font taller than the
  // whole list still gets one row.
  box->setMaxVisibleItems(std::max(1, kDroppedHeight / rowHeight));
  box->setProperty("textLimit", textLimit);
  // activated is emitted for a choice by the user, not for setCurrentIndex, so filling the boxes
  // from code does not call back into the client.
  connect(box, qOverload<int>(&QComboBox::activated), this, [this, id](int) {
    // The list that was dropped down took the mouse, so the box may never hear
    // it leave, and its closing may say the mouse entered the box again: the
    // choice ends the hint, also after the list has gone.
    statusBar()->clearMessage();
    QTimer::singleShot(0, statusBar(), &QStatusBar::clearMessage);
    if (client_ != nullptr) client_->ToolBarBoxChosen(id);
    idle_->Wake();
  });
  toolBar_->addWidget(box);
  return box;
}

// The order of the calls is the order of the gadgets from left to right. Buttons create their
// actions through CommandSet::Add, and the loops at the end add the commands that have only menu
// items.
void ZelmarFrameWindow::BuildToolBar() {
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QString::number(kToolBarId));
  toolBar_->setMovable(false);
  toolBar_->setFloatable(false);
  toolBar_->setIconSize(QSize(20, 20));
  toolBar_->setFont(ProgramFont(10));
  toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
  toolBar_->layout()->setSpacing(1);
  addToolBar(Qt::TopToolBarArea, toolBar_);

  AddButton(kCmdSearch, kPictureSearch);
  toolBar_->addSeparator();
  modeGroup_ = new QActionGroup(this);
  modeGroup_->setExclusive(true);
  const int modePictures[] = {kPictureModeReplace, kPictureModeRefine, kPictureModeInclude,
                              kPictureModeExclude};
  // Relies on the four mode commands being consecutive and in the order of modePictures: m = 2
  // gives 405, the include mode, with the third picture. The action is made checkable first, and
  // AddButton then finds the same action again.
  for (int m = 0; m < 4; ++m) {
    QAction* action = commands_->Add(kCmdModeReplace + m);
    action->setCheckable(true);
    modeGroup_->addAction(action);
    AddButton(kCmdModeReplace + m, modePictures[m]);
  }
  // An exclusive group starts with nothing checked, so one mode has to be chosen here.
  commands_->Action(kCmdModeReplace)->setChecked(true);
  toolBar_->addSeparator();
  // Its menu item carries the check mark of a set that is no group; the button
  // only opens the books dialog.
  AddCommandButton(kCmdChosenBooks, kPictureBooks);
  toolBar_->addSeparator();
  AddButton(kCmdInsertVerse, kPictureInsertVerse);
  AddButton(kCmdDeleteVerse, kPictureDeleteVerse);
  AddButton(kCmdClearList, kPictureClearList);
  AddButton(kCmdSaveFound, kPictureSaveFound);
  toolBar_->addSeparator();
  AddButton(kCmdTopicCatalogue, kPictureTopics);
  toolBar_->addSeparator();
  AddButton(kCmdPreviousChapter, kPicturePreviousChapter);
  // The boxes are at least as wide as their longest entries: a book name, "150",
  // a lettered verse "23п".
  const QFontMetrics metrics(TextFont != nullptr ? *TextFont : ProgramFont(10));
  // Pixels allowed for the drop-down arrow beside the text: if "150" measures 22 pixels, the
  // chapter box gets max(40, 22 + 24) = 46.
  const int arrow = 24;
  bookBox_ = AddBox(kCmdBookBox, 120, 35);
  chapterBox_ = AddBox(kCmdChapterBox, std::max(40, metrics.horizontalAdvance(QStringLiteral("150")) + arrow), 10);
  verseBox_ = AddBox(kCmdVerseBox, std::max(40, metrics.horizontalAdvance(QStringLiteral("176п")) + arrow), 10);
  // Removes the hints that AddBox has just set, so this box shows none.
  verseBox_->setStatusTip(QString());
  verseBox_->setToolTip(QString());
  AddButton(kCmdNextChapter, kPictureNextChapter);
  toolBar_->addSeparator();
  AddButton(kCmdCopy, kPictureCopy);
  toolBar_->addSeparator();
  AddButton(kCmdHelpMainWindow, kPictureHelp);

  // Book-set and other check marks live on the shared actions.
  for (int command = kCmdAllBooks; command <= kCmdCanonicalBooks; ++command) {
    commands_->Add(command)->setCheckable(true);
  }
  QAction* language = commands_->Add(kCmdLanguageSwitch);
  language->setCheckable(true);
  commands_->Add(kCmdSystemColours)->setCheckable(true);
  commands_->Add(kCmdRememberSession)->setCheckable(true);
  // Hidden until SetRecentTopics supplies names for them.
  for (int command = kCmdRecentTopic1; command <= kCmdRecentTopic3; ++command) {
    commands_->Add(command)->setVisible(false);
  }
}

void ZelmarFrameWindow::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(QString::number(kStatusBarId));
  bar->setFont(SmallFont != nullptr ? *SmallFont : ProgramFont(8));
  bar->setSizeGripEnabled(true);
  const QFontMetrics metrics(bar->font());
  // Widths in characters, and at least as wide as the longest text each shows.
  const struct {
    int characters;
    const char* longest;
  } kFields[4] = {{0, ""}, {20, "Исторические книги ВЗ"}, {10, "ПЕРЕСЕЧЕНИЕ"}, {7, "2 Фес 3 "}};
  // Field 0 is the status bar's own message area and has no label, so fields_[0] stays null and
  // the loop starts at 1.
  for (int field = 1; field <= 3; ++field) {
    auto* label = new QLabel(bar);
    label->setObjectName(QStringLiteral("statusField%1").arg(field));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The larger of two estimates wins: with an average character of 6 pixels, field 1 asks for 20
    // * 6 = 120, but a longest text of 135 pixels makes it 135. The frame on both sides and 6
    // spare pixels are added below.
    const int width = std::max(kFields[field].characters * metrics.averageCharWidth(),
                               metrics.horizontalAdvance(QString::fromUtf8(kFields[field].longest)));
    label->setMinimumWidth(width + 2 * label->frameWidth() + 6);
    bar->addPermanentWidget(label);
    fields_[field] = label;
  }
}

void ZelmarFrameWindow::Setup(bool startRussian) {
  // At least 640 by 480, and wide enough for every gadget of the tool bar; on a
  // larger screen three quarters of its width and four fifths of its height, so
  // that a chapter reads without scrolling at every verse.
  const int barWidth = toolBar_->sizeHint().width() + 2 * toolBar_->frameGeometry().left() + 8;
  // For an available desktop of 1920 by 1040 and a bar of 900, the width is max(900, 1440) = 1440
  // and the height max(480, 832) = 832. On a small desktop the minimum sizes win, even if the
  // window then exceeds the screen.
  int frameWidth = std::max(640, barWidth);
  int frameHeight = 480;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desktop = screen->availableGeometry();
    frameWidth = std::max(frameWidth, std::min(desktop.width(), desktop.width() * 3 / 4));
    frameHeight = std::max(frameHeight, std::min(desktop.height(), desktop.height() * 4 / 5));
    resize(frameWidth, frameHeight);
    // Must follow resize, because width() and height() give the size actually taken. In the same
    // example the offsets are 240 and 104 from the desktop's corner, which need not be at 0, 0.
    move(desktop.left() + (desktop.width() - width()) / 2, desktop.top() + (desktop.height() - height()) / 2);
  } else {
    resize(frameWidth, frameHeight);
  }
  bookBox_->clear();
  for (int b = 0; b < kBookCount; ++b) bookBox_->addItem(FromWindows(bookFullNames[b]));
  bookBox_->setCurrentIndex(0);
  chapterBox_->clear();
  const BookEntry& first = BookTable()[0];
  // Labels start at the book's numbering base, so box index 0 is not always chapter 1: a base of 1
  // and three chapters give 1, 2, 3. The verse box is not filled here.
  for (int i = 0; i < first.chapters; ++i) chapterBox_->addItem(QString::number(first.numberingBase + i));
  if (chapterBox_->count() > 0) chapterBox_->setCurrentIndex(0);

  // The field names the language to apply next, not the one showing. With startRussian true it is
  // 1 here; the call below applies Russian and leaves 0, which ShowsRussianMenu reads as true.
  switchToRussian_ = startRussian ? 1 : 0;
  // Chosen once from the start language and not changed by later switches; the check mark tells
  // which menu is on.
  languageItemText_ = startRussian ? QStringLiteral("Меню по-русски") : QStringLiteral("Russian Menu");
  commands_->Add(kCmdLanguageSwitch)->setText(languageItemText_);
  ApplyLanguageSwitch();
  // Comes last so that the client finds the boxes filled and the captions and menus in place.
  if (client_ != nullptr) client_->FrameReady();
  idle_->Wake();
}

void ZelmarFrameWindow::ApplyLanguageSwitch() {
  const bool russian = switchToRussian_ == 1;
  QAction* language = commands_->Add(kCmdLanguageSwitch);
  // A click on the menu item has already toggled the mark, while Execute has not. Setting it from
  // the state makes both routes end alike.
  language->setChecked(russian);
  // The captions must change before the title and applicationName below are read from them.
  SetInterfaceCaptions(russian);
  BuildMenuBar(menuBar(), *commands_, russian);
  setWindowTitle(InterfaceCaptions[kCaptionMainWindow]);
  applicationName = InterfaceCaptions[kCaptionMainWindow];
  switchToRussian_ = russian ? 0 : 1;
  // Rebuilding the menus can bring in actions that have not yet been asked about, so enabling is
  // refreshed at once instead of at the next idle turn.
  commands_->UpdateEnabling();
}

void ZelmarFrameWindow::Execute(int command) { commands_->Execute(command); }

// The hint is shown without a timeout and stays until it is cleared or replaced. Field numbers
// outside 0 to 3 are ignored, and StatusField returns an empty string for them.
void ZelmarFrameWindow::SetStatusField(int field, const QString& text) {
  if (field == 0) {
    statusBar()->showMessage(text);
  } else if (field >= 1 && field <= 3) {
    fields_[field]->setText(text);
  }
}

QString ZelmarFrameWindow::StatusField(int field) const {
  if (field == 0) return statusBar()->currentMessage();
  return field >= 1 && field <= 3 ? fields_[field]->text() : QString();
}

void ZelmarFrameWindow::SetChecked(int command, bool checked) {
  QAction* action = commands_->Add(command);
  // Qt ignores setChecked on an action that is not checkable, so this comes first. Checking a
  // search mode also clears the other three through the exclusive group.
  if (!action->isCheckable()) action->setCheckable(true);
  if (action->isChecked() != checked) action->setChecked(checked);
}

// Uses Action rather than Add, so asking about an unknown command gives false and creates nothing.
bool ZelmarFrameWindow::IsChecked(int command) const {
  const QAction* action = commands_->Action(command);
  return action != nullptr && action->isChecked();
}

// Names beyond the third are ignored and unused places are emptied and hidden: one name shows
// command 392 and hides 393 and 394.
void ZelmarFrameWindow::SetRecentTopics(const QStringList& names) {
  for (int place = 0; place < 3; ++place) {
    QAction* action = commands_->Add(kCmdRecentTopic1 + place);
    const bool used = place < names.size();
    action->setText(used ? names[place] : QString());
    action->setVisible(used);
  }
  // Rebuilds in the language now showing, without flipping the switch.
  BuildMenuBar(menuBar(), *commands_, ShowsRussianMenu());
}

void ZelmarFrameWindow::BringToFront() {
  // show() alone would leave a minimized window minimized, so it is restored first.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  emit broughtToFront();
}

// Closing by the exit command arrives here too, through close(), so the client is asked in either
// case. A refusal returns before closing() is emitted, and listeners to that signal run while the
// window still exists.
void ZelmarFrameWindow::closeEvent(QCloseEvent* event) {
  if (client_ != nullptr && !client_->CanClose()) {
    event->ignore();
    return;
  }
  emit closing();
  event->accept();
}

bool ZelmarFrameWindow::event(QEvent* event) {
  // Input and window changes can change what is enabled and what the idle
  // processing has to do.
  switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::Show:
      idle_->Wake();
      break;
    default:
      break;
  }
  // The event is only observed above; the base class still has to process it, including the close
  // events that reach closeEvent.
  return QMainWindow::event(event);
}

}  // namespace zelmar
