/*
 * Closes the PC/SC session, card before context, each step overwriting lastResult, so a full close
 * leaves only the release result there.
 */
#include "session/IfdContext.h"

#include "base/DebugOutput.h"

IfdContext::~IfdContext() {
    IFD_Close(*this);
}

std::int32_t IFD_DisConnectCard(IfdContext& ifd, CardDisposition disposition) {
    OutputDebugStringA("Call IFD_DisConnectCard\n");
    if (ifd.card == 0) {
        return 0;
    }
    ifd.lastResult =
        platform::CurrentPcsc().Disconnect(ifd.card, static_cast<std::uint32_t>(disposition));
    return ifd.lastResult;
}

std::int32_t IFD_DisConnectReader(IfdContext& ifd) {
    OutputDebugStringA("Call IFD_DisConnectReader\n");
    ifd.lastResult = platform::CurrentPcsc().ReleaseContext(ifd.context);
    // Zeroed whatever the release returned; a failed release shows only in lastResult and the
    // return value.
    ifd.context = 0;
    return ifd.lastResult;
}

std::int32_t IFD_Close(IfdContext& ifd) {
    IFD_DisConnectCard(ifd);
    return IFD_DisConnectReader(ifd);
}
