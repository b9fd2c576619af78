/*
 * Reads a practice from JSON and checks run inputs against it. A practice holds a title, preset
 * conditions, ranges for the inputs, a variable to vary and groups of students. The parser fills a
 * local Practice section by section and copies it to the caller once every check has passed. The
 * readers report through their return value: an empty text means success, anything else is a
 * Spanish message. PracticeInput ties the parts together, since it selects the JSON key, the
 * condition field, the range and the wording of messages. T1 ranges are held in the practice's own
 * unit and converted on use.
 */
#include "practice.h"

#include "barometer.h"
#include "checks.h"
#include "groupname.h"
#include "inputfile.h"
#include "numbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>
#include <cmath>

namespace run {

namespace {

// Compared as a whole, so a file whose "formato" differs even in case or in the accent is refused.
const QString kFormat = QStringLiteral("TERVAL SIMULATOR, práctica");

// The inputs that key lookup and the lists of admitted keys go through. An input left out here
// would have its key refused as unknown.
const PracticeInput kInputs[] = {
    PracticeInput::Inlet,     PracticeInput::Pressure,           PracticeInput::Level,
    PracticeInput::Rotameter, PracticeInput::AmbientTemperature, PracticeInput::Barometer};

// What a range message calls the input, and its unit.
QString inputName(PracticeInput input) {
    // Barometer leaves the switch for the last return, so there is a text for whatever value comes
    // in. Having no default lets a compiler that checks switches point out a new enumerator
    // without a case.
    switch (input) {
    case PracticeInput::Inlet:
        return QStringLiteral("la temperatura de entrada del agua de enfriamiento (T1)");
    case PracticeInput::Pressure:
        return QStringLiteral("la presión de entrada");
    case PracticeInput::Level:
        return QStringLiteral("el nivel de los tubos");
    case PracticeInput::Rotameter:
        return QStringLiteral("la lectura del rotámetro");
    case PracticeInput::AmbientTemperature:
        return QStringLiteral("la temperatura ambiente");
    case PracticeInput::Barometer:
        break;
    }
    return QStringLiteral("la lectura del barómetro");
}

// Only T1 has a choice of unit; the other inputs have a fixed one and ignore inletUnit.
QString inputUnit(PracticeInput input, TemperatureUnit inletUnit) {
    switch (input) {
    case PracticeInput::Inlet:
        return unitName(inletUnit);
    case PracticeInput::Pressure:
        return QStringLiteral("psig");
    case PracticeInput::Level:
        return QStringLiteral("cm");
    case PracticeInput::Rotameter:
        return QStringLiteral("GPM");
    case PracticeInput::AmbientTemperature:
        return QStringLiteral("ºC");
    case PracticeInput::Barometer:
        break;
    }
    return QStringLiteral("mmHg");
}

// The value of one key of "condiciones" or of a range as a finite number.
std::optional<double> numberAt(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// The comparison is exact: "T1" is not "t1". An empty result means the key names no input, and the
// callers decide whether that is an error.
std::optional<PracticeInput> inputOfKey(const QString& key) {
    for (PracticeInput input : kInputs)
        if (practiceKey(input) == key)
            return input;
    return std::nullopt;
}

// The condition a practice input sets.
std::optional<double>& condition(Conditions& c, PracticeInput input) {
    // The enumerator's number is the index, so this list must keep the order of PracticeInput. The
    // reference leads into c itself: assigning to it sets the condition.
    std::optional<double>* const fields[] = {&c.t1,        &c.pressure, &c.level,
                                             &c.rotameter, &c.tamb,     &c.barometer};
    return *fields[int(input)];
}

// The three texts go into a single arg() call, which replaces them in one pass: a key that itself
// contains "%2" is shown as it was typed.
QString unknownKey(const QString& where, const QString& key, const QStringList& known) {
    return QStringLiteral("la clave «%1» de %2 no es de una práctica (se admiten: %3).")
        .arg(key, where, known.join(QStringLiteral(", ")));
}

// Writes into practice as it goes, so after a failure the values accepted earlier are still there.
// The caller must discard the object, as parsePractice does with its local one.
QString readConditions(const QJsonObject& object, Practice* practice) {
    Conditions& c = practice->conditions;
    // The unit first: T1 is checked in it.
    if (object.contains(QStringLiteral("unidad"))) {
        // A value that is not a text turns into an empty one, which matches no unit. The letter
        // may come in either case and with blanks around it.
        c.unit = unitOfLetter(object.value(QStringLiteral("unidad")).toString());
        if (!c.unit)
            return QStringLiteral("«condiciones.unidad» debe ser \"C\", \"K\" o \"F\".");
    }
    if (object.contains(QStringLiteral("metodo"))) {
        // Unlike the unit letter, the word must match in case; the accented "bibliográfica" is
        // taken too.
        c.method = methodOfWord(object.value(QStringLiteral("metodo")).toString());
        if (!c.method)
            return QStringLiteral("«condiciones.metodo» debe ser \"nueva\" o \"bibliografica\".");
    }
    // These two keys are no PracticeInput, so the loop below has to skip them rather than call
    // them unknown. The full list is also what the message offers as admitted keys.
    QStringList known = {QStringLiteral("unidad"), QStringLiteral("metodo")};
    for (PracticeInput input : kInputs)
        known.append(practiceKey(input));
    // QJsonObject hands out its keys sorted, not in file order. "t1" comes before "unidad", so a
    // unit read inside this loop would arrive too late to check T1.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::optional<PracticeInput> input = inputOfKey(it.key());
        if (!input) {
            if (known.contains(it.key()))
                continue;
            return unknownKey(QStringLiteral("«condiciones»"), it.key(), known);
        }
        const std::optional<double> value = numberAt(it.value());
        if (!value)
            return QStringLiteral("«condiciones.%1» debe ser un número.").arg(it.key());
        // The problem text may have line breaks for a dialog; here it becomes the tail of a longer
        // sentence and is put on one line.
        if (const QString problem = conditionProblem(*input, *value, practice->inletUnit());
            !problem.isEmpty())
            return QStringLiteral("«condiciones.%1» vale %2: %3")
                .arg(it.key(), quotedNumber(*value), QString(problem).replace('\n', ' '));
        condition(c, *input) = value;
    }
    return QString();
}

// Checks the shape and order of each range but not whether its limits are possible values of the
// input. T1 limits are taken in the practice's unit.
QString readRanges(const QJsonObject& object, Practice* practice) {
    QStringList known;
    for (PracticeInput input : kInputs)
        known.append(practiceKey(input));
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::optional<PracticeInput> input = inputOfKey(it.key());
        if (!input)
            return unknownKey(QStringLiteral("«rangos»"), it.key(), known);
        const QJsonArray pair = it.value().toArray();
        // Safe to evaluate before the checks below: toArray() gives an empty array for any other
        // type, and at() past the end gives an undefined value, which numberAt turns into nothing.
        const std::optional<double> from = numberAt(pair.at(0)), to = numberAt(pair.at(1));
        // [30, 3] is refused, while [12, 12] is accepted and pins the input to one value. The
        // limits are dereferenced last, once both are known to exist.
        if (!it.value().isArray() || pair.size() != 2 || !from || !to || *from > *to)
            return QStringLiteral("«rangos.%1» debe ser una lista de dos números, el menor "
                                  "primero, como [3, 30].")
                .arg(it.key());
        practice->ranges.insert(*input, PracticeRange{*from, *to});
    }
    return QString();
}

} // namespace

