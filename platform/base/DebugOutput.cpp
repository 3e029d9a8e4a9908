/*
 * Routes debug text to one process-wide sink, which gives it to the innermost capture or, without
 * one, to the file or stream the environment names. The OutputDebugString functions ask
 * DebugOutputActive first, and only then convert the text and take the mutex to write. Captures
 * form a stack linked through outer_, so they must end in the reverse order of their creation; the
 * sink's mutex guards their text as well.
 */
#include "base/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/CodePage.h"

namespace platform {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const {
        // The pointer may hold stderr like an opened file, but that stream belongs to the whole
        // process and must stay open.
        if (file != nullptr && file != stderr) {
            std::fclose(file);
        }
    }
};

struct Sink {
    std::mutex mutex;
    DebugCapture* capture = nullptr;
    bool opened = false;
    std::unique_ptr<std::FILE, FileCloser> file;
    // Whether the target is known and whether output goes anywhere: read without the mutex, so
    // that a silent trace costs no lock. Written under the mutex.
    std::atomic<bool> resolved{false};
    std::atomic<bool> active{false};

    std::FILE* Target() {
        // The caller holds the mutex. The flag is set before the attempt, so a file that fails to
        // open is not tried again and the target stays null.
        if (!opened) {
            opened = true;
            const char* where = std::getenv("ATM_DEBUG_OUTPUT");
            if (where != nullptr && *where != '\0') {
                file.reset(std::strcmp(where, "stderr") == 0 ? stderr : std::fopen(where, "ab"));
            }
            resolved.store(true, std::memory_order_release);
            UpdateActive();
        }
        return file.get();
    }

    void SetCapture(DebugCapture* innermost) {
        capture = innermost;
        UpdateActive();
    }

    void UpdateActive() {
        active.store(capture != nullptr || file != nullptr, std::memory_order_release);
    }
};

Sink& TheSink() {
    static Sink sink;
    return sink;
}

}  // namespace

DebugCapture::DebugCapture() {
    Sink& sink = TheSink();
    const std::lock_guard lock(sink.mutex);
    outer_ = sink.capture;
    sink.SetCapture(this);
}

DebugCapture::~DebugCapture() {
    Sink& sink = TheSink();
    const std::lock_guard lock(sink.mutex);
    sink.SetCapture(outer_);
}

std::string DebugCapture::Text() const {
    const std::lock_guard lock(TheSink().mutex);
    return text_;
}

void DebugCapture::Clear() {
    const std::lock_guard lock(TheSink().mutex);
    text_.clear();
}

bool DebugOutputActive() {
    Sink& sink = TheSink();
    if (!sink.resolved.load(std::memory_order_acquire)) {
        // Two threads may both get here; the second finds opened set and changes nothing.
        const std::lock_guard lock(sink.mutex);
        sink.Target();
    }
    return sink.active.load(std::memory_order_acquire);
}

void WriteDebugOutput(std::string_view bytes) {
    Sink& sink = TheSink();
    const std::lock_guard lock(sink.mutex);
    if (sink.capture != nullptr) {
        sink.capture->text_ += bytes;
        // Captured text never reaches the file, nor does it cause the target to be looked up.
        return;
    }
    std::FILE* target = sink.Target();
    if (target == nullptr) {
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), target);
    // Flushing after each text keeps it from being lost in the stdio buffer if the process
    // crashes.
    std::fflush(target);
}

}  // namespace platform

void OutputDebugStringA(const char* text) {
    if (text != nullptr && platform::DebugOutputActive()) {
        platform::WriteDebugOutput(text);
    }
}

void OutputDebugStringW(const char16_t* text) {
    if (text != nullptr && platform::DebugOutputActive()) {
        platform::WriteDebugOutput(platform::Utf16ToUtf8(text));
    }
}
