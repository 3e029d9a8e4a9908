#pragma once

#include "peer/BankPeer.h"

// The bank's side for the settings of the build, with the private key the tests are given
// (ATM_TEST_PRIVATE_KEY: the development key unless the build says otherwise).
const BankPeer& DevelopmentPeer();
