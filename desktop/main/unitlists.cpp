/*
 * Ties combo box entries to temperature units through each entry's data, which listedUnit() and
 * showUnit() rely on, so a list must first pass through fillUnitList() or bindUnitCaptions().
 */
#include "main/unitlists.h"

#include <QComboBox>

void fillUnitList(QComboBox* list) {
    list->clear();
    for (run::TemperatureUnit unit : run::kTemperatureUnits)
        list->addItem(run::unitName(unit), run::unitCode(unit));
}

void bindUnitCaptions(QComboBox* list) {
    for (int i = 0; i < list->count(); ++i) {
        const std::optional<run::TemperatureUnit> unit = run::unitNamed(list->itemText(i));
        list->setItemData(i, unit ? QVariant(run::unitCode(*unit)) : QVariant());
    }
}

std::optional<run::TemperatureUnit> listedUnit(const QComboBox* list) {
    const QVariant code = list->currentData();
    return code.isValid() ? run::unitOfCode(code.toInt()) : std::nullopt;
}

void showUnit(QComboBox* list, run::TemperatureUnit unit) {
    // findData() gives -1 for a unit not in the list, which leaves the box with no entry chosen.
    list->setCurrentIndex(list->findData(run::unitCode(unit)));
}
