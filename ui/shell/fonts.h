#pragma once
// The program's screen face "ZM Font" and the fonts the windows share.
//
// The face comes from a font file that the program installs next to itself
// (kProgramFontFile, a Cyrillic TrueType file; kProgramBoldFontFile beside it is
// optional). Adding it registers the file with the application's font database
// and makes the family "ZM Font" resolve to it; removing it undoes both.
#include <QFont>
#include <QString>
#include <QStringList>

namespace zelmar {

inline constexpr const char* kProgramFace = "ZM Font";
inline constexpr const char* kProgramFontFile = "zmfont.ttf";
inline constexpr const char* kProgramBoldFontFile = "zmfontb.ttf";

// The folders where the font file is looked for, in order: the program file's
// folder, then the data directory.
QStringList ProgramFontFolders(const QString& dataDirectory);

// Adds the font file from the first folder that has it. False when none has it or
// the file is not a usable font. Calling it again first removes what was added.
bool AddProgramFont(const QStringList& folders);
// Removes what AddProgramFont added; false when nothing was added.
bool RemoveProgramFont();
// The file that was added, empty when none.
QString AddedProgramFontFile();

// The shared fonts, all of the face "ZM Font". Null outside the life of the
// application object (ZelmarApp creates and deletes them).
extern QFont* SmallFont;      // 8 points: status bar, small lists
extern QFont* SmallBoldFont;  // 8 points bold
extern QFont* TextFont;       // 10 points: tool bar boxes, the text view
extern QFont* UserFont;       // the text font the user chose, null until then

// A font of the program's face in the given size and weight.
QFont ProgramFont(int points, QFont::Weight weight = QFont::Normal);
void CreateSharedFonts();
void DeleteSharedFonts();
// Replaces UserFont with font.
void SetUserFont(const QFont& font);

}  // namespace zelmar
