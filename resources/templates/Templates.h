#pragma once

#include "window/DialogTemplate.h"

// The dialog templates of the program, one file each, listed in DialogTemplates.cpp.
namespace resources {

extern const platform::DialogTemplate kTemplate190;  // the summary of a transfer
extern const platform::DialogTemplate kTemplate191;  // the card re-insert prompt
extern const platform::DialogTemplate kTemplate193;  // the transfer confirmation
extern const platform::DialogTemplate kTemplate194;  // passbook to passbook transfer input
extern const platform::DialogTemplate kTemplate195;  // passbook to giro transfer input
extern const platform::DialogTemplate kTemplate196;  // giro to passbook transfer input
extern const platform::DialogTemplate kTemplate197;  // giro to giro transfer input
extern const platform::DialogTemplate kTemplate199;  // public donation input
extern const platform::DialogTemplate kTemplate207;  // the application confirmation
extern const platform::DialogTemplate kTemplate208;  // the confirmation of a "TransOLMAR"
extern const platform::DialogTemplate kTemplate211;  // the version window
extern const platform::DialogTemplate kTemplate212;  // the remark editor
extern const platform::DialogTemplate kTemplate214;  // transfer confirmation, both remarks
extern const platform::DialogTemplate kTemplate215;  // transfer confirmation, other's remark
extern const platform::DialogTemplate kTemplate216;  // transfer confirmation, remark to oneself
extern const platform::DialogTemplate kTemplate218;  // mobile transfer confirmation, postal
extern const platform::DialogTemplate kTemplate219;  // mobile transfer confirmation, bank card
extern const platform::DialogTemplate kTemplate222;  // the anti-fraud warning
extern const platform::DialogTemplate kTemplate223;  // transfer confirmation with the account name
extern const platform::DialogTemplate kTemplate224;  // with the account name, both remarks
extern const platform::DialogTemplate kTemplate225;  // with the account name, other's remark
extern const platform::DialogTemplate kTemplate226;  // with the account name, own remark

}  // namespace resources
