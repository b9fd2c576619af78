/*
 * Turns the JSON bytes of a practice into a Practice, stopping at the first problem and returning
 * it as a Spanish sentence. parsePractice() checks encoding, syntax, format and version, then lets
 * one reader per section fill a local Practice, which reaches the caller only when all of it has
 * passed. Some steps lean on earlier ones: T1 is checked in the unit read before it, and the study
 * needs the varied variable. The functions at the end pass the practice's ranges to the core's
 * rules through practiceBounds().
 */
#include "run/practice.h"

#include "run/barometer.h"
#include "run/checks.h"
#include "run/groupname.h"
#include "run/inputfile.h"
#include "run/numbers.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringList>
#include <cmath>

namespace run {

namespace {

const QString kFormat = QStringLiteral("TERVAL SIMULATOR, práctica");

const auto& kInputs = core::kPracticeInputs;

// The value of one key of "condiciones" or of a range as a finite number.
std::optional<double> numberAt(const QJsonValue& value) {
    // A number written as text, such as "25" in quotes, is not a double in JSON and gives nothing.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// Searches by practiceKey(), so reading and writing a key share one spelling and no second table
// has to be kept in step.
std::optional<PracticeInput> inputOfKey(const QString& key) {
    for (PracticeInput input : kInputs)
        if (run::practiceKey(input) == key)
            return input;
    return std::nullopt;
}

// The condition a practice input sets.
std::optional<double>& condition(Conditions& c, PracticeInput input) {
    // Indexed by the enumerator's value, so the order here must stay that of PracticeInput; a new
    // input needs its field at the same position.
    std::optional<double>* const fields[] = {&c.t1,        &c.pressure, &c.level,
                                             &c.rotameter, &c.tamb,     &c.barometer};
    return *fields[int(input)];
}

// A text as people read it: without accents, case or extra blanks ("Práctica" and "practica"
// are one).
QString folded(const QString& text) {
    QString out;
    // Form D splits an accented letter into its base and a combining mark, and the mark is
    // dropped: "ñ" becomes "n".
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.simplified().toLower();
}

// The value of «key» is none of `allowed`: when it is one of them written otherwise (an accent,
// a capital), the sentence shows the right one; else it lists them.
QString wrongWord(const QString& key, const QJsonValue& value, const QStringList& allowed) {
    if (value.isString())
        for (const QString& word : allowed)
            if (folded(value.toString()) == folded(word))
                return QStringLiteral("el valor de «%1» no es correcto: \"%2\"; el correcto es "
                                      "\"%3\".")
                    .arg(key, value.toString(), word);
    QStringList quoted;
    for (const QString& word : allowed)
        quoted << QStringLiteral("\"%1\"").arg(word);
    // The last word is set apart to be joined with "o": C, K and F read "C", "K" o "F". `allowed`
    // must hold at least one word, since takeLast() needs an element.
    const QString last = quoted.takeLast();
    return QStringLiteral("«%1» debe ser %2.")
        .arg(key, quoted.isEmpty()
                      ? last
                      : QStringLiteral("%1 o %2").arg(quoted.join(QStringLiteral(", ")), last));
}

QString unknownKey(const QString& where, const QString& key, const QStringList& known) {
    return QStringLiteral("la clave «%1» de %2 no es de una práctica (se admiten: %3).")
        .arg(key, where, known.join(QStringLiteral(", ")));
}

QString readConditions(const QJsonObject& object, Practice* practice) {
    Conditions& c = practice->conditions;
    // The unit first: T1 is checked in it.
    if (object.contains(QStringLiteral("unidad"))) {
        const QJsonValue unit = object.value(QStringLiteral("unidad"));
        c.unit = run::unitOfLetter(unit.toString());
        if (!c.unit)
            return wrongWord(QStringLiteral("condiciones.unidad"), unit,
                             {QStringLiteral("C"), QStringLiteral("K"), QStringLiteral("F")});
    }
    if (object.contains(QStringLiteral("metodo"))) {
        const QJsonValue method = object.value(QStringLiteral("metodo"));
        c.method = run::methodOfWord(method.toString());
        if (!c.method)
            return wrongWord(
                QStringLiteral("condiciones.metodo"), method,
                {run::methodWord(Method::NewCorrelation), run::methodWord(Method::Literature)});
    }
    // Serves twice: it lets the loop pass over the two words already read above, and it is the
    // list shown when a key is unknown.
    QStringList known = {QStringLiteral("unidad"), QStringLiteral("metodo")};
    for (PracticeInput input : kInputs)
        known.append(run::practiceKey(input));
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
        // inletUnit() already answers with the unit read above, or Celsius when the file gives
        // none. Line breaks in the problem become blanks, so the whole answer stays one line.
        if (const QString problem = run::conditionProblem(*input, *value, practice->inletUnit());
            !problem.isEmpty())
            return QStringLiteral("«condiciones.%1» vale %2: %3")
                .arg(it.key(), quotedNumber(*value), QString(problem).replace('\n', ' '));
        condition(c, *input) = value;
    }
    return QString();
}

QString readRanges(const QJsonObject& object, Practice* practice) {
    QStringList known;
    for (PracticeInput input : kInputs)
        known.append(run::practiceKey(input));
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::optional<PracticeInput> input = inputOfKey(it.key());
        if (!input)
            return unknownKey(QStringLiteral("«rangos»"), it.key(), known);
        // A value that is not an array gives an empty one here, and at() beyond the end gives an
        // undefined value, which numberAt() turns into nothing. The test below can therefore come
        // after these reads.
        const QJsonArray pair = it.value().toArray();
        const std::optional<double> from = numberAt(pair.at(0)), to = numberAt(pair.at(1));
        // Equal ends are accepted and fix the input to one value: [12, 12] passes, [30, 3] does
        // not.
        if (!it.value().isArray() || pair.size() != 2 || !from || !to || *from > *to)
            return QStringLiteral("«rangos.%1» debe ser una lista de dos números, el menor "
                                  "primero, como [3, 30].")
                .arg(it.key());
        practice->ranges.insert(*input, PracticeRange{*from, *to});
    }
    return QString();
}

// "estudio" (the step or the number of points of the study of "variar") and
// "salir_de_rangos" (whether a group may run outside the ranges).
QString readStudy(const QJsonObject& root, Practice* practice) {
    const QJsonValue leave = root.value(QStringLiteral("salir_de_rangos"));
    if (!leave.isUndefined() && !leave.isBool())
        return QStringLiteral("«salir_de_rangos» debe ser true o false.");
    // An absent key is undefined and converts to false, so runs outside the ranges are refused by
    // default.
    practice->mayLeaveRanges = leave.toBool();
    const QJsonValue study = root.value(QStringLiteral("estudio"));
    if (study.isUndefined())
        return QString();
    // A value that is not an object becomes an empty one: the key loop finds nothing, and the
    // shape test after it refuses the value. Unknown keys come first so that a misspelt one is
    // named instead of getting the general sentence.
    const QJsonObject object = study.toObject();
    const QStringList known = {QStringLiteral("paso"), QStringLiteral("puntos")};
    for (const QString& key : object.keys())
        if (!known.contains(key))
            return unknownKey(QStringLiteral("«estudio»"), key, known);
    // The keys left are known ones, so a size of 1 means exactly one of "paso" and "puntos".
    if (!study.isObject() || object.size() != 1)
        return QStringLiteral("«estudio» debe dar el paso o el número de puntos del estudio, "
                              "uno de los dos: {\"paso\": 3} o {\"puntos\": 10}.");
    // Relies on `vary` being filled in already, so parsePractice() must read "variar" before it
    // calls this function.
    if (!practice->vary)
        return QStringLiteral("«estudio» necesita «variar», la variable que el estudio "
                              "recorre.");
    if (object.contains(QStringLiteral("paso"))) {
        const std::optional<double> step = numberAt(object.value(QStringLiteral("paso")));
        if (!step || !(*step > 0))
            return QStringLiteral("«estudio.paso» debe ser un número mayor que 0.");
        practice->studyStep = step;
        return QString();
    }
    const std::optional<double> points = numberAt(object.value(QStringLiteral("puntos")));
    // 10 passes; 10.5 fails because its floor is 10, and 1 is too few for a study. The upper bound
    // is tested before the cast to int below.
    if (!points || *points != std::floor(*points) || *points < 2 || *points > kMaxStudyPoints)
        return QStringLiteral("«estudio.puntos» debe ser un número entero de 2 a %1.")
            .arg(kMaxStudyPoints);
    practice->studyPoints = static_cast<int>(*points);
    return QString();
}

} // namespace

