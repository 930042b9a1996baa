#pragma once
// The about dialog: the product title and a few lines about it; OK closes it.
#include <QDialog>

namespace zelmar {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent);
};

// Runs the about dialog over parent, captioned for the current menu language.
void RunAboutDialog(QWidget* parent);

}  // namespace zelmar
