#pragma once

// Template 211, the version window: its id and the ids of its controls, for the template and its
// dialog.
namespace template211 {

inline constexpr int kId = 211;
inline constexpr int kOkButton = 1072;      // its button
inline constexpr int kVersionLabel = 1073;  // the version text

}  // namespace template211
