/*
 * Checks the database files against their checksum list and words the outcome in Russian or
 * English. RunDatabaseCheck obtains a ManifestCheck, DatabaseCheckText turns it into a single
 * message, and FaultText supplies the reason for each damaged file.
 */
#include "ui/dialogs/database_check_box.h"

#include "engine/text/wait_cursor.h"
#include "ui/dialogs/message.h"

namespace zelmar {
namespace {

// The switch has no default; the empty string after it covers a value outside the listed faults.
QString FaultText(FileFault fault, bool russian) {
  switch (fault) {
    case FileFault::kNone: return russian ? QStringLiteral("цел") : QStringLiteral("sound");
    case FileFault::kMissing: return russian ? QStringLiteral("отсутствует") : QStringLiteral("missing");
    case FileFault::kNotRegular: return russian ? QStringLiteral("не обычный файл") : QStringLiteral("not a regular file");
    case FileFault::kUnreadable: return russian ? QStringLiteral("не читается") : QStringLiteral("cannot be read");
    case FileFault::kSizeDiffers: return russian ? QStringLiteral("другой размер") : QStringLiteral("another size");
    case FileFault::kDigestDiffers:
      return russian ? QStringLiteral("не совпадает контрольная сумма") : QStringLiteral("checksum differs");
    case FileFault::kNotListed: return russian ? QStringLiteral("нет в zelmar.sum") : QStringLiteral("not in zelmar.sum");
  }
  return QString();
}

}  // namespace

// The order of the tests matters: the per-file results are consulted only once the checksum list
// is known to be present and readable. Exactly one of the four outcomes is reported, and only the
// last names files.
QString DatabaseCheckText(const ManifestCheck& check, bool russian) {
  if (check.manifestMissing) {
    return russian ? QStringLiteral("В папке базы данных нет файла zelmar.sum: файлы нельзя проверить по "
                                    "контрольным суммам. Постройте базу данных заново.")
                   : QStringLiteral("The database folder has no zelmar.sum: the files cannot be checked against "
                                    "their checksums. Build the database again.");
  }
  if (!check.manifestProblem.empty()) {
    return (russian ? QStringLiteral("Файл контрольных сумм поврежден: ") : QStringLiteral("The checksum file is damaged: ")) +
           QString::fromStdString(check.manifestProblem);
  }
  if (check.DamagedCount() == 0) {
    return russian ? QStringLiteral("Все %1 файлов базы данных целы.").arg(check.files.size())
                   : QStringLiteral("All %1 database files are sound.").arg(check.files.size());
  }
  QString text = russian ? QStringLiteral("Повреждены файлы базы данных:") : QStringLiteral("Damaged database files:");
  for (const FileCheck& file : check.files) {
    if (file.fault == FileFault::kNone) continue;
    // Both arguments go in with one arg call, so a "%2" inside a file name is not mistaken for a
    // placeholder. A missing file "a.dat" adds the line "a.dat: missing".
    text += QStringLiteral("\n%1: %2").arg(QString::fromStdString(file.name), FaultText(file.fault, russian));
  }
  text += russian ? QStringLiteral("\nПостройте базу данных заново.") : QStringLiteral("\nBuild the database again.");
  return text;
}

void RunDatabaseCheck(QWidget* owner, const std::string& directory, bool russian) {
  ManifestCheck check;
  {
    // The block ends the wait cursor before the message box opens; check is declared outside it
    // because the message needs the result.
    WaitCursor busy;
    check = CheckAgainstManifest(directory);
  }
  // The answer is ignored, as the box only informs. Its icon depends on Sound(), its text on the
  // separate tests in DatabaseCheckText.
  ShowMessage(owner, DatabaseCheckText(check, russian),
              russian ? QStringLiteral("Проверка базы данных") : QStringLiteral("Database check"), kStyleOkCancel,
              check.Sound() ? kIconNone : kIconExclamation);
}

}  // namespace zelmar
