/*
 * Gathers pointers to templates defined in their own files and finds one by its id.
 */
#include <iterator>

#include "resources/templates/Templates.h"
#include "window/DialogTemplate.h"

namespace {

// Every template of the program; one line a template.
const platform::DialogTemplate* const kTemplates[] = {
    &resources::kTemplate190, &resources::kTemplate191, &resources::kTemplate211,
    &resources::kTemplate212, &resources::kTemplate222,
};

}  // namespace

// An id without a row in kTemplates, such as 192, gives null.
const platform::DialogTemplate* FindDialogTemplate(int id) {
    for (const platform::DialogTemplate* found : kTemplates) {
        if (found->id == id) {
            return found;
        }
    }
    return nullptr;
}
