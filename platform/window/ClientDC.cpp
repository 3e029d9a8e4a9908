/*
 * Connects a drawing context to the overlay bitmap that the window model keeps for a window or
 * control. The constructor loads the overlay into surface_ and draws there; the destructor stores
 * surface_ back and reports the change.
 */
#include "window/ClientDC.h"

#include "window/WindowModel.h"

namespace {

// A negative index means the window itself, any other one a control.
platform::Bitmap* Surface(platform::WindowModel* model, int index, bool create) {
    if (model == nullptr) {
        return nullptr;
    }
    CSize size;
    platform::Bitmap* overlay = nullptr;
    if (index < 0) {
        size = model->State().clientSize;
        overlay = &model->State().overlay;
    } else {
        size = model->Control(index).rect.Size();
        overlay = &model->Control(index).overlay;
    }
    // An overlay of another size is replaced, which drops earlier drawing.
    if (create && overlay->Size() != size) {
        *overlay = platform::Bitmap(size.cx, size.cy);
    }
    return overlay;
}

}  // namespace

CClientDC::CClientDC(CWnd* window) : window_(window) {
    if (window_ == nullptr) {
        return;
    }
    if (platform::Bitmap* overlay = Surface(window_->model_, window_->index_, true)) {
        surface_ = *overlay;
        SetTarget(&surface_);
    }
}

CClientDC::~CClientDC() {
    if (window_ == nullptr) {
        return;
    }
    if (platform::Bitmap* overlay = Surface(window_->model_, window_->index_, false)) {
        *overlay = surface_;
        window_->Changed();
    }
}
