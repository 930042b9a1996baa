#pragma once
// Texts that follow the menu language: the ten captions of the main window and the
// dialogs. The language switch of the main window sets them.
#include <QString>

namespace zelmar {

enum CaptionIndex : int {
  kCaptionMainWindow = 0,  // also the default title of message boxes
  kCaptionDictionary = 1,
  kCaptionTopics = 2,
  kCaptionSaveFound = 3,
  kCaptionAbout = 4,
  kCaptionJumpToVerse = 5,
  kCaptionInsertVerse = 6,
  kCaptionInsertVerseIntoTopic = 7,
  kCaptionCopy = 8,
  kCaptionBooks = 9,
  kCaptionCount = 10,
};

// Entries 0..9 for the language last applied (Russian before any switch).
extern QString InterfaceCaptions[kCaptionCount];

// Fills InterfaceCaptions with the Russian or the English column.
void SetInterfaceCaptions(bool russian);

// The Russian and English texts of one caption, whatever the current language.
QString RussianCaption(int index);
QString EnglishCaption(int index);

}  // namespace zelmar

namespace zelmar {

// The application's name, the default title of message boxes: empty until the
// main window applies a language, then entry 0 of InterfaceCaptions.
extern QString applicationName;

}  // namespace zelmar
