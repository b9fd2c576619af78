#include "core/calls.h"

namespace core {

std::vector<Call> resultsCalls() {
    return {};
}

} // namespace core
