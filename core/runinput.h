#pragma once

#include <optional>
#include <string>
#include <vector>

// One run's inputs: the eight values of PASS.txt, their units and codes.
namespace core {

// The unit of the inlet temperature T1; its value is the code PASS.txt writes for it.
enum class TemperatureUnit { Kelvin = 1, Celsius = 2, Fahrenheit = 3 };
inline constexpr TemperatureUnit kTemperatureUnits[] = {
    TemperatureUnit::Kelvin, TemperatureUnit::Celsius, TemperatureUnit::Fahrenheit};

// The code of a unit, as PASS.txt and the remembered inputs write it: 1, 2 or 3.
int unitCode(TemperatureUnit unit);
// The unit of a code; nothing for any other number.
std::optional<TemperatureUnit> unitOfCode(int code);
// "K", "ºC" or "ºF", as the unit lists, tables and files show it.
std::string unitName(TemperatureUnit unit);
// The unit named so; nothing for any other text.
std::optional<TemperatureUnit> unitNamed(const std::string& name);
// "K", "C" or "F", as a practice file and the command line write it.
std::string unitLetter(TemperatureUnit unit);
// The unit of a letter, in either case and with blanks around it; nothing for any other text.
std::optional<TemperatureUnit> unitOfLetter(const std::string& letter);

// The evaporator's method; its value is the code PASS.txt writes for it.
enum class Method { Literature = 0, NewCorrelation = 1 };
inline constexpr Method kMethods[] = {Method::NewCorrelation, Method::Literature};

// The code of a method, as PASS.txt and the remembered inputs write it: 1 or 0.
int methodCode(Method method);
// The method of a code; nothing for any other number.
std::optional<Method> methodOfCode(int code);
// "Nueva correlación" or "Ecuaciones Bibliográficas", as the windows name it.
std::string methodName(Method method);
// "nueva" or "bibliografica", as session files, practice files and the command line write it.
std::string methodWord(Method method);
// The method of a word; also "bibliográfica", with its accent; nothing for any other text.
std::optional<Method> methodOfWord(const std::string& word);

// The eight values of PASS.txt, in their order.
struct RunInput {
    double t1 = 25;        // cooling-water inlet temperature, in `unit`
    double tamb = 25;      // ambient temperature, ºC
    double pamb = 0;       // ambient pressure: the corrected barometer reading, mmHg
    double pressure = 10;  // operating pressure, psig
    double level = 73;     // level in the evaporator tubes, cm
    double rotameter = 12; // rotameter reading, GPM (the rotameter's scale)
    Method method = Method::NewCorrelation;
    TemperatureUnit unit = TemperatureUnit::Celsius; // the unit of t1
};

// The inlet temperature of `input` in ºC (double arithmetic, as the window checks it).
double inletCelsius(const RunInput& input);

// A temperature in ºC shown in `unit`.
double shownTemperature(double celsius, TemperatureUnit unit);

// A value as PASS.txt receives it: rounded to the 15 significant digits it is written with.
double asSent(double value);

// The eight fields as they are written to PASS.txt: shown numbers with a point, then the two
// integer codes.
std::vector<std::string> passFields(const RunInput& input);

// The whole PASS.txt: the eight fields on one line separated by blanks, ended by CR LF.
std::string passFileContents(const RunInput& input);

} // namespace core
