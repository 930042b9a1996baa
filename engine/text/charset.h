#pragma once
// Character tables: code pages 866 (the database text, all matching) and 1251 (the
// user interface), the letters that label lettered verses, and the map from keys of
// a Latin keyboard layout to the Cyrillic letters on the same keys (ЙЦУКЕН).
// All tables are constant; every text here is a byte string, not UTF-8.

namespace zelmar {

// The 30 verse letters а б в г д е ж з и к л м н о п р с т у ф х ц ч ш щ ъ ы ь э ю
// (no й, ё, я), zero-terminated: in code page 1251 (names of verses) and in 866
// (letter labels in the database text).
inline constexpr int kVerseLetterCount = 30;
extern const unsigned char verseLetters[kVerseLetterCount + 1];
extern const unsigned char verseLettersDos[kVerseLetterCount + 1];

// Entry (code - 65) for the character codes 'A' (65) .. 'z' (122): the 1251 letter on
// that key. The six entries for '[' .. '`' are fillers and never used.
inline constexpr int kLatinToCyrillicSize = 58;
extern const unsigned char latinToCyrillic[kLatinToCyrillicSize];

// The virtual-key codes that carry a Cyrillic letter (A..Z, [ ] , . ; '),
// zero-terminated.
extern const unsigned char cyrillicKeys[33];

// Entry i: the code of byte 128 + i in the other code page.
extern const unsigned char dosToWindows[128];
extern const unsigned char windowsToDos[128];

// Convert a zero-terminated text character for character, terminator included.
// target may be source (in place); the length never changes.
void DosToWindowsText(const char* source, char* target);
void WindowsToDosText(const char* source, char* target);

// Lower case in code page 1251: A-Z, А-Я and Ё; any other byte unchanged.
unsigned char Lower1251(unsigned char c);

// True when the virtual-key code is one of cyrillicKeys.
bool IsLetterKey(int key);
// The upper-case 1251 letter on a letter key; any other key code unchanged.
int KeyToCyrillic(int key);
// The 1251 letter for a character typed on a Latin layout; others unchanged.
int TypedCharToCyrillic(int ch);

// Position 0..29 of a letter in verseLetters (1251), or -1.
int VerseLetterIndex(unsigned char letter1251);
// Position 0..29 of a letter in verseLettersDos (866), or -1.
int VerseLetterIndexDos(unsigned char letter866);

}  // namespace zelmar
