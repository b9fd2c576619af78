/*
 * Removes each test's directory and sets the engine's globals for a run, pressures first because
 * the saturation lookups take them as keys.
 */
#include "apoyo.h"

#include "caudal.h"

#include <filesystem>

namespace fs = std::filesystem;

void EnDirectorio::TearDown() {
    // Moves out first, as some systems refuse to remove the current directory.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}

void globales(float t1, float rot, float psig, float pamb) {
    T1 = t1;
    Qrot = (float)CAUDAL_ROTAMETRO(rot);
    Pamb = (float)(pamb / MMHG_POR_BAR);
    Pop = (float)(Pamb + psig * BAR_POR_PSI);
    TsatPamb = BUSCAR(1, Pamb);
    TsatOp = BUSCAR(1, Pop);
}
