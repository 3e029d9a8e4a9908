#pragma once

// Template 212, the remark editor: its id and the ids of its controls, for the template and its
// dialog.
namespace template212 {

inline constexpr int kId = 212;
inline constexpr int kEdit = 1076;   // the remark
inline constexpr int kLabel = 1079;  // the label above it

}  // namespace template212
