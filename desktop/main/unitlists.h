#pragma once

#include "run/runinput.h"

#include <optional>

class QComboBox;

// The windows' lists of temperature units: each entry holds the code of its unit as its data,
// so that no list's position stands for a unit.

// Fills `list` with the units, in their order, each entry named as run/ names it.
void fillUnitList(QComboBox* list);
// Gives each entry of a list that a form fills the unit its caption names; an entry whose
// caption names no unit holds none.
void bindUnitCaptions(QComboBox* list);

// The unit of the entry `list` shows; nothing when it shows none.
std::optional<run::TemperatureUnit> listedUnit(const QComboBox* list);
// Shows the entry of `unit`.
void showUnit(QComboBox* list, run::TemperatureUnit unit);
