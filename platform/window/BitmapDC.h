#pragma once

#include "gdi/DeviceContext.h"

namespace platform {

// A device context that draws on a picture it does not own.
class BitmapDC : public CDC {
public:
    explicit BitmapDC(Bitmap& target) { SetTarget(&target); }
};

}  // namespace platform
