#pragma once
// What the main window asks of its client, the main dialog: the frame handles its
// own commands (exit, the language switch) and passes every other one on.
class QWidget;

namespace zelmar {

class ZelmarFrameWindow;

class FrameClient {
 public:
  virtual ~FrameClient() = default;

  virtual QWidget* ClientWidget() = 0;
  // Called once the frame has built its bars, before its set-up.
  virtual void AttachFrame(ZelmarFrameWindow* frame) = 0;
  // Called at the end of the frame's set-up (boxes filled, language applied).
  virtual void FrameReady() {}
  // True when the client handled the command.
  virtual bool HandleCommand(int command) = 0;
  virtual bool IsCommandEnabled(int command) const = 0;
  // A selection was chosen in the tool bar's book (507), chapter (508) or verse
  // (509) box.
  virtual void ToolBarBoxChosen(int id) = 0;
  // One turn of idle processing; true when more work is pending.
  virtual bool IdleTurn() = 0;
  // Asked before the frame closes; false keeps it open.
  virtual bool CanClose() = 0;
};

}  // namespace zelmar
