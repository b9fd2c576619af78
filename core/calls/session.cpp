#include "core/calls.h"

namespace core {

std::vector<Call> sessionCalls() {
    return {};
}

} // namespace core
