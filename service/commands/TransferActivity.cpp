/*
 * Carries one half-finished transfer from one command to a later one in session.Form and
 * session.Activity. Arm stamps and copies the form, Resume checks id and age before restoring that
 * copy, and every refusal or reset goes through End, so id, time and copy vanish together.
 */
#include "commands/TransferActivity.h"

#include "base/Clock.h"
#include "session/ResultCodes.h"
#include "session/TransactionForm.h"

namespace transfer_activity {
namespace {

std::int32_t Refuse(CATMUtility& session, std::int32_t result) {
    ResetForm(session);
    return result;
}

}  // namespace

void Arm(CATMUtility& session, const NamedCard& named) {
    // The stamp comes first so that the copy carries it too.
    session.Form.actTime = platform::CurrentClock().WallSeconds();
    session.Activity = PendingTransfer{session.Form, named};
}

void End(CATMUtility& session) {
    session.Form.actId.clear();
    session.Form.actTime = 0;
    session.Activity.reset();
}

void ResetForm(CATMUtility& session) {
    ResetTransactionForm(session.Form);
    End(session);
}

std::int32_t Resume(CATMUtility& session, const std::string& activityId, NamedCard& named) {
    // End empties the stored id, so a later try with the old id gets 9001, not 9002.
    if (activityId != session.Form.actId) {
        return Refuse(session, rc::kOtherActivity);
    }
    // No copy: no activity, or one that an earlier request found expired.
    if (!session.Activity || session.Activity->ExpiredAt(platform::CurrentClock().WallSeconds())) {
        return Refuse(session, rc::kActivityExpired);
    }
    session.Form = session.Activity->form;
    named = session.Activity->card;
    return rc::kOk;
}

}  // namespace transfer_activity
