#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "window/HeadlessHost.h"
#include "window/MessageLoop.h"

// The ways a user or the service ends a dialog on the headless host, and a check that runs a
// dialog once for each and compares its result: one table of endings a dialog.
//
//   const Ending endings[] = {{"OK", kClickOk, IDOK}, {"Esc", kEscape, IDCANCEL}, ...};
//   ExpectEndings<CMemoDialog>(212, endings);
namespace dialog_endings {

using Action = std::function<void(platform::ScriptedWindow&)>;

struct Ending {
    const char* name;
    Action act;
    int result;
};

extern const Action kClickOk;
extern const Action kClickCancel;
extern const Action kEnter;
extern const Action kEscape;
extern const Action kClose;
extern const Action kStop;  // the stop of the loop, as when the service ends

// Runs a Dialog (default-constructed) once for each ending on a host of its own.
template <class Dialog>
void ExpectEndings(int templateId, std::span<const Ending> endings) {
    for (const Ending& ending : endings) {
        platform::HeadlessHost scripted;
        scripted.OnShow(templateId, ending.act);
        Dialog dialog;
        EXPECT_EQ(dialog.DoModal(), ending.result) << ending.name;
        platform::MessageLoop::Current().Queue()->ClearStop();
    }
}

}  // namespace dialog_endings
