/*
 * Keeps one process-wide table of dialog templates behind a mutex. The span does not own its
 * entries, so the table must outlive its installation.
 */
#include "window/TemplateSource.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

struct Installed {
    std::mutex lock;
    DialogTemplates templates;
};

Installed& TheInstalled() {
    static Installed installed;
    return installed;
}

}  // namespace

DialogTemplates ExchangeDialogTemplates(DialogTemplates templates) {
    Installed& installed = TheInstalled();
    const std::lock_guard guard(installed.lock);
    return std::exchange(installed.templates, templates);
}

const DialogTemplate* FindDialogTemplate(int id) {
    Installed& installed = TheInstalled();
    const std::lock_guard guard(installed.lock);
    // A linear search; when two templates share an id, the earlier one wins.
    for (const DialogTemplate* found : installed.templates) {
        if (found->id == id) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace platform
