#pragma once

#include <memory>
#include <vector>

#include "window/WindowHost.h"

class QImage;
class QWidget;

namespace platform {

// The host that shows the layer's windows as Qt widgets on the GUI thread. Construct it on the
// GUI thread once the QApplication exists, install it (SetWindowHost), and run the dialogs on
// other threads: the host builds each window from its template (fixed base units per font, fonts
// through the substitution table), mirrors the model, shows the pictures the code drew, forwards
// the user's input to the window's loop, and shows message boxes modal to their owner. Keys are
// held back from the widgets and handed to the window's key filter first; those it lets through are
// delivered to the widget afterwards.
class QtWindowHost final : public WindowHost {
public:
    QtWindowHost();
    ~QtWindowHost() override;
    QtWindowHost(const QtWindowHost&) = delete;
    QtWindowHost& operator=(const QtWindowHost&) = delete;

    void Create(const WindowLink& link, const WindowUpdate& initial) override;
    void Update(const WindowUpdate& update) override;
    void Destroy(WindowId id) override;
    void PassKey(WindowId id, const KeyInput& key) override;

    // The window as drawn, once the GUI thread has taken every update sent before; a null image
    // when it is not open. From the window's thread (or the GUI thread).
    QImage Grab(WindowId id);

    // For tests and tools, on the GUI thread: the window's widget, a control's widget (the first
    // with that id), and the newest shown window of a template (0 for none).
    QWidget* Widget(WindowId id) const;
    QWidget* ControlWidget(WindowId id, int controlId) const;
    WindowId FindShown(int templateId) const;
    // The open dialog windows, oldest first; a control's state as the model last sent it (null
    // when there is none); every message box shown so far, oldest first; the open box (null).
    std::vector<WindowId> Dialogs() const;
    int TemplateOf(WindowId id) const;
    const ControlState* Control(WindowId id, int controlId) const;
    // The first visible control of the window whose picture text is `text` (0: none).
    int ControlShowing(WindowId id, const CString& text) const;
    const std::vector<MessageBoxRequest>& ShownBoxes() const;
    QWidget* OpenBox() const;

    class Core;

private:
    std::unique_ptr<Core> core_;
};

}  // namespace platform
