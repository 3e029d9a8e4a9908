// "MimaHash": the MD5 digest of a text the page hands over. The text is never traced.
#include <array>

#include "commands/CommandHandlers.h"
#include "crypto/Digests.h"
#include "crypto/HexText.h"
#include "session/ResultCodes.h"

namespace commands {

std::int32_t MimaHash(CATMUtility&, const std::string& text, std::string& output) {
    output.clear();
    std::array<unsigned char, 16> digest{};
    std::size_t size = digest.size();
    if (Md5Digest(size, digest.data(), text.data(), text.size()) != 0) {
        return rc::kException;
    }
    output = BytesToHex(std::string_view(reinterpret_cast<const char*>(digest.data()), size));
    return rc::kOk;
}

}  // namespace commands
