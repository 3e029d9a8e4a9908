// gallery TEMPLATE_ID OUTPUT_DIR: draws a dialog template of the program in each of its states
// with the Qt host on the offscreen platform and writes one PNG a state into the folder.

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

#include "GalleryStates.h"
#include "qt/GuiApplication.h"
#include "qt/QtWindowHost.h"
#include "resources/templates/DialogTemplates.h"
#include "window/Dialog.h"
#include "window/DialogTemplate.h"
#include "window/MessageLoop.h"
#include "window/TemplateSource.h"

namespace {

// The Qt host, with the gallery's shot told of the windows it opens and shows.
class GalleryHost final : public platform::WindowHost {
public:
    explicit GalleryHost(platform::QtWindowHost& host) : host_(host) {}

    // The shot is not owned. It has to be taken back with null before it is destroyed, since
    // Create and Shown use it whenever it is set.
    void Use(gallery::GalleryShot* shot) { shot_ = shot; }

    // The Qt host creates the window first, so the id the shot remembers as the newest is one that
    // host already knows.
    void Create(const platform::WindowLink& link, const platform::WindowUpdate& initial) override {
        host_.Create(link, initial);
        if (shot_ != nullptr) {
            shot_->Opened(link.id);
        }
    }
    void Update(const platform::WindowUpdate& update) override { host_.Update(update); }
    // The Qt host handles the showing before the shot hears of it, because an armed shot takes its
    // picture in that call.
    void Shown(platform::WindowId id) override {
        host_.Shown(id);
        if (shot_ != nullptr) {
            shot_->Shown(id);
        }
    }
    void Destroy(platform::WindowId id) override { host_.Destroy(id); }
    void PassKey(platform::WindowId id, const platform::KeyInput& key) override {
        host_.PassKey(id, key);
    }

private:
    platform::QtWindowHost& host_;
    gallery::GalleryShot* shot_ = nullptr;
};

std::vector<gallery::GalleryState> StatesOf(int templateId) {
    std::vector<gallery::GalleryState> states;
    for (const gallery::GalleryState& state : gallery::GalleryStates()) {
        if (state.templateId == templateId) {
            states.push_back(state);
        }
    }
    if (states.empty()) {
        // The id is captured by value because the function object outlives this call. The shot is
        // armed before DoModal, which returns only once the dialog has ended, and it is the armed
        // shot that ends it.
        states.push_back({templateId, "initial", [templateId](gallery::GalleryShot& shot) {
                              shot.CaptureNextShown();
                              CDialog dialog(static_cast<UINT>(templateId));
                              dialog.DoModal();
                          }});
    }
    return states;
}

}  // namespace

int main(int argc, char** argv) {
    const platform::ScopedDialogTemplates templates(resources::ProgramDialogTemplates());
    int templateId = 0;
    const std::string_view idText = argc == 3 ? argv[1] : "";
    if (argc != 3 || std::from_chars(idText.data(), idText.data() + idText.size(), templateId).ec !=
                         std::errc()) {
        std::fputs("usage: gallery TEMPLATE_ID OUTPUT_DIR\n", stderr);
        return 2;
    }
    // A window of the gallery's own, such as 9100, may lack a program template, so having states
    // is enough.
    if (platform::FindDialogTemplate(templateId) == nullptr && !gallery::HasStates(templateId)) {
        std::fprintf(stderr, "gallery: the program has no dialog template %d\n", templateId);
        return 1;
    }
    const std::filesystem::path folder(argv[2]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "gallery: cannot create %s: %s\n", argv[2], error.message().c_str());
        return 1;
    }

    // Qt picks its platform plugin when the application object is built, so this must come before
    // it. The 1 replaces a value already set by the caller.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::GuiApplication application(argc, argv, platform::StopSignals::Leave);
    platform::QtWindowHost qtHost;
    GalleryHost host(qtHost);
    platform::ScopedWindowHost install(host);

    int failures = 0;
    std::atomic<bool> done{false};
    // DoModal blocks its thread, so the states run one after another here while the main thread
    // goes on processing Qt events.
    std::thread dialogs([&] {
        for (const gallery::GalleryState& state : StatesOf(templateId)) {
            // Template 9100 in the state "initial" gives 9100-initial.png.
            const std::filesystem::path file =
                folder / (std::to_string(templateId) + "-" + state.name + ".png");
            gallery::GalleryShot shot(qtHost, file);
            host.Use(&shot);
            state.run(shot);
            // The shot dies at the end of this pass, so the host must let go of it here.
            host.Use(nullptr);
            // Clears the stop on this thread's queue, so that it does not carry over into the next
            // state.
            platform::MessageLoop::Current().Queue()->ClearStop();
            // A state without a picture is counted and the remaining states still run.
            if (shot.Written()) {
                std::printf("%s\n", file.string().c_str());
            } else {
                std::fprintf(stderr, "gallery: no picture of state %s\n", state.name.c_str());
                ++failures;
            }
        }
        // The flag is set before the wake-up; the other way round, the main thread could wake,
        // find it false and wait again.
        done = true;
        application.WakeUp();
    });
    // Between two states no window is open; the gallery ends when all are done.
    application.ProcessEventsUntil([&] { return done.load(); });
    // The join also makes the plain int failures readable here, as the other thread has finished
    // writing it.
    dialogs.join();
    return failures == 0 ? 0 : 1;
}
