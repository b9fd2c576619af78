#include "apoyo.h"

#include <filesystem>

namespace fs = std::filesystem;

void EnDirectorio::TearDown() {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}
