#include "core/calls.h"

namespace core {

std::vector<Call> practiceCalls() {
    return {};
}

} // namespace core
