#pragma once
// Copying to the clipboard: the references of the found verses, the found verses
// with their text, the text selected in the text view, or that selection with the
// name of its chapter. OK replaces the clipboard's contents with one plain text.
#include <QDialog>
#include <QString>

#include "engine/search/bit_vector.h"
#include "engine/text/bible.h"

class QRadioButton;

namespace zelmar {

class HilitedEdit;

enum CopyControl : int {
  kCtlCopyReferences = 300,
  kCtlCopyVersesWithText = 301,
  kCtlCopySelection = 302,
  kCtlCopySelectionWithChapter = 303,
};

class CopyDialog : public QDialog {
  Q_OBJECT

 public:
  // found: the found verses; view: the text view whose selection is offered (may
  // be null: no selection); current: the verse whose chapter the view shows.
  CopyDialog(QWidget* parent, const BitVector& found, const HilitedEdit* view, const TVerse& current);

  // 1 after OK (the clipboard holds the text), 2 after Cancel.
  int Run();

  QRadioButton* choice(int control) const;
  // The text OK put on the clipboard last, Unicode.
  const QString& copiedText() const { return copied_; }

 public slots:
  void accept() override;

 private:
  // The text of the checked choice (code page 1251); empty when a limit question
  // was answered with Cancel or nothing is checked.
  std::string BuildText();

  const BitVector& found_;
  const HilitedEdit* view_;
  TVerse current_;
  QRadioButton* choices_[4] = {};
  QString copied_;
};

// The questions asked before copying only the first verses.
QString ReferenceLimitQuestion();
QString TextLimitQuestion();

}  // namespace zelmar
