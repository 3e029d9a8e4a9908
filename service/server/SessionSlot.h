#pragma once

#include <cstddef>
#include <memory>
#include <new>

// Per-connection memory as the server library hands it out: zeroed raw bytes, freed without a
// destructor. A slot is a trivial type that may live there; the record inside it is constructed
// and destroyed explicitly, by the callbacks that open and close the connection's use of it.
template <typename Record>
struct SessionSlot {
    bool live;  // zero from the library: nothing constructed yet
    alignas(Record) std::byte storage[sizeof(Record)];

    static SessionSlot* From(void* user) { return static_cast<SessionSlot*>(user); }

    // Constructs the record when there is none; returns it.
    Record& Open() {
        if (!live) {
            ::new (static_cast<void*>(storage)) Record();
            live = true;
        }
        return *Get();
    }

    // The record, or nullptr when none is constructed.
    Record* Get() { return live ? std::launder(reinterpret_cast<Record*>(storage)) : nullptr; }

    // Destroys the record when there is one.
    void Close() {
        if (live) {
            std::destroy_at(Get());
            live = false;
        }
    }
};

// The record in the library's memory `user`, or nullptr when there is none.
template <typename Record>
Record* SessionRecord(void* user) {
    return user != nullptr ? SessionSlot<Record>::From(user)->Get() : nullptr;
}
