#include "core/calls.h"

namespace core {

std::vector<Call> studyCalls() {
    return {};
}

} // namespace core
