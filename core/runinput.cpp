/*
 * Converts a run's inputs between the forms they take: codes, names, letters and words for the
 * unit and the method, ºC for T1, and the text of PASS.txt. The reverse lookups try each known
 * value through its forward function, so the two directions agree. passFileContents joins what
 * passFields lists, and asSent gives the value a number keeps after being written and read back.
 */
#include "runinput.h"

#include "numbers.h"
#include "text.h"

namespace core {

int unitCode(TemperatureUnit unit) {
    return static_cast<int>(unit);
}

std::optional<TemperatureUnit> unitOfCode(int code) {
    // Looked up, not cast, so that 0 or 4 gives nothing instead of a unit that does not exist.
    for (TemperatureUnit unit : kTemperatureUnits)
        if (unitCode(unit) == code)
            return unit;
    return std::nullopt;
}

std::string unitName(TemperatureUnit unit) {
    switch (unit) {
    case TemperatureUnit::Kelvin:
        return "K";
    case TemperatureUnit::Fahrenheit:
        return "ºF";
    case TemperatureUnit::Celsius:
        break;
    }
    return "ºC";
}

std::optional<TemperatureUnit> unitNamed(const std::string& name) {
    for (TemperatureUnit unit : kTemperatureUnits)
        if (unitName(unit) == name)
            return unit;
    return std::nullopt;
}

std::string unitLetter(TemperatureUnit unit) {
    const std::string name = unitName(unit);
    // However many bytes the degree sign takes, the letter is the last one.
    return name.substr(name.size() - 1); // the name without its degree sign
}

std::optional<TemperatureUnit> unitOfLetter(const std::string& letter) {
    const std::string l = trimmed(letter);
    // Setting bit 0x20 makes an ASCII capital small: 'K' (0x4B) becomes 'k' (0x6B). The length is
    // tested first, so an empty text is not indexed.
    for (TemperatureUnit unit : kTemperatureUnits)
        if (l.size() == 1 && (l[0] | 0x20) == (unitLetter(unit)[0] | 0x20))
            return unit;
    return std::nullopt;
}

int methodCode(Method method) {
    return static_cast<int>(method);
}

std::optional<Method> methodOfCode(int code) {
    for (Method method : kMethods)
        if (methodCode(method) == code)
            return method;
    return std::nullopt;
}

std::string methodName(Method method) {
    return method == Method::NewCorrelation ? "Nueva correlación" : "Ecuaciones Bibliográficas";
}

std::string methodWord(Method method) {
    return method == Method::NewCorrelation ? "nueva" : "bibliografica";
}

std::optional<Method> methodOfWord(const std::string& word) {
    if (word == "bibliográfica")
        return Method::Literature;
    for (Method method : kMethods)
        if (methodWord(method) == word)
            return method;
    return std::nullopt;
}

double inletCelsius(const RunInput& input) {
    switch (input.unit) {
    case TemperatureUnit::Kelvin:
        return input.t1 - 273.15;
    case TemperatureUnit::Fahrenheit:
        // 77 ºF gives 45 * 5 / 9 = 25 ºC. The factor needs its decimals: 5 / 9 in integers is 0.
        return (input.t1 - 32) * (5.0 / 9.0);
    case TemperatureUnit::Celsius:
        break;
    }
    return input.t1;
}

double shownTemperature(double celsius, TemperatureUnit unit) {
    switch (unit) {
    case TemperatureUnit::Kelvin:
        return celsius + 273.15;
    case TemperatureUnit::Fahrenheit:
        return celsius * (9.0 / 5.0) + 32;
    case TemperatureUnit::Celsius:
        break;
    }
    return celsius;
}

double asSent(double value) {
    // A text that does not parse back counts as 0.
    return parseNumber(shownNumber(value)).value_or(0.0);
}

std::vector<std::string> passFields(const RunInput& input) {
    return {shownNumber(input.t1),
            shownNumber(input.tamb),
            shownNumber(input.pamb),
            shownNumber(input.pressure),
            shownNumber(input.level),
            shownNumber(input.rotameter),
            std::to_string(methodCode(input.method)),
            std::to_string(unitCode(input.unit))};
}

std::string passFileContents(const RunInput& input) {
    // One line; a blank stands before every value that has no minus sign.
    std::string line;
    for (const std::string& field : passFields(input)) {
        if (!line.empty())
            line += ' ';
        // The separator comes on top of this blank, so 25, -5 and 760 give " 25 -5  760", with two
        // blanks before the 760.
        if (field.empty() || field[0] != '-')
            line += ' ';
        line += field;
    }
    return line + "\r\n";
}

} // namespace core
