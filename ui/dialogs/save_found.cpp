/*
 * Asks for a topic name in a loop and stores the found list under it, leaving only on success or
 * cancel. The name is written into found before the catalogue is tried, so found keeps it even
 * after a later cancel.
 */
#include "ui/dialogs/save_found.h"

#include <QString>

#include "engine/search/topic.h"
#include "engine/topics/topics_catalog.h"
#include "ui/dialogs/input_dialog.h"
#include "ui/dialogs/message.h"
#include "ui/shell/captions.h"
#include "ui/shell/codepage.h"

namespace zelmar {

namespace {

// The name typed last, for the whole run.
QString nameBuffer;
constexpr int kNameBufferSize = 99;

}  // namespace

int SaveFoundAsTopic(QWidget* parent, TopicsCatalog* catalogue, Topic& found) {
  // Each call starts with an empty field; only the passes of the loop share the typed name.
  nameBuffer.clear();
  for (;;) {
    RubberInputDialog input(parent, InterfaceCaptions[kCaptionSaveFound], QStringLiteral("Название темы"),
                            &nameBuffer, kNameBufferSize);
    if (input.Run() != 1) return 2;
    found.SetName(ToWindows(nameBuffer));
    if (catalogue != nullptr && catalogue->CreateTopic(found).ok()) return 1;
    ShowMessage(parent, QStringLiteral("Не могу сохранить найденное!"), QString(), kStyleOkCancel, kIconExclamation);
  }
}

}  // namespace zelmar