// Empty when the value is acceptable. Only T1 depends on inletUnit; the other values are taken in
// their fixed units.
QString conditionProblem(PracticeInput input, double value, TemperatureUnit inletUnit) {
    switch (input) {
    case PracticeInput::Inlet: {
        // Only t1 and unit are filled in because inletCelsius reads nothing else. The check works
        // in ºC, while the unit goes along for the message: 77 ºF is checked as 25.
        RunInput in;
        in.t1 = value;
        in.unit = inletUnit;
        return inletProblem(inletCelsius(in), inletUnit);
    }
    case PracticeInput::Pressure:
        return pressureProblem(value);
    case PracticeInput::Level:
        return levelProblem(value);
    case PracticeInput::Rotameter:
        // A fraction is refused even inside the range: 12.5 differs from its floor, 12.
        if (!rotameterProblem(value).isEmpty() || value != std::floor(value))
            return QStringLiteral("La lectura del rotámetro debe ser un número entero de 3 a 30.");
        return QString();
    case PracticeInput::AmbientTemperature:
    case PracticeInput::Barometer:
        break;
    }
    // The two barometer-correction inputs share one message and differ in their limits, which are
    // inclusive.
    const bool ambient = input == PracticeInput::AmbientTemperature;
    if (ambient ? value >= kCorrectionTambMin && value <= kCorrectionTambMax
                : value >= kCorrectionPambMin && value <= kCorrectionPambMax)
        return QString();
    return QString(correctionRangeMessage()).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// These spellings are the file format: they are read from "condiciones" and "rangos" and repeated
// in messages, so changing one makes existing files unreadable.
QString practiceKey(PracticeInput input) {
    switch (input) {
    case PracticeInput::Inlet:
        return QStringLiteral("t1");
    case PracticeInput::Pressure:
        return QStringLiteral("presion");
    case PracticeInput::Level:
        return QStringLiteral("nivel");
    case PracticeInput::Rotameter:
        return QStringLiteral("rotametro");
    case PracticeInput::AmbientTemperature:
        return QStringLiteral("tamb");
    case PracticeInput::Barometer:
        break;
    }
    return QStringLiteral("barometro");
}

namespace {

// "grupos": a list of groups, each a name (a text of up to longestGroupName characters, not
// the name of another group of the list as people read it) and its students (texts); absent,
// no groups.
QString readGroups(const QJsonValue& value, QList<PracticeGroup>* groups) {
    // Only a missing key means no groups; an explicit null is not undefined and fails the array
    // check below.
    if (value.isUndefined())
        return QString();
    const QString shape = QStringLiteral(
        "«grupos» debe ser una lista de grupos, cada uno con su nombre y sus alumnos, como "
        "[{\"nombre\": \"Grupo A\", \"alumnos\": [\"Ana Pérez\", \"Luis Gil\"]}].");
    if (!value.isArray())
        return shape;
    // The names seen so far, in the form groupKey gives them, so that two spellings people read as
    // the same name collide.
    QStringList keys;
    for (const QJsonValue& entry : value.toArray()) {
        const QJsonObject o = entry.toObject();
        const QJsonValue name = o.value(QStringLiteral("nombre"));
        const QJsonValue students = o.value(QStringLiteral("alumnos"));
        // "alumnos" may be left out, but if present it must be an array. A name made only of
        // blanks counts as no name.
        if (!entry.isObject() || !name.isString() || name.toString().simplified().isEmpty() ||
            (!students.isUndefined() && !students.isArray()))
            return shape;
        for (const QString& key : o.keys())
            if (key != QStringLiteral("nombre") && key != QStringLiteral("alumnos"))
                return unknownKey(QStringLiteral("un grupo de «grupos»"), key,
                                  {QStringLiteral("nombre"), QStringLiteral("alumnos")});
        PracticeGroup group;
        // Blanks are tidied before the length and duplicate checks, so "  Grupo   A " is measured,
        // compared and stored as "Grupo A".
        group.name = name.toString().simplified();
        // Counted in code points: a character outside the basic plane takes two QChars but counts
        // as one.
        if (const qsizetype length = group.name.toUcs4().size(); length > longestGroupName)
            return QStringLiteral("el nombre del grupo «%1» de «grupos» tiene %2 caracteres; se "
                                  "admiten hasta %3.")
                .arg(group.name)
                .arg(length)
                .arg(longestGroupName);
        if (keys.contains(groupKey(group.name)))
            return QStringLiteral("«grupos» nombra dos veces el grupo «%1» (los nombres se "
                                  "comparan sin distinguir mayúsculas, acentos ni espacios).")
                .arg(group.name);
        keys << groupKey(group.name);
        // With "alumnos" absent this array is empty and the group is kept without students.
        for (const QJsonValue& student : students.toArray()) {
            if (!student.isString())
                return QStringLiteral("los alumnos del grupo «%1» de «grupos» deben ser textos.")
                    .arg(group.name);
            // Blank entries are dropped silently; a student listed twice stays twice.
            if (!student.toString().simplified().isEmpty())
                group.students << student.toString().simplified();
        }
        *groups << group;
    }
    return QString();
}

} // namespace

// Leaves *practice untouched unless the whole file is accepted. The version is checked before the
// unknown keys, so a file of another version is told so instead of being blamed for a key this one
// lacks.
QString parsePractice(const QByteArray& bytes, Practice* practice) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("no es un fichero JSON válido (%1, en el carácter %2).")
            .arg(error.errorString())
            .arg(error.offset);
    if (!document.isObject())
        return QStringLiteral("no es una práctica: el fichero no es un objeto JSON.");
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("formato")).toString() != kFormat)
        return QStringLiteral("no es una práctica: le falta \"formato\": \"%1\".").arg(kFormat);
    const QJsonValue version = root.value(QStringLiteral("version"));
    // A version such as 1.5 or "1" as a text is treated as missing; a whole number other than
    // kPracticeVersion gets the next message.
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()))
        return QStringLiteral("le falta el número de versión del formato (\"version\").");
    if (version.toDouble() != kPracticeVersion)
        return QStringLiteral("es de la versión %1 del formato de práctica; este programa lee "
                              "la versión %2.")
            .arg(quotedNumber(version.toDouble()))
            .arg(kPracticeVersion);
    const QStringList known = {QStringLiteral("formato"), QStringLiteral("version"),
                               QStringLiteral("titulo"),  QStringLiteral("condiciones"),
                               QStringLiteral("rangos"),  QStringLiteral("variar"),
                               QStringLiteral("grupos")};
    for (const QString& key : root.keys())
        if (!known.contains(key))
            return unknownKey(QStringLiteral("la práctica"), key, known);

    Practice read;
    const QJsonValue title = root.value(QStringLiteral("titulo"));
    if (!title.isString() || title.toString().trimmed().isEmpty())
        return QStringLiteral("le falta el título (\"titulo\", un texto).");
    read.title = title.toString().simplified();
    // Both sections are optional, but null is not the same as absent and is refused. The check is
    // needed because toObject() below would turn a wrong type into an empty section.
    for (const char* key : {"condiciones", "rangos"}) {
        const QJsonValue value = root.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isObject())
            return QStringLiteral("«%1» debe ser un objeto JSON ({...}).").arg(QLatin1String(key));
    }
    if (QString problem =
            readConditions(root.value(QStringLiteral("condiciones")).toObject(), &read);
        !problem.isEmpty())
        return problem;
    if (QString problem = readRanges(root.value(QStringLiteral("rangos")).toObject(), &read);
        !problem.isEmpty())
        return problem;
    // A practice that starts outside its own ranges would refuse its first run.
    RunInput start;
    // The fallback values only complete the RunInput. The loop below checks just the inputs that
    // have a condition, so a fallback never causes a refusal.
    start.unit = read.inletUnit();
    const Conditions& c = read.conditions;
    start.t1 = c.t1.value_or(shownTemperature(25, start.unit));
    start.pressure = c.pressure.value_or(10);
    start.level = c.level.value_or(73);
    start.rotameter = c.rotameter.value_or(12);
    start.tamb = c.tamb.value_or(25);
    // Each input is tried in a practice holding only its own range, so that the message can name
    // the JSON key at fault. A level of 73 with a range of [40, 60] is refused here.
    for (PracticeInput input : kInputs) {
        Practice alone;
        alone.title = read.title;
        alone.conditions.unit = read.conditions.unit;
        // A range without a condition is accepted, since the file then gives no starting value to
        // compare.
        if (!read.ranges.contains(input) || !condition(read.conditions, input))
            continue;
        alone.ranges.insert(input, read.ranges.value(input));
        // The barometer reading travels apart because RunInput has only the corrected pressure,
        // while the range applies to the reading.
        if (!practiceRangeProblem(alone, start, c.barometer.value_or(700)).isEmpty())
            return QStringLiteral("«condiciones.%1» queda fuera de «rangos.%1».")
                .arg(practiceKey(input));
    }
    if (root.contains(QStringLiteral("variar"))) {
        // The position becomes the StudyVariable, so this order must follow that enumeration:
        // "nivel" gives 2. Texts not in the list, and values that are not texts, give -1.
        const QStringList variables = {QStringLiteral("t1"), QStringLiteral("presion"),
                                       QStringLiteral("nivel"), QStringLiteral("rotametro")};
        const int index = variables.indexOf(root.value(QStringLiteral("variar")).toString());
        if (index < 0)
            return QStringLiteral("«variar» debe ser \"t1\", \"presion\", \"nivel\" o "
                                  "\"rotametro\".");
        read.vary = static_cast<StudyVariable>(index);
    }
    if (QString problem = readGroups(root.value(QStringLiteral("grupos")), &read.groups);
        !problem.isEmpty())
        return problem;
    *practice = read;
    return QString();
}

