/*
 * Swaps in a recording message box handler on construction and puts the previous one back on
 * destruction.
 */
#include "support/MessageBoxRecorder.h"

MessageBoxRecorder::MessageBoxRecorder()
    : previous_(platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& box) {
          shown.push_back(box);
          return IDOK;
      })) {}

MessageBoxRecorder::~MessageBoxRecorder() {
    platform::SetMessageBoxHandler(previous_);
}
