#pragma once

#include "gdi/DeviceContext.h"
#include "window/Wnd.h"

// Draws on a window or control: what it draws shows over the window's client area (over its
// controls) from the next flush until the window is closed or drawn over again.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;

private:
    CWnd* window_;
    platform::Bitmap surface_;
};