// A file that cannot be read returns before parsing, so *practice keeps its value then too.
QString readPractice(const QString& path, Practice* practice) {
    QByteArray bytes;
    if (const QString why = readInputFile(path, &bytes); !why.isEmpty())
        return QStringLiteral("el fichero %1.").arg(why);
    return parsePractice(bytes, practice);
}

// The limits a study of this variable must respect, in the unit asked for; nothing when the
// practice sets no range for it.
std::optional<PracticeRange> practiceStudyRange(const Practice& practice, StudyVariable variable,
                                                TemperatureUnit unit) {
    // Indexed by the StudyVariable's number, so it must keep the order of the names accepted for
    // "variar".
    const PracticeInput inputs[] = {PracticeInput::Inlet, PracticeInput::Pressure,
                                    PracticeInput::Level, PracticeInput::Rotameter};
    const PracticeInput input = inputs[int(variable)];
    if (!practice.ranges.contains(input))
        return std::nullopt;
    PracticeRange range = practice.ranges.value(input);
    // Limits of 20 and 30 ºC asked for in ºF become 68 and 86. The conversion is increasing, so
    // the smaller limit stays first, and asSent rounds off the noise of the arithmetic.
    if (input == PracticeInput::Inlet && unit != practice.inletUnit()) {
        const auto convert = [&](double v) {
            RunInput in;
            in.t1 = v;
            in.unit = practice.inletUnit();
            return asSent(shownTemperature(inletCelsius(in), unit));
        };
        range = {convert(range.from), convert(range.to)};
    }
    return range;
}

