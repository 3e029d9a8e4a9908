#pragma once

// Control ids of the confirmation dialogs (templates 193, 207, 208, 214 to 216, 218, 219 and 223
// to 226), shared by the templates and their dialogs.
namespace confirm_ids {

inline constexpr int kFromEdit = 1016;
inline constexpr int kAmountEdit = 1017;
inline constexpr int kToEdit = 1018;
inline constexpr int kConfirm = 1019;
inline constexpr int kCancel = 1020;
inline constexpr int kFromPicture = 1021;
inline constexpr int kToPicture = 1022;
inline constexpr int kAmountPicture = 1023;
inline constexpr int kCardHint = 1024;
inline constexpr int kCountdown = 1025;
inline constexpr int kRemarkSelf = 1051;
inline constexpr int kRemarkOther = 1052;
inline constexpr int kActivity = 1067;
inline constexpr int kAccountPicture = 1068;
inline constexpr int kAccountLabel = 1069;
inline constexpr int kPayeeName = 1083;
inline constexpr int kAccountName = 1087;

}  // namespace confirm_ids
