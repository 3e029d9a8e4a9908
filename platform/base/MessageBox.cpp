/*
 * Passes message boxes to a replaceable process-wide handler and returns its answer; the form
 * without a caption fills in the application's name first.
 */
#include "base/MessageBox.h"

#include <mutex>
#include <utility>

#include "base/ApplicationName.h"

namespace platform {
namespace {

std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    const std::lock_guard lock(HandlerMutex());
    return std::exchange(Handler(), std::move(handler));
}

}  // namespace platform

int MessageBox(const CString& text, std::nullptr_t /*caption*/, unsigned type) {
    return MessageBox(text, platform::ApplicationName(), type);
}

int MessageBox(const CString& text, const CString& caption, unsigned type) {
    platform::MessageBoxHandler handler;
    {
        // The handler is copied under the lock but called outside it, so an open box does not
        // block other threads, and a handler may itself open a box or install another handler.
        const std::lock_guard lock(platform::HandlerMutex());
        handler = platform::Handler();
    }
    return handler ? handler({text, caption, type}) : IDOK;
}
