// The card commands of the reader layer, and the simulated card, on answers and commands of any
// length and content: nothing is read or written past a buffer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "cardsim/FinancialCard.h"
#include "reader/FiscCard.h"
#include "reader/IfdReader.h"
#include "support/FakePcsc.h"

namespace {

// The input as answers: each a length byte and that many bytes (fewer at the end).
void ScriptAnswers(FakePcsc& fake, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const std::size_t length = std::min<std::size_t>(data[0], size - 1);
        fake.AnswerNext({}, cardsim::Bytes(data + 1, data + 1 + length));
        data += 1 + length;
        size -= 1 + length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cardsim::FinancialCard card(cardsim::BankCard());
    card.PowerOn();
    card.Process(std::span(data, size));

    FakePcsc fake;
    const platform::ScopedPcsc usePcsc(fake);
    platform::VirtualClock clock;
    const platform::ScopedClock useClock(clock);
    fake.AddReader(u"Reader");
    fake.InsertCard(u"Reader", card);
    IfdContext ifd;
    IFD_ConnectCard(ifd, "Reader");
    ScriptAnswers(fake, data, size);

    std::string primary, selected, issuerId, issuerInfo;
    FISC_ReadCardInfo(ifd, primary, selected, issuerId, issuerInfo, size > 0 ? data[0] : 1);
    std::vector<std::string> list;
    FISC_ListAccounts(ifd, list);
    FISC_ListRecords1002(ifd, list);
    FISC_ReadIssuerAndAccount(ifd, primary, issuerId);
    std::vector<std::uint8_t> response;
    std::uint32_t sw = 0;
    FISC_WriteRecordWithSNUMTAC(ifd, 0x10, 0x80, std::vector<std::uint8_t>(64, '0'), response, sw);
    IFD_VerifyPIN(ifd, "246810", sw);
    std::string name;
    IFD_ReConnectCard(ifd, 1, &name);
    return 0;
}
