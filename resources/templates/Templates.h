#pragma once

#include "window/DialogTemplate.h"

// The dialog templates of the program, one file each, listed in DialogTemplates.cpp.
namespace resources {

extern const platform::DialogTemplate kTemplate190;  // the summary of a transfer
extern const platform::DialogTemplate kTemplate191;  // the card re-insert prompt
extern const platform::DialogTemplate kTemplate211;  // the version window
extern const platform::DialogTemplate kTemplate212;  // the remark editor
extern const platform::DialogTemplate kTemplate222;  // the anti-fraud warning

}  // namespace resources
