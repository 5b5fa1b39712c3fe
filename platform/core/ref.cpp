#include "platform/core/ref.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void DereferencedDeadRef() {
    // Straight to the terminal: the log's sinks may be what is being torn down.
    std::fputs("[ref] a reference to a destroyed or unset object was followed; stopping\n", stderr);
    std::abort();
}

}  // namespace platform
