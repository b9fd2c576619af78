#include "core/calls.h"

namespace core {

std::vector<Call> checksCalls() {
    return {};
}

} // namespace core
