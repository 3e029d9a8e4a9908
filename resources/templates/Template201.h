#pragma once

// Template 201, the frequent transferee account editor: its id and the ids of its controls, for
// the template and its dialog.
namespace template201 {

inline constexpr int kId = 201;
inline constexpr int kConfirm = 1019;
inline constexpr int kAccountDisplay = 1022;
inline constexpr int kFirstKey = 1032;  // key positions 0 to 9 are 1032 to 1041
inline constexpr int kLastKey = 1041;
inline constexpr int kClear = 1042;
inline constexpr int kCountdownLabel = 1046;
inline constexpr int kBankCombo = 1056;
inline constexpr int kEmailEdit = 1063;
inline constexpr int kCommentEdit = 1064;

}  // namespace template201
