/*
 * Lends the session's Ifd and Form to a modal dialog by address and returns its result unmapped.
 */
#include "commands/TransOlmarConfirmation.h"

#include "confirm/OlmarFConfirm.h"
#include "session/ATMUtility.h"

std::int32_t RunTransOlmarConfirmation(CATMUtility& state) {
    COLMARFConfirm dialog;
    dialog.CardContext = &state.Ifd;
    dialog.SetData(&state.Form);
    return static_cast<std::int32_t>(dialog.DoModal());
}
