#include "ui/shell/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside a namespace.
static void InitZelmarResources() { Q_INIT_RESOURCE(zelmar); }

namespace zelmar {

void InitProgramResources() {
  static const bool done = [] {
    InitZelmarResources();
    return true;
  }();
  (void)done;
}

}  // namespace zelmar
