/*
 * Picks the resource manager in use: the installed one, held as an atomic pointer without
 * ownership, or else a pcsc-lite one built on first use.
 */
#include "pcsc/Pcsc.h"

#include <atomic>

#include "pcsc/PcscLite.h"

namespace platform {
namespace {

std::atomic<Pcsc*>& Installed() {
    static std::atomic<Pcsc*> pcsc{nullptr};
    return pcsc;
}

}  // namespace

Pcsc& CurrentPcsc() {
    static PcscLite machine;
    Pcsc* const installed = Installed().load();
    if (installed != nullptr) {
        return *installed;
    }
    return machine;
}

Pcsc* ExchangePcsc(Pcsc* pcsc) {
    return Installed().exchange(pcsc);
}

}  // namespace platform
