// cardreaders: lists the smart-card readers through the reader layer and tells for each whether
// a card is in it; of a financial card it shows the issuer and the accounts.
#include <cstdio>
#include <string>
#include <vector>

#include "pcsc/Pcsc.h"
#include "reader/FiscCard.h"
#include "reader/IfdReader.h"
#include "session/TextHelpers.h"

namespace {

// Card and reader texts arrive in Big5, so they go through a CString to come out as UTF-8 for the
// terminal. The result is a temporary, and a c_str() taken from it lasts only to the end of the
// printf call.
std::string Shown(const std::string& big5) {
    return Big5ToCString(big5).ToUtf8();
}

void ShowCard(IfdContext& ifd, const std::string& reader) {
    // A sharing violation is also nonzero, so it has to be tested before the general failure
    // below, or a card held elsewhere would be reported as not financial.
    const std::int32_t connected = IFD_ConnectCard(ifd, reader);
    if (connected == platform::pcsc::kSharingViolation) {
        std::printf("  the card is in use (held by another program)\n");
        return;
    }
    if (connected != 0) {
        std::printf("  the card does not answer as a financial card (%d)\n", connected);
        return;
    }
    std::string issuer;
    std::vector<std::string> accounts;
    FISC_ReadIssuerRecord(ifd, issuer);
    FISC_ListAccounts(ifd, accounts);
    std::printf("  issuer %s, accounts:", Shown(issuer).c_str());
    for (const std::string& account : accounts) {
        std::printf(" %s", Shown(account).c_str());
    }
    std::printf("\n");
    // Reached only after a successful connect, since both failure paths return earlier. Leave ends
    // the connection without resetting the card.
    IFD_DisConnectCard(ifd, CardDisposition::Leave);
}

}  // namespace

int main() {
    IfdContext ifd;
    std::vector<std::string> readers;
    const std::int32_t listed = IFD_ListReaders(ifd, readers);
    // Success with an empty list ends here too, and then the number printed is 0.
    if (listed != 0 || readers.empty()) {
        std::printf("no smart-card reader (%d)\n", listed);
        return 1;
    }
    IFD_ConnectReader(ifd);
    for (const std::string& reader : readers) {
        int state = -1;
        const std::int32_t checked = IFD_CheckCardInsert(ifd, reader, state);
        // The state counts only when the check itself succeeded, so checked is tested first:
        // checked 0 with state 1 gives "empty", with state 2 "not ready".
        const char* shown = checked != 0 ? "unknown"
                            : state == 0 ? "card present"
                            : state == 1 ? "empty"
                                         : "not ready";
        std::printf("%s: %s\n", Shown(reader).c_str(), shown);
        if (checked == 0 && state == 0) {
            ShowCard(ifd, reader);
        }
    }
    return 0;
}
