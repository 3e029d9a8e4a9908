#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "qt/QtWindowHost.h"
#include "window/WindowHost.h"

namespace gallery {

// Takes the pictures of one state; used on the thread that runs the dialogs.
class GalleryShot {
public:
    GalleryShot(platform::QtWindowHost& host, std::filesystem::path file)
        : host_(&host), file_(std::move(file)) {}

    // The newest open window of the thread, as it shows now.
    void Capture();
    // The next window shown on the thread, as it first shows; then it is ended through its
    // cancel path, so DoModal returns.
    void CaptureNextShown() { armed_ = true; }

    // For the gallery's host.
    void Opened(platform::WindowId id) { newest_ = id; }
    void Shown(platform::WindowId id);
    bool Written() const { return written_; }

private:
    void Write(platform::WindowId id);

    platform::QtWindowHost* host_;
    std::filesystem::path file_;
    platform::WindowId newest_ = 0;
    bool armed_ = false;
    bool written_ = false;
};

// A state of a template worth a picture: `run` opens the window in that state and takes its
// picture. A dialog class adds its states to the table in GalleryStates.cpp; a template without
// any is shown in its initial state, as a plain dialog on the template. A window of the gallery's
// own (the keypad widgets, 9100) has states under its template id.
struct GalleryState {
    int templateId;
    std::string name;
    std::function<void(GalleryShot&)> run;
};

const std::vector<GalleryState>& GalleryStates();
bool HasStates(int templateId);

}  // namespace gallery
