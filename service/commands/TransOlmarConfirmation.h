#pragma once

#include <cstdint>

class CATMUtility;

// Runs the confirmation the page asks for before "TransOLMAR" commits, on the session's card and
// record; the dialog's result (0 lets the command go on).
std::int32_t RunTransOlmarConfirmation(CATMUtility& state);