QString conditionProblem(PracticeInput input, double value, TemperatureUnit inletUnit) {
    return QString::fromStdString(core::conditionProblem(input, value, inletUnit));
}

QString practiceKey(PracticeInput input) {
    return QString::fromStdString(core::practiceKey(input));
}

namespace {

// "grupos": a list of groups, each a name (a text of up to longestGroupName characters, not
// the name of another group of the list as people read it) and its students (texts); absent,
// no groups.
QString readGroups(const QJsonValue& value, QList<PracticeGroup>* groups) {
    // Only an absent key means no groups; a "grupos" written as null is not undefined and gets the
    // shape sentence.
    if (value.isUndefined())
        return QString();
    const QString shape = QStringLiteral(
        "«grupos» debe ser una lista de grupos, cada uno con su nombre y sus alumnos, como "
        "[{\"nombre\": \"Grupo A\", \"alumnos\": [\"Ana Pérez\", \"Luis Gil\"]}].");
    if (!value.isArray())
        return shape;
    // The folded keys of the groups read so far; each new name is compared with them, while the
    // group keeps the name as written, less extra blanks.
    QStringList keys;
    for (const QJsonValue& entry : value.toArray()) {
        const QJsonObject o = entry.toObject();
        const QJsonValue name = o.value(QStringLiteral("nombre"));
        const QJsonValue students = o.value(QStringLiteral("alumnos"));
        // "alumnos" may be left out, but a name is required and may not be blank. The shape is
        // tested before the keys, so an entry with both faults gets the shape sentence.
        if (!entry.isObject() || !name.isString() || name.toString().simplified().isEmpty() ||
            (!students.isUndefined() && !students.isArray()))
            return shape;
        for (const QString& key : o.keys())
            if (key != QStringLiteral("nombre") && key != QStringLiteral("alumnos"))
                return unknownKey(QStringLiteral("un grupo de «grupos»"), key,
                                  {QStringLiteral("nombre"), QStringLiteral("alumnos")});
        PracticeGroup group;
        group.name = name.toString().simplified();
        // Counted in code points, not QChar units, so a character that takes two UTF-16 units
        // counts as one.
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
        for (const QJsonValue& student : students.toArray()) {
            if (!student.isString())
                return QStringLiteral("los alumnos del grupo «%1» de «grupos» deben ser textos.")
                    .arg(group.name);
            // Blank students are skipped without an error, so a list like ["Ana", " "] gives one
            // student.
            if (!student.toString().simplified().isEmpty())
                group.students << student.toString().simplified();
        }
        *groups << group;
    }
    return QString();
}

} // namespace

