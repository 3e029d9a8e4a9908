#pragma once

#include <string_view>

namespace resources {

// The text of a string of the program's string table, or an empty text for an id it lacks.
std::u16string_view LoadString(int id);

}  // namespace resources
