#pragma once

#include <string>
#include <string_view>

class CATMUtility;

// Answers one request of the page ("word||value||..."), with exactly one reply; never throws. An
// expired transfer activity is dropped first, whatever the request.
std::string DispatchCommand(CATMUtility& state, std::string_view request);