QString parsePractice(const QByteArray& bytes, Practice* practice) {
    if (const QString encoding = utf8Problem(bytes); !encoding.isEmpty())
        return encoding;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("no es un fichero JSON válido (%1).")
            .arg(jsonSyntaxProblem(bytes, error));
    if (!document.isObject())
        return QStringLiteral("no es una práctica: el fichero no es un objeto JSON.");
    // QJsonObject keeps a single value for a repeated key, so a repetition can only be found in
    // the bytes themselves.
    if (const QString twice = duplicatedJsonKey(bytes); !twice.isEmpty())
        return twice;
    const QJsonObject root = document.object();
    const QJsonValue format = root.value(QStringLiteral("formato"));
    // Catches a format that differs only in accents, case or blanks, to show the right spelling;
    // the test below would say the format is missing.
    if (format.isString() && format.toString() != kFormat &&
        folded(format.toString()) == folded(kFormat))
        return wrongWord(QStringLiteral("formato"), format, {kFormat});
    if (format.toString() != kFormat)
        return QStringLiteral("no es una práctica: le falta \"formato\": \"%1\".").arg(kFormat);
    const QJsonValue version = root.value(QStringLiteral("version"));
    // A version written as text, or one like 1.5, counts as missing; a whole number other than
    // kPracticeVersion gets the sentence about versions below.
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()))
        return QStringLiteral("le falta el número de versión del formato (\"version\").");
    if (version.toDouble() != kPracticeVersion)
        return QStringLiteral("es de la versión %1 del formato de práctica; este programa lee "
                              "la versión %2.")
            .arg(quotedNumber(version.toDouble()))
            .arg(kPracticeVersion);
    const QStringList known = {
        QStringLiteral("formato"),     QStringLiteral("version"),         QStringLiteral("titulo"),
        QStringLiteral("condiciones"), QStringLiteral("rangos"),          QStringLiteral("variar"),
        QStringLiteral("estudio"),     QStringLiteral("salir_de_rangos"), QStringLiteral("grupos")};
    // Comes after the version test, so a file of another version is told so, and not that one of
    // its keys is unknown.
    for (const QString& key : root.keys())
        if (!known.contains(key))
            return unknownKey(QStringLiteral("la práctica"), key, known);

    // Filled in step by step and copied to the caller only at the end; on a problem the caller's
    // Practice keeps what it held.
    Practice read;
    const QJsonValue title = root.value(QStringLiteral("titulo"));
    if (!title.isString() || title.toString().trimmed().isEmpty())
        return QStringLiteral("le falta el título (\"titulo\", un texto).");
    read.title = title.toString().simplified();
    // Tested before the readers run: toObject() would turn a value of the wrong kind into an empty
    // object, and the section would pass as absent.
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
    start.unit = read.inletUnit();
    const Conditions& c = read.conditions;
    start.t1 = c.t1.value_or(shownTemperature(25, start.unit));
    start.pressure = c.pressure.value_or(10);
    start.level = c.level.value_or(73);
    start.rotameter = c.rotameter.value_or(12);
    start.tamb = c.tamb.value_or(25);
    for (PracticeInput input : kInputs) {
        // Holds the range of one input only, so a problem can be laid to that input and its key
        // named. With "rotametro" at 40 and a range of [3, 30], the sentence names "rotametro".
        // The unit is copied because T1's range is read in it.
        Practice alone;
        alone.title = read.title;
        alone.conditions.unit = read.conditions.unit;
        if (!read.ranges.contains(input) || !condition(read.conditions, input))
            continue;
        alone.ranges.insert(input, read.ranges.value(input));
        if (!run::practiceRangeProblem(alone, start, c.barometer.value_or(700)).isEmpty())
            return QStringLiteral("«condiciones.%1» queda fuera de «rangos.%1».")
                .arg(run::practiceKey(input));
    }
    if (root.contains(QStringLiteral("variar"))) {
        // The position in this list is cast to StudyVariable below, so the order must match that
        // enumeration.
        const QStringList variables = {QStringLiteral("t1"), QStringLiteral("presion"),
                                       QStringLiteral("nivel"), QStringLiteral("rotametro")};
        const QJsonValue vary = root.value(QStringLiteral("variar"));
        // A value that is not text converts to an empty string, is not found, and gets the list of
        // the four words.
        const int index = variables.indexOf(vary.toString());
        if (index < 0)
            return wrongWord(QStringLiteral("variar"), vary, variables);
        read.vary = static_cast<StudyVariable>(index);
    }
    if (QString problem = readGroups(root.value(QStringLiteral("grupos")), &read.groups);
        !problem.isEmpty())
        return problem;
    if (const QString problem = readStudy(root, &read); !problem.isEmpty())
        return problem;
    // Taken over the bytes as received, so even a change of blanks or line breaks that leaves the
    // practice the same gives another checksum.
    read.checksum =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    *practice = read;
    return QString();
}

