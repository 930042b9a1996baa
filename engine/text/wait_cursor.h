#pragma once
// The engine's long operations (decoding a chapter, reading a verse) show the wait
// cursor while they run. The engine knows no windows: a front end that has a
// cursor installs a handler, which is called with true at the start and false at
// the end of each such operation.

namespace zelmar {

using WaitCursorHandler = void (*)(bool busy);
void SetWaitCursorHandler(WaitCursorHandler handler);

// Shows the wait cursor for the life of the object.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace zelmar
