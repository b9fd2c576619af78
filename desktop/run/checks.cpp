/*
 * Adapts the core's input checks to Qt: texts go in as UTF-8, the locale as its decimal separator,
 * and the core's sentences come back as QString. No range or rule is decided here, so a change to
 * a check belongs in the core. The two functions with structured results, correction() and
 * checkForm(), also copy the fields across between the core's structs and the ones declared for
 * the windows.
 */
#include "run/checks.h"

// The checks are the core's; here they meet QString and QLocale.

namespace run {
namespace {

std::string pointOf(const QLocale& locale) {
    return locale.decimalPoint().toStdString();
}

} // namespace

QString inletProblem(double celsius, TemperatureUnit unit, const QLocale& locale) {
    return QString::fromStdString(core::inletProblem(celsius, unit, pointOf(locale)));
}

QString pressureProblem(double psig) {
    return QString::fromStdString(core::pressureProblem(psig));
}

QString levelProblem(double cm) {
    return QString::fromStdString(core::levelProblem(cm));
}

QString rotameterProblem(double reading) {
    return QString::fromStdString(core::rotameterProblem(reading));
}

QString inputProblem(const RunInput& input, const QLocale& locale) {
    return QString::fromStdString(core::inputProblem(input, pointOf(locale)));
}

QString missingDataProblem(bool pressure, bool level, bool rotameter) {
    return QString::fromStdString(core::missingDataProblem(pressure, level, rotameter));
}

QString numberProblem(const QString& box, const QString& text) {
    return QString::fromStdString(core::numberProblem(box.toStdString(), text.toStdString()));
}

QString rotameterTextProblem(const QString& text) {
    return QString::fromStdString(core::rotameterTextProblem(text.toStdString()));
}

Correction correction(const QString& tamb, const QString& pamb, const CorrectionTables& tables,
                      const QLocale& locale) {
    const core::Correction c =
        core::correction(tamb.toStdString(), pamb.toStdString(), tables, pointOf(locale));
    // The values are matched by position, so their order must follow the fields of Correction:
    // problem, tamb, corrected.
    return {QString::fromStdString(c.problem), c.tamb, c.corrected};
}

FormCheck checkForm(const FormBoxes& boxes, const CorrectionTables& tables, const QLocale& locale) {
    // Each box is copied by hand: one added to both FormBoxes but not here would reach the core
    // with its default value, with no error from the compiler.
    core::FormBoxes b;
    b.t1 = boxes.t1.toStdString();
    b.pressure = boxes.pressure.toStdString();
    b.level = boxes.level.toStdString();
    b.tamb = boxes.tamb.toStdString();
    b.pamb = boxes.pamb.toStdString();
    b.unit = boxes.unit;
    b.rotameter = boxes.rotameter;
    b.method = boxes.method;
    const core::FormCheck checked = core::checkForm(b, tables, pointOf(locale));
    // The input is copied whether or not a problem was found, so callers test `problem` before
    // using it.
    return {QString::fromStdString(checked.problem), checked.correctionRefused, checked.input};
}

} // namespace run
