#pragma once

// The control ids of the keypad transfer input templates (194 to 205), shared by the templates
// and their dialogs.
namespace transfer_input {

inline constexpr int kConfirm = 1019;
inline constexpr int kAccountDisplay = 1022;
inline constexpr int kAgreedCombo = 1026;
inline constexpr int kCommonCombo = 1027;
inline constexpr int kDisplayOptionCombo = 1028;
inline constexpr int kAmountDisplay = 1029;
inline constexpr int kVerifyCodeEdit = 1030;
inline constexpr int kPinDisplay = 1031;
inline constexpr int kFirstKey = 1032;  // key positions 0 to 9 are 1032 to 1041
inline constexpr int kLastKey = 1041;
inline constexpr int kClear = 1042;
inline constexpr int kFromAccountEdit = 1043;
inline constexpr int kPinLabel = 1044;
inline constexpr int kVerifyCodeImage = 1045;
inline constexpr int kCountdownLabel = 1046;
inline constexpr int kPinCountOpen = 1047;
inline constexpr int kPinCountLabel = 1048;
inline constexpr int kPinCountClose = 1049;
inline constexpr int kBack = 1050;
inline constexpr int kRemarkSelfEdit = 1051;
inline constexpr int kRemarkOtherEdit = 1052;
inline constexpr int kFromAccountCombo = 1054;
inline constexpr int kOwnBankLabel = 1055;
inline constexpr int kBankCodeCombo = 1056;
inline constexpr int kGiroHint = 1057;
inline constexpr int kHelpText = 1078;

}  // namespace transfer_input
