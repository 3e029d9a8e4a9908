/*
 * Runs a message box as a window model in its own modal run and returns the result.
 */
#include "window/LayerMessageBox.h"

#include "window/MessageLoop.h"
#include "window/WindowModel.h"

namespace platform {

int RunMessageBox(const MessageBoxRequest& request, WindowModel* owner) {
    if (CurrentWindowHost() == nullptr) {
        return IDOK;
    }
    MessageLoop& loop = MessageLoop::Current();
    // Tested before the model exists, so a pending stop opens no window.
    if (loop.Queue()->StopRequested()) {
        return DefaultMessageBoxAnswer(request.type);
    }
    WindowModel box(request, owner != nullptr ? owner : loop.TopModal());
    box.State().modal = true;
    box.Show(true);
    loop.RunModal(box);
    return box.Result();
}

}  // namespace platform
