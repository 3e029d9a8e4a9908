#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// A lock that one process of the user's session holds for its life: an exclusive flock on a file
// named after the lock in $XDG_RUNTIME_DIR, or in /tmp with the user id in its name when there is
// no runtime folder. The system drops it when the process ends, however it ends.
class SessionLock {
public:
    enum class State {
        Held,           // this object holds it
        HeldElsewhere,  // another process of the session holds it
        Unavailable,    // the lock file cannot be used; nothing is held
    };

    explicit SessionLock(std::string_view name);
    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    State GetState() const { return state_; }
    const std::filesystem::path& Path() const { return path_; }

    // Where the lock of that name lives for the calling user.
    static std::filesystem::path PathFor(std::string_view name);

private:
    std::filesystem::path path_;
    int fd_ = -1;
    State state_ = State::Unavailable;
};

}  // namespace platform
