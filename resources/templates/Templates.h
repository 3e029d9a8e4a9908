#pragma once

#include "window/DialogTemplate.h"

// The dialog templates of the program, one file each, listed in DialogTemplates.cpp.
namespace resources {

extern const platform::DialogTemplate kTemplate190;  // the summary of a transfer
extern const platform::DialogTemplate kTemplate191;  // the card re-insert prompt
extern const platform::DialogTemplate kTemplate194;  // passbook to passbook transfer input
extern const platform::DialogTemplate kTemplate195;  // passbook to giro transfer input
extern const platform::DialogTemplate kTemplate196;  // giro to passbook transfer input
extern const platform::DialogTemplate kTemplate197;  // giro to giro transfer input
extern const platform::DialogTemplate kTemplate199;  // public donation input
extern const platform::DialogTemplate kTemplate206;  // certificate download password
extern const platform::DialogTemplate kTemplate209;  // card-less withdrawal password
extern const platform::DialogTemplate kTemplate210;  // device-binding password
extern const platform::DialogTemplate kTemplate211;  // the version window
extern const platform::DialogTemplate kTemplate212;  // the remark editor
extern const platform::DialogTemplate kTemplate220;  // bank-card mobile-number transfer input
extern const platform::DialogTemplate kTemplate221;  // postal mobile-number transfer input
extern const platform::DialogTemplate kTemplate222;  // the anti-fraud warning

}  // namespace resources
