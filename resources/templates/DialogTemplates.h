#pragma once

#include "window/TemplateSource.h"

namespace resources {

// Every dialog template of the program, for the window layer (platform::ScopedDialogTemplates).
platform::DialogTemplates ProgramDialogTemplates();

}  // namespace resources
