#pragma once

#include <string>
#include <string_view>

class CATMUtility;

// Answers one request of the page ("word||value||..."), with exactly one reply; never throws.
std::string DispatchCommand(CATMUtility& state, std::string_view request);