QString readPractice(const QString& path, Practice* practice) {
    QByteArray bytes;
    // `why` is the end of a sentence, which "el fichero" begins here; problems in the content come
    // back from parsePractice() as they are.
    if (const QString why = readInputFile(path, &bytes); !why.isEmpty())
        return QStringLiteral("el fichero %1.").arg(why);
    return parsePractice(bytes, practice);
}

// Carries the title, T1's unit, the ranges, the varied variable and the step. mayLeaveRanges is
// not among them, so the functions below report a range problem whatever it says, and the caller
// must consult it to choose between refusing and marking a run.
core::PracticeBounds practiceBounds(const Practice& practice) {
    core::PracticeBounds bounds{
        coreText(practice.title), practice.inletUnit(), {}, practice.vary, practice.studyStep};
    for (auto it = practice.ranges.begin(); it != practice.ranges.end(); ++it)
        bounds.ranges[it.key()] = it.value();
    return bounds;
}

std::optional<PracticeRange> practiceStudyRange(const Practice& practice, StudyVariable variable,
                                                TemperatureUnit unit) {
    // `unit` is the one the answer is wanted in; the practice's own unit for T1 travels in the
    // bounds, so the core has both.
    return core::practiceStudyRange(practiceBounds(practice), variable, unit);
}

std::optional<double> practiceStudyStep(const Practice& practice, TemperatureUnit unit) {
    return core::practiceStudyStep(practiceBounds(practice), unit);
}

// The barometer is passed separately from the run: it is the reading before the correction, the
// same one a practice's "barometro" range bounds.
QString practiceRangeProblem(const Practice& practice, const RunInput& input, double barometer) {
    return fromCoreText(core::practiceRangeProblem(practiceBounds(practice), input, barometer));
}

QString practiceStudyProblem(const Practice& practice, const StudyPlan& plan, double barometer) {
    return fromCoreText(core::practiceStudyProblem(practiceBounds(practice), plan, barometer));
}

} // namespace run
