#pragma once

#include <cstdint>
#include <string>

#include "session/ATMUtility.h"

// The activity that "Transfer_V3" leaves for "Transfer_V3_ACT": the form its input dialog filled
// and the card its request named, confirmed later under the same activity id within 60 seconds.
namespace transfer_activity {

// Stamps the form with the current time and keeps a copy of it, with the card the request named,
// as the activity.
void Arm(CATMUtility& session, const NamedCard& named);
// No activity any more: the form's id and time emptied, the copy dropped.
void End(CATMUtility& session);
// The form reset for a new command, which ends the activity.
void ResetForm(CATMUtility& session);
// 0, the form as the activity kept it and in `named` the card its request named, when the id is
// the activity's and at most 60 seconds have passed; otherwise the form reset, the activity ended
// and 9001 (another id) or 9002.
std::int32_t Resume(CATMUtility& session, const std::string& activityId, NamedCard& named);

}  // namespace transfer_activity
