/*
 * Keeps the window and dialog captions as a fixed table of UTF-8 pairs and publishes one column of
 * it as QStrings. SetInterfaceCaptions copies a column into the shared array through the two
 * lookup functions, which can also be called directly without touching that array. Text already
 * taken from the array does not change with a switch, so a caller must read it again.
 */
#include "ui/shell/captions.h"

namespace zelmar {

namespace {

struct CaptionPair {
  const char* russian;
  const char* english;
};

const CaptionPair kCaptions[kCaptionCount] = {
    {"Зельмар", "Zelmar Guide - Synodal Edition"},
    {"Словарь", "Dictionary"},
    {"Тематический указатель", "Topics catalogue"},
    {"Сохранение найденного", "Save search result"},
    {"О программе", "About"},
    {"Перейти к стиху", "Jump to verse"},
    {"Добавить стих в найденное", "Insert verse into list"},
    {"Добавить стих к теме", "Insert verse into topic"},
    {"Копирование", "Copy"},
    {"Книги", "Books"},
};

}  // namespace

// The table holds only literal pointers, so it is ready before these strings are built at
// start-up.
QString InterfaceCaptions[kCaptionCount] = {
    QString::fromUtf8(kCaptions[0].russian), QString::fromUtf8(kCaptions[1].russian),
    QString::fromUtf8(kCaptions[2].russian), QString::fromUtf8(kCaptions[3].russian),
    QString::fromUtf8(kCaptions[4].russian), QString::fromUtf8(kCaptions[5].russian),
    QString::fromUtf8(kCaptions[6].russian), QString::fromUtf8(kCaptions[7].russian),
    QString::fromUtf8(kCaptions[8].russian), QString::fromUtf8(kCaptions[9].russian),
};

void SetInterfaceCaptions(bool russian) {
  for (int i = 0; i < kCaptionCount; ++i) {
    InterfaceCaptions[i] = russian ? RussianCaption(i) : EnglishCaption(i);
  }
}

// An index outside 0..9 gives a null QString.
QString RussianCaption(int index) {
  return index >= 0 && index < kCaptionCount ? QString::fromUtf8(kCaptions[index].russian) : QString();
}

QString EnglishCaption(int index) {
  return index >= 0 && index < kCaptionCount ? QString::fromUtf8(kCaptions[index].english) : QString();
}

QString applicationName;

}  // namespace zelmar
