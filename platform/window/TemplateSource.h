#pragma once

#include <span>

#include "base/ScopedInstall.h"
#include "window/DialogTemplate.h"

// The dialog templates the program hands the window layer: a table it owns, searched by id when
// a dialog opens by template id. The executable installs its templates at start; a test installs
// the ones it shows.
namespace platform {

using DialogTemplates = std::span<const DialogTemplate* const>;

// Installs a table (empty: none) and returns the one it replaces.
DialogTemplates ExchangeDialogTemplates(DialogTemplates templates);

using ScopedDialogTemplates = ScopedInstall<DialogTemplates, &ExchangeDialogTemplates>;

// The installed template with this id, or null.
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace platform
