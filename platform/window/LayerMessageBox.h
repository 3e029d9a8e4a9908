#pragma once

#include "base/MessageBox.h"

namespace platform {

class WindowModel;

// Shows a message box as a nested modal run on the calling thread, owned by `owner` (null: the
// thread's innermost modal window), and returns the answer. Without a host it answers IDOK; while
// a stop is requested it answers as closing the box would.
int RunMessageBox(const MessageBoxRequest& request, WindowModel* owner);

}  // namespace platform
