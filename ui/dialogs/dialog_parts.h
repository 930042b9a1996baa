#pragma once
// The pieces the dialogs are laid out from: controls placed in dialog units of the
// dialog's font and named by their identifiers, so that code, F1 routing and the
// tests find each one by the number it has always had.
#include <QDialog>
#include <QString>

#include "ui/shell/dialog_units.h"

class QFrame;
class QLabel;
class QPushButton;

namespace zelmar {

// Gives dialog the program's face at 8 points and returns its dialog units.
DialogUnits UseDialogFont(QDialog* dialog);

// A push button with identifier id at x, y, width, height (dialog units).
QPushButton* AddPushButton(QDialog* dialog, const DialogUnits& du, int id, const QString& text, int x,
                           int y, int width, int height, bool isDefault = false);
// A sunken frame around other controls.
QFrame* AddFrame(QWidget* parent, const DialogUnits& du, int x, int y, int width, int height);
// A horizontal separator line.
QFrame* AddSeparator(QWidget* parent, const DialogUnits& du, int x, int y, int width);
// A static text.
QLabel* AddLabel(QWidget* parent, const DialogUnits& du, const QString& text, int x, int y, int width,
                 int height, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// Connects the help button (998) of dialog to the help window at context.
void ConnectHelpButton(QDialog* dialog, int context);

}  // namespace zelmar
