#pragma once

#include <string>
#include <string_view>

#include "session/IfdContext.h"

class CWnd;

// The card steps of a confirm press, shared by the confirmation dialogs. Their boxes are owned
// by the dialog and carry the program's name as caption unless said otherwise.

enum class ReinsertOutcome {
    Reconnected,  // the card was pulled out and put back, and the session connected to it again
    NotInTime,    // the prompt's budget ran out: the box was shown, the dialog stays open
    Failed,       // the prompt could not be shown, or the reconnection failed: end with 2
};

// Has the customer pull the card out and insert it again within `budget` polls, then connects
// the reader and the card again, tracing "after calling IFD_ConnectReader in <who>\n" and
// "after calling IFD_ConnectCard in <who>\n".
ReinsertOutcome ReinsertCard(CWnd& dialog, IfdContext& card, int budget,
                             std::string_view readerName, std::u16string_view who);

// True when the card in the reader reads as the one the transaction began with (its issuer id
// and primary account, status word 9000); otherwise shows the mismatch box (caption "轉帳交易").
bool CheckSameCard(CWnd& dialog, IfdContext& card, const std::string& issuerId,
                   const std::string& account);
