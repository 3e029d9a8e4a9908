#include "commands/TransferActivity.h"

#include "base/Clock.h"
#include "session/ResultCodes.h"
#include "session/TransactionForm.h"

namespace transfer_activity {
namespace {

constexpr std::int64_t kLifetimeSeconds = 60;

std::int32_t Refuse(CATMUtility& session, std::int32_t result) {
    ResetTransactionForm(session.Form);
    End(session);
    return result;
}

}  // namespace

void Arm(CATMUtility& session) {
    session.Form.actTime = platform::CurrentClock().WallSeconds();
    session.ActivityForm = session.Form;
}

void End(CATMUtility& session) {
    session.Form.actId.clear();
    session.Form.actTime = 0;
    session.ActivityForm = transactionForm{};
}

std::int32_t Resume(CATMUtility& session, const std::string& activityId) {
    if (activityId != session.Form.actId) {
        return Refuse(session, rc::kOtherActivity);
    }
    const std::int64_t now = platform::CurrentClock().WallSeconds();
    if (session.Form.actTime < now - kLifetimeSeconds) {
        return Refuse(session, rc::kActivityExpired);
    }
    session.Form = session.ActivityForm;
    return rc::kOk;
}

}  // namespace transfer_activity
