#pragma once

#include "DialogTemplate.h"

// The dialog templates of the program, one file each, listed in DialogTemplates.cpp.
namespace resources {

extern const platform::DialogTemplate kTemplate191;  // the card re-insert prompt
extern const platform::DialogTemplate kTemplate211;  // the version window

}  // namespace resources
