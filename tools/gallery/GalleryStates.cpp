#include "GalleryStates.h"

#include <QImage>

#include "MessageLoop.h"

namespace gallery {

void GalleryShot::Capture() {
    platform::MessageLoop::Current().FlushAll();
    Write(newest_);
}

void GalleryShot::Shown(platform::WindowId id) {
    if (!armed_) {
        return;
    }
    armed_ = false;
    Write(id);
    platform::MessageLoop::Current().Queue()->RequestStop();
}

void GalleryShot::Write(platform::WindowId id) {
    const QImage image = host_->Grab(id);
    written_ = !image.isNull() && image.save(QString::fromStdString(file_.string()), "PNG");
}

const std::vector<GalleryState>& GalleryStates() {
    // One row a state: {template id, state name, a function that opens and captures it}.
    static const std::vector<GalleryState> states = {};
    return states;
}

}  // namespace gallery
