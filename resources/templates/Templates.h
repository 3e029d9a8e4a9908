#pragma once

#include "window/DialogTemplate.h"

// The dialog templates of the program, one file each, listed in DialogTemplates.cpp.
namespace resources {

extern const platform::DialogTemplate kTemplate190;  // the summary of a transfer
extern const platform::DialogTemplate kTemplate191;  // the card re-insert prompt
extern const platform::DialogTemplate kTemplate193;  // the transfer confirmation
extern const platform::DialogTemplate kTemplate207;  // the application confirmation
extern const platform::DialogTemplate kTemplate208;  // the confirmation of a "TransOLMAR"
extern const platform::DialogTemplate kTemplate214;  // the transfer confirmation with both remarks
extern const platform::DialogTemplate
    kTemplate215;  // the transfer confirmation with the remark to the other party
extern const platform::DialogTemplate
    kTemplate216;  // the transfer confirmation with the remark to oneself
extern const platform::DialogTemplate
    kTemplate218;  // the mobile-number transfer confirmation, postal card
extern const platform::DialogTemplate
    kTemplate219;  // the mobile-number transfer confirmation, bank card
extern const platform::DialogTemplate
    kTemplate223;  // the transfer confirmation with the account name
extern const platform::DialogTemplate
    kTemplate224;  // the transfer confirmation with account name and both remarks
extern const platform::DialogTemplate
    kTemplate225;  // the transfer confirmation with account name and the remark to the other party
extern const platform::DialogTemplate
    kTemplate226;  // the transfer confirmation with account name and the remark to oneself
extern const platform::DialogTemplate kTemplate211;  // the version window
extern const platform::DialogTemplate kTemplate212;  // the remark editor
extern const platform::DialogTemplate kTemplate222;  // the anti-fraud warning

}  // namespace resources
