#pragma once

#include "core/calls.h"

#include <fstream>
#include <iterator>
#include <string>

// What the core's tests share: a file of the tree as it is, and a call by name as the page
// makes it.
namespace coretest {

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline core::Json called(const std::string& name, const core::Json& arguments) {
    return core::Json::parse(core::call(core::Json{{"f", name}, {"a", arguments}}.dump())).at("r");
}

} // namespace coretest
