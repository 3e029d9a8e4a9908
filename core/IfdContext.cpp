#include "IfdContext.h"

#include "DebugOutput.h"

// Closing the session at exit.
IfdContext::~IfdContext() {
    OutputDebugStringA("Call IFD_DisConnectCard\n");
    OutputDebugStringA("Call IFD_DisConnectReader\n");
    context = 0;
}
