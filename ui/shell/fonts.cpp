/*
 * Registers the program's font files with Qt and owns the font objects that the windows share.
 * AddProgramFont takes the files from the first usable folder and maps the program's face name to
 * the family found there; ProgramFont then asks for that face by name. The registered ids are
 * remembered so that RemoveProgramFont can undo the registration.
 */
#include "ui/shell/fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>

namespace zelmar {

QFont* SmallFont = nullptr;
QFont* SmallBoldFont = nullptr;
QFont* TextFont = nullptr;
QFont* UserFont = nullptr;

namespace {

QList<int> addedFontIds;
QString addedFile;

// Returns the font id, or -1 with family untouched. Zero is a valid id, which is why callers test
// for a negative value.
int AddFile(const QString& path, QString* family) {
  if (!QFile::exists(path)) return -1;
  const int id = QFontDatabase::addApplicationFont(path);
  if (id < 0) return -1;
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  // A file that registers but offers no family cannot be named, so its registration is undone
  // before failing.
  if (families.isEmpty()) {
    QFontDatabase::removeApplicationFont(id);
    return -1;
  }
  *family = families.front();
  return id;
}

}  // namespace

QStringList ProgramFontFolders(const QString& dataDirectory) {
  QStringList folders;
  if (QCoreApplication::instance() != nullptr) folders << QCoreApplication::applicationDirPath();
  if (!dataDirectory.isEmpty()) folders << dataDirectory;
  return folders;
}

bool AddProgramFont(const QStringList& folders) {
  RemoveProgramFont();
  for (const QString& folder : folders) {
    QString family;
    const int id = AddFile(QDir(folder).filePath(QString::fromLatin1(kProgramFontFile)), &family);
    // A missing or unusable file only moves the search on to the next folder.
    if (id < 0) continue;
    addedFontIds << id;
    addedFile = QDir(folder).filePath(QString::fromLatin1(kProgramFontFile));
    QString boldFamily;
    const int boldId =
        AddFile(QDir(folder).filePath(QString::fromLatin1(kProgramBoldFontFile)), &boldFamily);
    if (boldId >= 0) addedFontIds << boldId;
    // insertSubstitution appends to the existing list, so the list is cleared first to leave this
    // family as the only substitute.
    QFont::removeSubstitutions(QString::fromLatin1(kProgramFace));
    QFont::insertSubstitution(QString::fromLatin1(kProgramFace), family);
    return true;
  }
  return false;
}

bool RemoveProgramFont() {
  if (addedFontIds.isEmpty()) return false;
  for (const int id : addedFontIds) QFontDatabase::removeApplicationFont(id);
  addedFontIds.clear();
  addedFile.clear();
  QFont::removeSubstitutions(QString::fromLatin1(kProgramFace));
  return true;
}

QString AddedProgramFontFile() { return addedFile; }

QFont ProgramFont(int points, QFont::Weight weight) {
  QFont font(QString::fromLatin1(kProgramFace));
  font.setPointSize(points);
  font.setWeight(weight);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// Starting with the deletion makes a repeated call free the old fonts, including the user's chosen
// one, which is not recreated here.
void CreateSharedFonts() {
  DeleteSharedFonts();
  SmallFont = new QFont(ProgramFont(8));
  SmallBoldFont = new QFont(ProgramFont(8, QFont::Bold));
  TextFont = new QFont(ProgramFont(10));
}

void DeleteSharedFonts() {
  delete SmallFont;
  delete SmallBoldFont;
  delete TextFont;
  delete UserFont;
  // The null values make a second deletion harmless and let code that tests the pointers fall back
  // to ProgramFont.
  SmallFont = SmallBoldFont = TextFont = UserFont = nullptr;
}

void SetUserFont(const QFont& font) {
  delete UserFont;
  UserFont = new QFont(font);
}

}  // namespace zelmar
