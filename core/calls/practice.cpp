#include "core/calls.h"
#include "core/inputfile.h"

namespace core {

std::vector<Call> practiceCalls() {
    return {
        // The checks of a JSON file a person edits (a practice, a session) that a reader can act
        // on: a whole sentence, or empty when there is nothing to say.
        {"utf8Problem", [](const Json& a) { return Json(utf8Problem(text(a.at(0)))); }},
        {"duplicatedJsonKey", [](const Json& a) { return Json(duplicatedJsonKey(text(a.at(0)))); }},
    };
}

} // namespace core
