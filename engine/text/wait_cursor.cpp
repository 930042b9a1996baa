/*
 * One handler serves the whole process; nested cursors each call it, so it may see true, true,
 * false, false.
 */
#include "engine/text/wait_cursor.h"

namespace zelmar {
namespace {
WaitCursorHandler handler = nullptr;
}  // namespace

void SetWaitCursorHandler(WaitCursorHandler h) { handler = h; }

WaitCursor::WaitCursor() {
  if (handler != nullptr) handler(true);
}

WaitCursor::~WaitCursor() {
  if (handler != nullptr) handler(false);
}

}  // namespace zelmar
