#pragma once

#include "core/practice.h"
#include "run/runinput.h"
#include "run/study.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace run {

// The conditions, inputs and ranges of a practice are the core's (core/practice.h).
using core::Conditions;
using core::PracticeInput;
using core::PracticeRange;

// A group a practice names, with its students.
struct PracticeGroup {
    QString name;
    QStringList students;
};

// A practice as an instructor hands it out: a title, the conditions to start from, the ranges
// the group may use and the variable it is asked to vary. The file is JSON:
//   {"formato": "TERVAL SIMULATOR, práctica", "version": 1, "titulo": "...",
//    "condiciones": {"t1": 25, "unidad": "C", "presion": 10, "nivel": 73, "rotametro": 12,
//                    "tamb": 25, "barometro": 700, "metodo": "nueva"},
//    "rangos": {"rotametro": [3, 30]}, "variar": "rotametro", "estudio": {"paso": 3},
//    "salir_de_rangos": false}
// with every key of "condiciones", and "rangos", "variar", "estudio" (a step or a number of
// points, "puntos") and "salir_de_rangos", optional. "grupos", optional too, names the
// class's groups, which the group dialog offers:
//   "grupos": [{"nombre": "Grupo A", "alumnos": ["Ana Pérez", "Luis Gil"]}, ...]
struct Practice {
    QString title;
    Conditions conditions;
    QMap<PracticeInput, PracticeRange> ranges;
    std::optional<StudyVariable> vary;
    QList<PracticeGroup> groups;
    // The study of `vary` the practice asks for: one every `studyStep`, or `studyPoints`
    // points; neither when it leaves that to the group.
    std::optional<double> studyStep;
    std::optional<int> studyPoints;
    // Whether a group may run outside the ranges ("salir_de_rangos"): such runs are then made,
    // and marked as outside; by default they are refused.
    bool mayLeaveRanges = false;
    // The SHA-256 of the file's bytes, in hexadecimal: which version of the file this is.
    QString checksum;

    // The unit of T1 in the practice (and of its T1 range): the one of its conditions, else ºC.
    TemperatureUnit inletUnit() const { return conditions.unit.value_or(TemperatureUnit::Celsius); }
};

const int kPracticeVersion = 1;

// Reads a practice from the bytes of its file; an empty text on success, else one Spanish
// sentence naming what is wrong (not UTF-8, not JSON (with the line and column), not a
// practice, a later version, a key unknown, written twice, missing or of the wrong kind, a word
// misspelt (with the right one), a value outside what the window accepts).
QString parsePractice(const QByteArray& bytes, Practice* practice);
// The same from a file.
QString readPractice(const QString& path, Practice* practice);

// What the rules of its ranges read of a practice.
core::PracticeBounds practiceBounds(const Practice& practice);

// The name of a practice input as the file writes it: "t1", "presion", ..., "barometro".
QString practiceKey(PracticeInput input);

// Why a value cannot be taken as the condition `input` of the window (its range, a whole
// rotameter reading, the ambient values the barometer correction accepts); empty when it can.
// T1 in `inletUnit`, and its range said in that unit.
QString conditionProblem(PracticeInput input, double value, TemperatureUnit inletUnit);

// The practice's range of a variable a study varies, T1 in `unit`; nothing when the practice
// bounds it not.
std::optional<PracticeRange> practiceStudyRange(const Practice& practice, StudyVariable variable,
                                                TemperatureUnit unit);

// The step of the study the practice asks for, T1's in `unit`; nothing when it sets none.
std::optional<double> practiceStudyStep(const Practice& practice, TemperatureUnit unit);

// The "AVISO" for a run outside the practice's ranges: it names the range and the value, T1 in
// the unit the run gives it in ("fija ... en" for a range of one value); empty when the run lies
// inside all of them. `barometer` is the reading before the correction.
QString practiceRangeProblem(const Practice& practice, const RunInput& input, double barometer);

// The same for a study, the window's or terval-estudio's: its range of the varied value (from
// `from` to `to`, both typed) must lie inside the practice's range of it, and its base case
// inside the others; the sentence names the range and what the study asked for. Empty when the
// study keeps to them. `barometer` is the base case's reading before the correction.
QString practiceStudyProblem(const Practice& practice, const StudyPlan& plan, double barometer);

} // namespace run
