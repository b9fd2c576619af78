#pragma once

#include "core/barometer.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace run {

// The barometer correction is the core's (core/barometer.h): its tables, the ranges they
// cover and the corrected reading; here its files are read and its sentences meet QString.
using core::correctedPressure;
using core::CorrectionTables;
using core::kCorrectionPambMax;
using core::kCorrectionPambMin;
using core::kCorrectionTambMax;
using core::kCorrectionTambMin;

// Reads both tables from the directory. Returns an empty text on success, otherwise a
// sentence in Spanish that says what is wrong with which file.
QString loadCorrectionTables(const QString& directory, CorrectionTables* tables);

// Why correctedPressure() refuses the ambient values, naming each one out of its table and the
// table's range (numbers with the locale's decimal separator); empty when it does not.
QString correctionProblem(double tamb, double pamb, const QLocale& locale = QLocale::c());

// The two ranges of the correction, in a few words.
QString correctionRangeMessage();

} // namespace run
