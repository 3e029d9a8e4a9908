#pragma once

// Template 222, the anti-fraud warning: its id and the ids of its controls, for the template and
// its dialog.
namespace template222 {

inline constexpr int kId = 222;
inline constexpr int kMessage = 1086;  // the warning text
inline constexpr int kTitle = 1087;    // its title

}  // namespace template222
