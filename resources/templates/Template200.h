#pragma once

// Template 200, the list of frequent transferee accounts: its id and the ids of its controls, for
// the template and its dialog.
namespace template200 {

inline constexpr int kId = 200;
inline constexpr int kCountdownLabel = 1046;
inline constexpr int kAdd = 1059;
inline constexpr int kModify = 1060;
inline constexpr int kDelete = 1061;
inline constexpr int kList = 1062;
inline constexpr int kLimitLabel = 1089;
inline constexpr int kCountLabel = 1090;
inline constexpr int kRemainingLabel = 1091;

}  // namespace template200
