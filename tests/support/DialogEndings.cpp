/*
 * Defines the endings as actions on a scripted window: button clicks, keys, closing, and a stop of
 * the message loop.
 */
#include "support/DialogEndings.h"

#include "window/WindowMessages.h"

namespace dialog_endings {

const Action kClickOk = [](platform::ScriptedWindow& w) { w.Click(IDOK); };
const Action kClickCancel = [](platform::ScriptedWindow& w) { w.Click(IDCANCEL); };
const Action kEnter = [](platform::ScriptedWindow& w) { w.Key(VK_RETURN); };
const Action kEscape = [](platform::ScriptedWindow& w) { w.Key(VK_ESCAPE); };
const Action kClose = [](platform::ScriptedWindow& w) { w.Close(); };
// The stop goes to the current loop's queue, not the window, so ExpectEndings clears it before the
// next dialog runs.
const Action kStop = [](platform::ScriptedWindow&) {
    platform::MessageLoop::Current().Queue()->RequestStop();
};

}  // namespace dialog_endings
