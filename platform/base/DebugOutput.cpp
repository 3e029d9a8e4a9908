#include "base/DebugOutput.h"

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

    std::FILE* Target() {
        if (!opened) {
            opened = true;
            const char* where = std::getenv("ATM_DEBUG_OUTPUT");
            if (where == nullptr || *where == '\0') {
                return nullptr;
            }
            file.reset(std::strcmp(where, "stderr") == 0 ? stderr : std::fopen(where, "ab"));
        }
        return file.get();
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
    sink.capture = this;
}

DebugCapture::~DebugCapture() {
    Sink& sink = TheSink();
    const std::lock_guard lock(sink.mutex);
    sink.capture = outer_;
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
    const std::lock_guard lock(sink.mutex);
    return sink.capture != nullptr || sink.Target() != nullptr;
}

void WriteDebugOutput(const std::string& bytes) {
    Sink& sink = TheSink();
    const std::lock_guard lock(sink.mutex);
    if (sink.capture != nullptr) {
        sink.capture->text_ += bytes;
        return;
    }
    std::FILE* target = sink.Target();
    if (target == nullptr) {
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), target);
    std::fflush(target);
}

}  // namespace platform

void OutputDebugStringA(const char* text) {
    if (text != nullptr) {
        platform::WriteDebugOutput(text);
    }
}

void OutputDebugStringW(const char16_t* text) {
    if (text != nullptr && platform::DebugOutputActive()) {
        platform::WriteDebugOutput(platform::Utf16ToUtf8(text));
    }
}
