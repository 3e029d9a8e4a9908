#pragma once

#include <cstdint>

#include "session/IfdContext.h"
#include "session/ResultCodes.h"
#include "window/Dialog.h"

inline constexpr std::int32_t RC_CARDINOUT_FAILED = rc::kCardInOutFailed;
inline constexpr std::int32_t RC_CARDPROMPT_NOMEM = rc::kCardPromptNoMemory;

// Has the customer pull the card out of the reader and insert it again, with a prompt window,
// polling the stored reader on the calling thread. A budget counts polls over both stages.
// 0: done; the card was then disconnected with a reset and the context released, so the caller
//    connects again.
// -1: the budget ran out (at once for a budget of 0 or less), the reader went away, or the
//    service is stopping; the card and the context are left as they were.
// 98: the prompt could not be shown.
std::int32_t InnerCardInOut(IfdContext& ifd, int budget);

// The prompt: template 191, one picture control 1051 covered by the picture of the state.
class CCardInOutDlg : public CDialog {
public:
    enum State { PullOut = 1, Insert = 2 };

    CCardInOutDlg();

    // Draws the picture of the current state over the window and shows it now.
    void DrawStateImage();

    int state = PullOut;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CStatic picture_;
};
