#pragma once

#include "resources/templates/TransferInputIds.h"

// The control ids of the service password templates (206, 209, 210) beyond those they share with
// the keypad transfer input templates.
namespace password_input {

inline constexpr int kCardLessPassword = 1070;  // 209
inline constexpr int kCardLessConfirm = 1071;
inline constexpr int kServicePassword = 1065;  // 206 and 210
inline constexpr int kServiceConfirm = 1066;

}  // namespace password_input
