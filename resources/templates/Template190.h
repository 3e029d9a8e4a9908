#pragma once

// Template 190, the summary of a transfer: its id and the ids of its controls, for the template and
// its dialog.
namespace template190 {

inline constexpr int kId = 190;
inline constexpr int kFrom = 1016;    // transferring account
inline constexpr int kAmount = 1017;  // amount
inline constexpr int kTo = 1018;      // transferee account

}  // namespace template190
