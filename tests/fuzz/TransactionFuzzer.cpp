// The two inquiries on card answers of any length and content, on the in-process card stack.
// The input: one byte choosing the operation, then one entry per command the operation sends: 0
// lets the card answer; n > 0 answers with the n - 1 bytes that follow. Oracle: the result is 0
// exactly when the output opens with the bank's key and its MAC line is right, and TSAC then holds
// 2 to 62 hexadecimal digits; a failure leaves the output as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Clock.h"
#include "cardsim/FinancialCard.h"
#include "reader/IfdReader.h"
#include "support/DevelopmentPeer.h"
#include "support/FakePcsc.h"
#include "transaction/Transaction.h"

namespace {

// Queues, before each transmit, the answer its entry gives (none: the card answers).
void ScriptAnswers(FakePcsc& fake, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const std::size_t entry = data[0];
        ++data;
        --size;
        if (entry == 0) {
            fake.BeforeNext(FakePcsc::Call::Transmit, [] {});
            continue;
        }
        const std::size_t length = std::min(entry - 1, size);
        cardsim::Bytes answer(data, data + length);
        fake.BeforeNext(FakePcsc::Call::Transmit, [&fake, answer] { fake.AnswerNext({}, answer); });
        data += length;
        size -= length;
    }
}

bool HexDigits(const std::string& text) {
    return text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    cardsim::FinancialCard card(cardsim::PostalCard());
    FakePcsc fake;
    const platform::ScopedPcsc usePcsc(fake);
    platform::VirtualClock clock;
    const platform::ScopedClock useClock(clock);
    fake.AddReader(u"Reader");
    fake.InsertCard(u"Reader", card);
    IfdContext ifd;
    if (IFD_ConnectCard(ifd, "Reader") != 0) {
        std::abort();
    }
    ScriptAnswers(fake, data + 1, size - 1);

    transactionForm form;
    form.sessionId = "SESSION-0123456789ABCDEF";
    form.transTime = "20240102030405";
    form.IFD_ID = "ATM00042";
    form.IFDCheckCode = "12345678";
    form.PIN = "123456";
    form.AccountIndex = "01";
    form.TAC_ID = "P611A1";
    form.IssuerId = "70000010";
    form.IssuerAccount = "0000012345678908";
    form.OutAccount = "0000000012345678";
    std::string output = "untouched";
    CTransaction engine(&ifd);
    const std::int32_t result = (data[0] & 1) != 0 ? engine.Inquiry(form, output)
                                                   : engine.DadaInquiryTransfer(form, output);
    if (result != 0) {
        if (output != "untouched") {
            std::abort();
        }
        return 0;
    }
    const auto envelope = DevelopmentPeer().OpenEnvelope(output);
    const bool opens = envelope.has_value() && envelope->macRight;
    const bool tsacWhole = form.TSAC.size() >= 2 && form.TSAC.size() <= 62 &&
                           form.TSAC.size() % 2 == 0 && HexDigits(form.TSAC);
    if (!opens || !tsacWhole) {
        std::abort();
    }
    return 0;
}
