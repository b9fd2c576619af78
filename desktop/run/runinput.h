#pragma once

#include "core/runinput.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace run {

// One run's inputs, their units and codes: the core's (core/runinput.h), with their names as
// QString here. (Inside this namespace a call of one of these names is written run::, since
// the core's of the same name is found beside it.)
using core::asSent;
using core::inletCelsius;
using core::kMethods;
using core::kTemperatureUnits;
using core::Method;
using core::methodCode;
using core::methodOfCode;
using core::RunInput;
using core::shownTemperature;
using core::TemperatureUnit;
using core::unitCode;
using core::unitOfCode;

QString unitName(TemperatureUnit unit);
std::optional<TemperatureUnit> unitNamed(const QString& name);
QString unitLetter(TemperatureUnit unit);
std::optional<TemperatureUnit> unitOfLetter(const QString& letter);
QString methodName(Method method);
QString methodWord(Method method);
std::optional<Method> methodOfWord(const QString& word);

// The eight fields as they are written to PASS.txt: shown numbers with a point, then the two
// integer codes.
QStringList passFields(const RunInput& input);

// The whole PASS.txt: the eight fields on one line separated by blanks, ended by CR LF.
QByteArray passFileContents(const RunInput& input);

// Writes PASS.txt into `directory`, replacing it whole through a temporary file renamed into
// place (not synced to the disk: it is written again at every run); an empty text on success,
// else a Spanish sentence.
QString writePassFile(const QString& directory, const RunInput& input);

// The same for a run directory of a study's own, with less ado: a new file beside it,
// "PASS.txt.nuevo", renamed over the earlier point's, never synced, since nothing reads it
// before the engine starts there and it goes with its directory. A write that fails is still
// reported.
QString writeRunPassFile(const QString& directory, const RunInput& input);

} // namespace run
