#pragma once

#include <string_view>

// Called inside a catch block: writes a trace line naming the command and the text of the
// exception being handled ("unknown exception" for one that is not a std::exception).
void TraceCurrentException(std::string_view command);
