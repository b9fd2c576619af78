#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace run {

// The eight values of PASS.txt, in their order.
struct RunInput {
    double t1 = 25;        // cooling-water inlet temperature, in the unit of `unit`
    double tamb = 25;      // ambient temperature, ºC
    double pamb = 0;       // ambient pressure: the corrected barometer reading, mmHg
    double pressure = 10;  // operating pressure, psig
    double level = 73;     // level in the evaporator tubes, cm
    double rotameter = 12; // rotameter reading, GPM (the rotameter's scale)
    int method = 1;        // 1 the new correlation, 0 the literature equations
    int unit = 2;          // unit code of t1: 1 K, 2 ºC, 3 ºF
};

// The inlet temperature of `input` in ºC (double arithmetic, as the window checks it).
double inletCelsius(const RunInput& input);

// A temperature in ºC shown in the unit of a unit code: 1 K, 2 ºC, 3 ºF.
double shownTemperature(double celsius, int unitCode);
QString unitName(int unitCode); // "K", "ºC", "ºF"

// The evaporator method of a method flag: "Nueva correlación" (1) or "Ecuaciones
// Bibliográficas" (any other).
QString methodName(int method);

// A value as PASS.txt receives it: rounded to the 15 significant digits it is written with.
double asSent(double value);

// The eight fields as they are written to PASS.txt: shown numbers with a point, then the two
// integer codes.
QStringList passFields(const RunInput& input);

// The whole PASS.txt: the eight fields on one line separated by blanks, ended by CR LF.
QByteArray passFileContents(const RunInput& input);

// Writes PASS.txt into `directory`; an empty text on success, else a Spanish sentence.
QString writePassFile(const QString& directory, const RunInput& input);

// The same for a run directory of a study's own: written straight into the file, neither
// synced to the disk nor through a temporary file, since nothing reads it before the engine
// starts there and it goes with its directory. A write that fails is still reported.
QString writeRunPassFile(const QString& directory, const RunInput& input);

} // namespace run
