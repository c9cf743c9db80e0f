// Platform, desktop systems: the program runs its own frame loop.

#include "platform/Platform.h"

namespace Host {

int RunFrames(const std::function<bool()>& frame, const std::function<int(std::exception_ptr)>& finish, bool)
{
    std::exception_ptr failure;
    try {
        while (frame()) {}
    } catch (...) {
        failure = std::current_exception();
    }
    return finish(failure);
}

bool SystemPacesFrames() { return false; }

} // namespace Host
