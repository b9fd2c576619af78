#include "core/calls.h"

namespace core {

std::vector<Call> scanCalls() {
    return {};
}

} // namespace core
