// Any request text gets exactly one reply that begins with its command word. The commands work
// a simulated postal card through the in-process fake of PC/SC, on a virtual clock.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Clock.h"
#include "cardsim/FinancialCard.h"
#include "protocol/CommandDispatcher.h"
#include "session/ATMUtility.h"
#include "support/FakePcsc.h"

namespace {

struct Session {
    Session() : card(cardsim::PostalCard()) {
        fake.AddReader(u"Fuzz Reader");
        fake.InsertCard(u"Fuzz Reader", card);
    }

    FakePcsc fake;
    platform::ScopedPcsc usePcsc{fake};
    platform::VirtualClock clock;
    platform::ScopedClock useClock{clock};
    cardsim::FinancialCard card;
    CATMUtility state;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Session session;
    const std::string request(reinterpret_cast<const char*>(data), size);
    const std::string reply = DispatchCommand(session.state, request);
    const std::string text = request.substr(0, request.find('\0'));
    const std::string word = text.substr(0, text.find("||"));
    if (reply.compare(0, word.size(), word) != 0 || reply.size() < word.size() + 2) {
        std::abort();
    }
    return 0;
}
