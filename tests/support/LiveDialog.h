#pragma once

#include <stdexcept>

#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"
#include "window/WindowModel.h"

// The dialog object behind a window a script was shown, when the dialog lives on the handler's
// stack out of the test's reach (std::logic_error when it is not of that class). For the script's
// own thread, while the window is open.
template <class Dialog>
Dialog& LiveDialog(const platform::ScriptedWindow& window) {
    platform::WindowModel* model = platform::MessageLoop::Current().Find(window.Id());
    auto* dialog = model == nullptr ? nullptr : dynamic_cast<Dialog*>(model->Dialog());
    if (dialog == nullptr) {
        throw std::logic_error("the window is not of that dialog class");
    }
    return *dialog;
}
