#pragma once
// The program's pictures, drawn in code: the tool bar buttons (by their bitmap
// numbers), the main window's icon (701) and the icon of the message and about
// dialogs (702).
#include <QIcon>
#include <QPixmap>

namespace zelmar {

enum PictureId : int {
  kPictureSearch = 637,
  kPictureModeReplace = 610,
  kPictureModeRefine = 611,
  kPictureModeInclude = 612,
  kPictureModeExclude = 613,
  kPictureBooks = 620,
  kPictureInsertVerse = 633,
  kPictureDeleteVerse = 632,
  kPictureClearList = 642,
  kPictureSaveFound = 641,
  kPictureTopics = 640,
  kPicturePreviousChapter = 634,
  kPictureNextChapter = 635,
  kPictureCopy = 622,
  kPictureHelp = 621,
  kPictureMainWindow = 701,
  kPictureMessage = 702,
};

// A tool bar picture: 20 by 20 pixels (20 by 19 for the chapter arrows), also
// drawn at twice the size for high-density screens. Null for an unknown number.
QIcon ToolBarIcon(int pictureId);
// The main window's icon.
QIcon MainWindowIcon();
// The icon of the message and about dialogs, side by side pixels.
QPixmap MessagePicture(int side);

}  // namespace zelmar