// Reports only the first range found violated; inputs without a range are not looked at. The
// barometer argument is the reading as taken, not input.pamb.
QString practiceRangeProblem(const Practice& practice, const RunInput& input, double barometer) {
    for (auto it = practice.ranges.begin(); it != practice.ranges.end(); ++it) {
        double value = 0;
        switch (it.key()) {
        case PracticeInput::Inlet:
            // The input may be in another unit than the practice: 298.15 K is compared as 25 when
            // the practice uses ºC.
            value = shownTemperature(inletCelsius(input), practice.inletUnit());
            break;
        case PracticeInput::Pressure:
            value = input.pressure;
            break;
        case PracticeInput::Level:
            value = input.level;
            break;
        case PracticeInput::Rotameter:
            value = input.rotameter;
            break;
        case PracticeInput::AmbientTemperature:
            value = input.tamb;
            break;
        case PracticeInput::Barometer:
            value = barometer;
            break;
        }
        // A T1 typed in another unit comes back through a conversion: rounding is not a step
        // outside.
        const double slack = 1e-9 * std::max(1.0, std::fabs(value));
        // Both limits are included. The slack grows with the value: at 30 it is 3e-8, enough for
        // rounding but not for 30.1. A NaN fails both comparisons and is reported as outside.
        if (value >= it->from - slack && value <= it->to + slack)
            continue;
        const QString unit = inputUnit(it.key(), practice.inletUnit());
        return QStringLiteral("La práctica «%1» pide %2 entre %3 y %4 %5;\n"
                              "esta simulación usa %6 %5.")
            .arg(practice.title, inputName(it.key()), quotedNumber(it->from), quotedNumber(it->to),
                 unit, quotedNumber(value));
    }
    return QString();
}

} // namespace run
