/*
 * Loads the key on the first call and returns that same peer afterwards; a failed load throws, and
 * the next call tries again.
 */
#include "support/DevelopmentPeer.h"

#include <stdexcept>

const BankPeer& DevelopmentPeer() {
    static const BankPeer peer = [] {
        BankPeer loaded;
        if (!loaded.LoadPrivateKey(ATM_TEST_PRIVATE_KEY)) {
            throw std::runtime_error("cannot read " ATM_TEST_PRIVATE_KEY);
        }
        return loaded;
    }();
    return peer;
}
