// Request decoding over any values: in raw mode the values are the hexadecimal texts the page
// sends; in sealed mode they are plaintexts that the bank's side encrypts first, so that the
// parse steps see every shape of block. The decoding never reports a result outside its codes,
// never changes the form when it fails, and keeps nothing of an earlier request.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "peer/BankPeer.h"
#include "session/RequestRecord.h"
#include "session/ResultCodes.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool SameForm(const transactionForm& a, const transactionForm& b) {
    for (const FormField& field : FormFields()) {
        if (FieldText(a, field) != FieldText(b, field)) {
            return false;
        }
    }
    return a.actTime == b.actTime;
}

template <std::size_t N>
std::array<std::string_view, N> Views(const std::vector<std::string>& values) {
    std::array<std::string_view, N> views{};
    for (std::size_t i = 0; i < N && i < values.size(); ++i) {
        views[i] = values[i];
    }
    return views;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const BankPeer peer;
    static RequestRecord record;
    if (size == 0) {
        return 0;
    }
    const unsigned variant = data[0] % 5;
    const bool sealed = (data[0] & 0x80) != 0;
    std::vector<std::string> values(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == '|') {
            values.emplace_back();
        } else {
            values.back() += static_cast<char>(data[i]);
        }
    }
    const std::string requestIv = values[0];
    if (sealed) {
        values[0] = peer.EncryptIvParameter(requestIv);
        for (std::size_t i = 1; i < values.size(); ++i) {
            if (values[i] != "null") {
                values[i] = peer.EncryptValue(requestIv, values[i]);
            }
        }
    }

    transactionForm form;
    form.upCODE = "up";
    form.PIN = "pin";
    const transactionForm before = form;
    std::int32_t result = rc::kOk;
    switch (variant) {
        case 0:
            result = record.DecryptTransfer(Views<9>(values), form);
            break;
        case 1:
            result = record.DecryptPhoneTransfer(Views<9>(values), form);
            break;
        case 2:
            result = record.DecryptAccountList(Views<4>(values));
            break;
        case 3:
            result = record.DecryptApplication(Views<6>(values), form);
            break;
        default:
            result = record.DecryptBonding(Views<7>(values), form);
            break;
    }
    Check(result == rc::kOk || result == rc::kIvNotDecrypted || result == rc::kDecryptException ||
          result == rc::kDecryptFailure);
    if (result != rc::kOk) {
        Check(SameForm(form, before));
    }
    if (result == rc::kIvNotDecrypted) {
        Check(!record.requestIV && record.BankUpdates.empty() && record.CommonList.empty() &&
              record.EncryptReplyField("P0").empty());
        return 0;
    }
    Check(form.upCODE == "up");
    if (result == rc::kOk && sealed && !requestIv.empty()) {
        Check(record.requestIV == requestIv);
        Check(peer.DecryptValue(requestIv, record.EncryptReplyField("M3")) == "M3");
    }
    return 0;
}
