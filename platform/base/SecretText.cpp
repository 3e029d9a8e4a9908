/*
 * Wipes with explicit_bzero, which compilers do not drop as a dead store.
 */
#include "base/SecretText.h"

#include <cstring>

namespace platform {

void WipeMemory(void* memory, std::size_t size) {
    if (memory != nullptr && size > 0) {
        explicit_bzero(memory, size);
    }
}

}  // namespace platform
