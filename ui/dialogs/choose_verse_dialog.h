#pragma once
// Choosing one verse by book, chapter and verse, with the text of the verse under
// the cursor shown below the lists. The dialog edits a verse reference that the
// caller owns: the lists start at it and OK writes the chosen verse back.
#include <QDialog>
#include <QString>

#include "engine/text/bible.h"

class QComboBox;
class QLabel;

namespace zelmar {

enum ChooseVerseControl : int {
  kCtlVerseBook = 201,
  kCtlVerseChapter = 202,
  kCtlVerseNumber = 203,
  kCtlVersePreview = 204,
};

// Fills chapters with the chapter numbers of book ("%d", from the book's numbering
// base); a book without chapters disables both lists. Selects nothing.
void FillChapterCombo(const TBook& book, QComboBox* chapters, QComboBox* verses);
// Fills verses with the verse numbers of chapter, each followed by its letter
// ("%d%c"); a chapter without verses disables the list. Selects nothing.
void FillVerseCombo(const TChapter& chapter, QComboBox* verses);

class ChooseVerseDialog : public QDialog {
  Q_OBJECT

 public:
  // caption: one of the three captions of its uses; verse: the caller's reference.
  ChooseVerseDialog(QWidget* parent, const QString& caption, TVerse* verse);

  // 1 after OK (the caller's verse holds the chosen one), 2 after Cancel.
  int Run();

  QComboBox* bookList() const { return books_; }
  QComboBox* chapterList() const { return chapters_; }
  QComboBox* verseList() const { return verses_; }
  QLabel* preview() const { return preview_; }

  // Shows the text of verse in the pane, as the reader sees it.
  void ShowVersePreview(const TVerse& verse);

 public slots:
  void accept() override;

 private:
  void BookChanged();
  void ChapterChanged();
  void VerseChanged();
  // The book, chapter and verse of the lists' current selections.
  TBook SelectedBook() const;
  TChapter SelectedChapter() const;
  TVerse SelectedVerse() const;
  void Select(QComboBox* list, int position);

  TVerse* verse_;
  QComboBox* books_ = nullptr;
  QComboBox* chapters_ = nullptr;
  QComboBox* verses_ = nullptr;
  QLabel* preview_ = nullptr;
  bool filling_ = false;
};

// The messages of OK when the lists hold no chapter or no verse.
QString BookNotAvailableMessage();
QString ChapterNotAvailableMessage();

}  // namespace zelmar
