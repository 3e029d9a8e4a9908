// Linked into a test program that shows the program's dialogs: their templates are installed for
// the whole run, as the executable installs them at start.
#include "resources/templates/DialogTemplates.h"

namespace {

const platform::ScopedDialogTemplates kProgramTemplates(resources::ProgramDialogTemplates());

}  // namespace
