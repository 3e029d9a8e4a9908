#pragma once

// Stand-ins for the command handlers of CATMUtility that record what the dispatcher hands them
// and answer as a test scripts them. Linked in place of the real handlers.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct HandlerCall {
    std::string handler;
    std::vector<std::string> values;
};

struct HandlerScript {
    std::int32_t result = 0;
    std::vector<std::string> outputs;  // the handler's text outputs, in order
    std::vector<std::string> list;     // its list output (readers, accounts)
    int state = 0;                     // "CheckCardInsert"
    bool throws = false;               // the handler throws instead of answering
};

class HandlerRecorder {
public:
    static HandlerRecorder& Instance();
    void Reset();

    std::vector<HandlerCall> calls;
    std::map<std::string, HandlerScript> scripts;  // by handler name; "COLMARFConfirm" too
};
