#pragma once
// Command identifiers: one numbering shared by the menus, the tool bar, command
// enabling, the dialogs' buttons and the tests.

namespace zelmar {

enum Command : int {
  kCmdOk = 1,      // Enter in the main dialog: search
  kCmdCancel = 2,  // Escape: nothing
  kCmdYes = 6,
  kCmdNo = 7,

  kCmdCopy = 331,

  // Book commands: 341 + the row of the book group table; 342 opens the books dialog.
  kCmdAllBooks = 341,
  kCmdChosenBooks = 342,
  kCmdOldTestament = 343,
  kCmdNewTestament = 344,
  kCmdPentateuch = 345,
  kCmdHistoricalBooks = 346,
  kCmdTeachingBooks = 347,
  kCmdProphetsBooks = 348,
  kCmdOtherOldBooks = 349,
  kCmdGospels = 350,
  kCmdEpistles = 351,
  kCmdCatholicEpistles = 352,
  kCmdPaulEpistles = 353,
  kCmdCanonicalBooks = 354,

  kCmdTopicCatalogue = 381,
  kCmdInsertVerse = 387,
  kCmdDeleteVerse = 388,
  kCmdClearList = 389,
  kCmdSaveFound = 390,
  kCmdRecentTopic1 = 392,
  kCmdRecentTopic2 = 393,
  kCmdRecentTopic3 = 394,

  kCmdFocusQuery = 400,  // to the query box (Ctrl+L, Ctrl+F)
  kCmdSearch = 401,
  kCmdModeReplace = 403,
  kCmdModeRefine = 404,
  kCmdModeInclude = 405,
  kCmdModeExclude = 406,
  kCmdFoundChart = 410,  // the picture of the found list by book

  kCmdPreviousChapter = 421,
  kCmdNextChapter = 422,
  kCmdJumpToVerse = 423,
  kCmdBack = 425,
  kCmdForward = 426,

  kCmdChooseFont = 442,
  kCmdSystemColours = 443,    // the text view in the desktop's colours
  kCmdRememberSession = 444,  // keep the query history, the books and the recent topics

  kCmdHelpContents = 461,
  kCmdAbout = 462,
  kCmdHelpMainWindow = 463,
  kCmdCheckDatabase = 464,

  kCmdDictionary = 504,
  kCmdBookBox = 507,
  kCmdChapterBox = 508,
  kCmdVerseBox = 509,

  kCmdHelp = 998,  // F1 and every help button

  kCmdExit = 24310,
  kCmdLanguageSwitch = 0xF200,
};

// Controls of the main dialog.
enum MainDialogControl : int {
  kCtlFoundCount = 500,
  kCtlFoundList = 503,
  kCtlDictionaryButton = 504,
  kCtlQueryBox = 505,
  kCtlTextView = 506,
  kCtlListFrame = 700,
  kCtlQueryFrame = 701,
  kCtlTextFrame = 702,
  kCtlFoundLabel = 703,
};

// Bar identifiers.
inline constexpr int kToolBarId = 32001;
inline constexpr int kStatusBarId = 32040;

// Help contexts (help.h maps them to pages).
enum HelpContext : int {
  kHelpContents = 0,
  kHelpMainWindow = 205,
  kHelpCopy = 210,
  kHelpBooks = 220,
  kHelpTopics = 230,
  kHelpChooseVerse = 240,
  kHelpDictionary = 260,
};

}  // namespace zelmar
