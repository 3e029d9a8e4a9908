// Any request text gets exactly one reply that begins with its command word.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ATMUtility.h"
#include "CommandDispatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CATMUtility state;
    const std::string request(reinterpret_cast<const char*>(data), size);
    const std::string reply = DispatchCommand(state, request);
    const std::string text = request.substr(0, request.find('\0'));
    const std::string word = text.substr(0, text.find("||"));
    if (reply.compare(0, word.size(), word) != 0 || reply.size() < word.size() + 2) {
        std::abort();
    }
    return 0;
}
