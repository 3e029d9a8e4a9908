#pragma once

// Template 191, the card re-insert prompt: its id and the ids of its controls, for the template and
// its dialog.
namespace template191 {

inline constexpr int kId = 191;
inline constexpr int kPicture = 1051;  // the picture of what the customer is to do

}  // namespace template191
