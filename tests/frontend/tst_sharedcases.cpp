// The table of cases that the web page's tests read too (tests/shared/casos.json): the main
// window's checks of a run with their messages, the barometer correction, the flow beside the
// rotameter and the ambient pressure of a plot's title, the numbers shown, the messages of a run
// without results, the sentence of where the model answers near a refused run (from what a
// search tried, and after a whole search), the scales it searches and the values a quick scan
// tries, and the numbers of every export; the points of a study's plan and the rows of its CSV,
// what is read from a results file and whether it echoes the inputs sent, and the marks of how
// the condenser was solved and of T4. Both faces pass the same rows, so they cannot drift apart.
#include "SessionWindow.h"
#include "barometer.h"
#include "engine.h"
#include "enginefixture.h"
#include "flow.h"
#include "labsession.h"
#include "nearest.h"
#include "numbers.h"
#include "runinput.h"
#include "scan.h"
#include "sessionreport.h"
#include "study.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace {

// Runs once, when the test object is built and fills its `cases` member. A file that cannot be
// opened ends the program at once: with no rows the loops of the tests below would have nothing to
// compare.
QJsonObject sharedCases() {
    QFile f(QStringLiteral(TERVAL_SOURCE_DIR "/tests/shared/casos.json"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read the shared cases");
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A CSV document of this program as rows of cells (none of the shared cases' cells is quoted).
QList<QStringList> csvCells(QByteArray bytes, QChar separator) {
    // The UTF-8 byte order mark is three bytes long. It is taken off before the decoding so that
    // the first cell is the bare title that cellUnder() looks for.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QStringList> rows;
    // The line end after the last row leaves an empty text behind in the split, and skipping it
    // keeps the indexes simple: row 0 holds the titles and row n is run n.
    for (const QString& line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n")))
        if (!line.isEmpty())
            rows << line.split(separator);
    return rows;
}

// The tables of a report, each as rows of cell texts, its titles first.
QList<QList<QStringList>> reportTables(QTextDocument& document) {
    QList<QList<QStringList>> tables;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        // Child frames can be plain frames as well as tables; the cast gives null for the plain
        // ones, which have no cells to read.
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        QList<QStringList> rows;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columns(); ++c) {
                // A cell has no text of its own to ask for, so the cursor is anchored at the
                // cell's first position and dragged to its last, and the selection between them is
                // the cell's text.
                QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
                cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(),
                                   QTextCursor::KeepAnchor);
                cells << cursor.selectedText();
            }
            rows << cells;
        }
        tables << rows;
    }
    return tables;
}

// The cell of run `run` (from 1) under `title` in the first of `tables` that has the title.
QString cellUnder(const QList<QList<QStringList>>& tables, const QString& title, int run) {
    for (const QList<QStringList>& rows : tables)
        if (const qsizetype c = rows.value(0).indexOf(title); c >= 0)
            return rows.value(run).value(c, QStringLiteral("(sin celda)"));
    return QStringLiteral("(sin columna)");
}

// A row's changes of the sample results file, by line.
QJsonObject changes(const QJsonValue& row) {
    return row[QStringLiteral("cambios")].toObject();
}

// The condition a row names.
run::StudyVariable variableNamed(const QString& name) {
    if (name == QLatin1String("t1"))
        return run::StudyVariable::Inlet;
    if (name == QLatin1String("presion"))
        return run::StudyVariable::Pressure;
    if (name == QLatin1String("nivel"))
        return run::StudyVariable::Level;
    return run::StudyVariable::Rotameter;
}

// A row's base case, the rest as at the design point.
run::RunInput baseInput(const QJsonObject& b) {
    run::RunInput input;
    input.t1 = b[QStringLiteral("t1")].toDouble();
    // The optional is dereferenced unchecked: "unidad" has to be a code that unitOfCode() knows.
    // Level, ambient temperature and method are not set here and keep the defaults of RunInput.
    input.unit = *run::unitOfCode(b[QStringLiteral("unidad")].toInt());
    input.pressure = b[QStringLiteral("presion")].toDouble();
    input.rotameter = b[QStringLiteral("rotametro")].toDouble();
    input.pamb = 695.3856;
    return input;
}

// Keeps the order of the list. A key that is absent gives an empty list, and an element that is
// not a number gives 0.
QList<double> numbers(const QJsonValue& list) {
    QList<double> out;
    for (const QJsonValue& v : list.toArray())
        out << v.toDouble();
    return out;
}

// The field of PASS.txt (from 1) that holds the condition a row names.
int passField(const QString& name) {
    // There is no default branch, so that a compiler that checks switches can point here when a
    // condition is added to the enumeration. The rotameter leaves the switch and takes the return
    // below it, field 6.
    switch (variableNamed(name)) {
    case run::StudyVariable::Inlet:
        return 1;
    case run::StudyVariable::Pressure:
        return 4;
    case run::StudyVariable::Level:
        return 5;
    case run::StudyVariable::Rotameter:
        break;
    }
    return 6;
}

// The stand-in engine's condition that field `field` of PASS.txt lies in one of `stretches`
// ([from, to] pairs), as terms to join with "||".
QStringList stretchTerms(int field, const QJsonArray& stretches) {
    // Both ends belong to the stretch. For field 6 and the pair [8, 17] the term is "($6 >= 8 &&
    // $6 <= 17)"; a pair with equal ends, such as [26, 26], accepts that single value. The dollar
    // sign is awk's field mark and not part of the placeholder.
    QStringList terms;
    for (const QJsonValue& stretch : stretches)
        terms << QStringLiteral("($%1 >= %2 && $%1 <= %3)")
                     .arg(field)
                     .arg(stretch[0].toDouble())
                     .arg(stretch[1].toDouble());
    return terms;
}

// Any of `terms`, or never.
QByteArray anyOf(const QStringList& terms) {
    // With no terms the joined text would be empty and answeringEngine() would write "exit !()",
    // which awk cannot parse. The constant 0 is false on every input, so the engine starts
    // normally and never answers.
    return terms.isEmpty() ? QByteArray("0") : terms.join(QStringLiteral(" || ")).toLatin1();
}

// A stand-in engine that answers (with the sample results) when the awk condition holds on the
// fields of PASS.txt, and otherwise ends as the engine ends a run without a physical solution.
bool answeringEngine(const QTemporaryDir& dir, const QByteArray& condition) {
    // The negation turns awk's truth into a shell status: a condition that holds is 1, "exit !(1)"
    // ends with 0, and the shell's `if` takes 0 as success and copies the results. The awk program
    // stands between single quotes, so that the shell leaves $6 and its like to awk; the condition
    // itself must therefore contain no single quote.
    return ::standInEngine(dir, "if awk '{ exit !(" + condition +
                                    ") }' PASS.txt; then cp '" TERVAL_SOURCE_DIR
                                    "/tests/frontend/fixtures/resultados.txt' "
                                    "resultados.txt; exit 0; fi\nexit 7");
}

// What a row of "cercanas" says was tried for one condition: every value of its scale in the
// row's stretches, answering where the row lists it.
run::ScanResult triedValues(const QJsonObject& row, run::StudyVariable variable,
                            run::TemperatureUnit unit) {
    // T1 and pressure are told apart here, and any other variable is looked up under "rotametro".
    // The one caller passes the conditions of run::kConditionsNearby.
    const QString name = variable == run::StudyVariable::Inlet      ? QStringLiteral("t1")
                         : variable == run::StudyVariable::Pressure ? QStringLiteral("presion")
                                                                    : QStringLiteral("rotametro");
    const QList<double> answering = numbers(row[QStringLiteral("responden")][name]);
    run::ScanResult scan;
    // Walking the scale, and not the row's stretches, gives the values in the order of the scale.
    // The margin of 1e-9 keeps an end inside when its computed value is off in the last digits, as
    // 39.400000000000006 is for an end of 39.4.
    for (double v : run::scaleValues(variable, unit))
        for (const QJsonValue& stretch : row[QStringLiteral("probados")][name].toArray())
            if (v >= stretch[0].toDouble() - 1e-9 && v <= stretch[1].toDouble() + 1e-9) {
                scan.values << v;
                // This test has no margin: a number under "responden" counts only if it is the
                // very same double as the value of the scale. The two lists grow together, so
                // answered[i] belongs to values[i].
                scan.answered << answering.contains(v);
                // Leaves the stretches once the value is in, so that two stretches sharing an end
                // do not add it twice.
                break;
            }
    return scan;
}

// The study's base case of the shared cases, with a row's changes of T1 and its unit.
run::RunInput studyBase(const QJsonObject& changes) {
    // Only T1 and its unit are read from the changes. Callers whose rows carry a rotameter
    // reading, a method or other inputs set those themselves on the returned value.
    run::RunInput input;
    input.pamb = 695.3856;
    if (changes.contains(QStringLiteral("t1")))
        input.t1 = changes[QStringLiteral("t1")].toDouble();
    if (changes.contains(QStringLiteral("unidad")))
        input.unit = *run::unitOfCode(changes[QStringLiteral("unidad")].toInt());
    return input;
}

// Results as a row gives them, {"T2", ..., "Mcond"}, and how the condenser was solved.
run::Results rowResults(const QJsonObject& r, const QString& solution) {
    // The values are matched by position, so their order has to follow the members of
    // run::Results; swapping two of them would still compile. The name of the solution must be one
    // that solutionNamed() knows, since its optional is dereferenced unchecked.
    return {r[QStringLiteral("T2")].toDouble(),    r[QStringLiteral("T3")].toDouble(),
            r[QStringLiteral("T4")].toDouble(),    r[QStringLiteral("T5")].toDouble(),
            r[QStringLiteral("T6")].toDouble(),    r[QStringLiteral("Mevap")].toDouble(),
            r[QStringLiteral("Mcond")].toDouble(), *run::solutionNamed(solution)};
}

// The files handed to openWindow(). inputs() uses just these two, and flows() appends bd.txt to
// them.
QStringList dataTables() {
    return {QStringLiteral(TERVAL_SOURCE_DIR "/data/temperatura.txt"),
            QStringLiteral(TERVAL_SOURCE_DIR "/data/latitud.txt")};
}

} // namespace

// Each test takes its own table out of `cases` by key. inputs() is driven by data rows, so each of
// its rows passes or fails alone; the others loop over their rows inside one function, where the
// first failed check returns and leaves the later rows untried. That is why many checks carry the
// row's "por_que" as their message: it tells which row stopped the loop.
class TestSharedCases : public WindowTest {
    Q_OBJECT

    QJsonObject cases = sharedCases();

private slots:
    // Texts written through the default locale then have a decimal point whatever the machine's
    // settings. nearbySentences() changes the default for a single call and puts this one back.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // Qt Test calls this after each test function and after each data row of inputs(), also when a
    // check failed, so a window does not stay open into the next one.
    void cleanup() { closeWindow(); }

    void inputs_data() {
        QTest::addColumn<QJsonObject>("row");
        for (const QJsonValue& row : cases.value(QStringLiteral("entradas")).toArray())
            QTest::newRow(qPrintable(row[QStringLiteral("por_que")].toString())) << row.toObject();
    }
    void inputs() {
        QFETCH(QJsonObject, row);
        openWindow(dataTables());
        // Starts from the base texts and lets the row replace some: a row whose "cajas" holds only
        // TextT1 keeps the base's pressure, level, unit, reading and method.
        QJsonObject boxes = cases.value(QStringLiteral("base")).toObject();
        const QJsonObject change = row.value(QStringLiteral("cajas")).toObject();
        for (auto it = change.begin(); it != change.end(); ++it)
            boxes.insert(it.key(), it.value());
        // The texts exactly as the table gives them, whatever typing them would do.
        for (const char* name : {"TextPress", "TextNivel", "TextT1", "TextTamb", "TextPamb"}) {
            QLineEdit* box = control<QLineEdit>(*w, name);
            // Lives for one turn of the loop, so the signals of a box are back before the next box
            // is filled. The unit, the reading and the method below are set with signals on.
            const QSignalBlocker quiet(box);
            box->setText(boxes.value(QLatin1String(name)).toString());
        }
        const QStringList units = {QStringLiteral("K"), QStringLiteral("ºC"), QStringLiteral("ºF")};
        control<QComboBox>(*w, "ListT1")
            ->setCurrentIndex(units.indexOf(boxes.value(QStringLiteral("ListT1")).toString()));
        // The rotameter reading as the dialog hands it over, or none taken.
        if (const QJsonValue reading = boxes.value(QStringLiteral("rotametro"));
            !reading.isNull()) {
            // A JSON null means that no reading was taken, and setConditions() is then not called.
            // A key that is absent is undefined and not null, and would arrive as a reading of 0,
            // so the base has to name "rotametro" explicitly.
            run::Conditions reading_only;
            reading_only.rotameter = reading.toDouble();
            w->setConditions(reading_only);
        }
        // The value of "metodo" is the object name of the radio button, not its label.
        control<QRadioButton>(*w, qPrintable(boxes.value(QStringLiteral("metodo")).toString()))
            ->setChecked(true);

        const std::optional<run::RunInput> input = w->checkedInput();
        // The two outcomes exclude each other. A row with "aviso" expects no input and exactly one
        // message, with that text; a row without it expects an input and no message at all.
        if (row.contains(QStringLiteral("aviso"))) {
            QVERIFY(!input);
            QCOMPARE(scripted->messages.size(), 1);
            QCOMPARE(scripted->lastText(), row.value(QStringLiteral("aviso")).toString());
            // The corrected pressure of a refused run is compared only where the row states it,
            // while an accepted row must always give it.
            if (row.contains(QStringLiteral("TextPambc")))
                QCOMPARE(control<QLineEdit>(*w, "TextPambc")->text(),
                         row.value(QStringLiteral("TextPambc")).toString());
        } else {
            QVERIFY2(input, qPrintable(scripted->lastText()));
            QVERIFY(scripted->messages.isEmpty());
            // The whole contents of PASS.txt are compared as one text, so the order of the fields,
            // their format and the line ends are all fixed by the row.
            QCOMPARE(QString::fromLatin1(run::passFileContents(*input)),
                     row.value(QStringLiteral("pass")).toString());
            QCOMPARE(control<QLineEdit>(*w, "TextPambc")->text(),
                     row.value(QStringLiteral("TextPambc")).toString());
        }
    }

    void barometer() {
        run::CorrectionTables tables;
        // An empty text means that the tables were loaded; otherwise the comparison prints the
        // problem.
        QCOMPARE(run::loadCorrectionTables(QStringLiteral(TERVAL_SOURCE_DIR "/data"), &tables),
                 QString());
        for (const QJsonValue& row : cases.value(QStringLiteral("barometro")).toArray()) {
            const std::optional<double> v =
                run::correctedPressure(tables, row[QStringLiteral("Tamb")].toDouble(),
                                       row[QStringLiteral("Pamb")].toDouble());
            const QJsonValue wanted = row[QStringLiteral("corregida")];
            // The pressure is compared as the text shown, not as a double. No correction becomes a
            // JSON null, so the row must hold an explicit null for it: an absent key is undefined
            // and does not equal null.
            QCOMPARE(v ? QJsonValue(run::shownNumber(*v)) : QJsonValue(), wanted);
        }
    }

    // The flow beside the rotameter, for the reading taken and the T1 of its box.
    void flows() {
        const QStringList units = {QStringLiteral("K"), QStringLiteral("ºC"), QStringLiteral("ºF")};
        for (const QJsonValue& row : cases.value(QStringLiteral("caudales")).toArray()) {
            // Each row gets a newly opened window, so neither the T1 nor the reading of the row
            // before can show in the label.
            openWindow(dataTables() << QStringLiteral(TERVAL_SOURCE_DIR "/data/bd.txt"));
            control<QComboBox>(*w, "ListT1")
                ->setCurrentIndex(units.indexOf(row[QStringLiteral("ListT1")].toString()));
            control<QLineEdit>(*w, "TextT1")->setText(row[QStringLiteral("TextT1")].toString());
            // The reading goes in last, after the unit and T1, and the label is read straight
            // afterwards. The signals stay on here, unlike the text boxes of inputs().
            run::Conditions reading;
            reading.rotameter = row[QStringLiteral("rotametro")].toDouble();
            w->setConditions(reading);
            QVERIFY2(control<QLabel>(*w, "lblCaudal")->text() ==
                         row[QStringLiteral("texto")].toString(),
                     qPrintable(row[QStringLiteral("por_que")].toString()));
        }
        // These values are pressures, yet they pass through flowShown() before shownNumber() makes
        // the text.
        for (const QJsonValue& row : cases.value(QStringLiteral("presion_en_titulo")).toArray())
            QCOMPARE(run::shownNumber(run::flowShown(row[QStringLiteral("valor")].toDouble())),
                     row[QStringLiteral("texto")].toString());
    }

    void shownNumbers() {
        for (const QJsonValue& row : cases.value(QStringLiteral("mostrados")).toArray())
            QCOMPARE(run::shownNumber(row[QStringLiteral("valor")].toDouble()),
                     row[QStringLiteral("texto")].toString());
    }

    void quotedNumbers() {
        for (const QJsonValue& row : cases.value(QStringLiteral("citados")).toArray())
            QVERIFY2(run::quotedNumber(row[QStringLiteral("valor")].toDouble()) ==
                         row[QStringLiteral("texto")].toString(),
                     qPrintable(row[QStringLiteral("por_que")].toString()));
    }

    // Every export writes each quantity as the window shows it: the session's CSV in both
    // dialects, its report, and the CSV of a study of the same points.
    void exportNumbers() {
        // Loaded here and again in studyRows(), so that either test can be run alone.
        QCOMPARE(run::loadWaterDensity(QStringLiteral(TERVAL_SOURCE_DIR "/data")), QString());
        const QJsonObject table = cases.value(QStringLiteral("exportaciones")).toObject();
        QList<session::Row> rows;
        // session::fromJson() reads bytes, as from a saved session, so the object taken from the
        // table is written out as JSON again first.
        QCOMPARE(session::fromJson(
                     QJsonDocument(table[QStringLiteral("sesion")].toObject()).toJson(), &rows),
                 QString());
        QList<run::StudyPoint> points;
        for (const session::Row& row : rows) {
            // The study gets the inputs and results of the very same rows, as finished points that
            // ended well. A cell that differs between the exports then comes from the way it is
            // written and not from its data.
            run::StudyPoint point{row.input, true, {}};
            point.outcome.outcome = run::Outcome::Ok;
            point.outcome.results = row.results;
            points << point;
        }
        QTemporaryDir dir;
        SessionWindow window;
        window.session()->replaceRows(rows);
        // Built once, before the loop over the dialects, because the report is made without one.
        const std::unique_ptr<QTextDocument> report = session::reportDocument(rows, {});
        const QList<QList<QStringList>> pdf = reportTables(*report);
        // The cell separator follows from the decimal sign: with decimal commas the cells are
        // parted by semicolons, since a comma would cut 39,4 into two cells.
        for (const auto& [dialect, separator, key] :
             {std::tuple{run::CsvDialect::Comma, QChar(';'), QStringLiteral("coma")},
              {run::CsvDialect::Point, QChar(','), QStringLiteral("punto")}}) {
            const QString file = dir.filePath(QStringLiteral("sesion.csv"));
            QCOMPARE(window.exportCsv(file, dialect), QString());
            // The single CSV is wrapped as a list of one table, so that cellUnder() serves it and
            // the tables of the report alike.
            const QList<QList<QStringList>> sessionCsv = {csvCells(readAll(file), separator)};
            const QList<QList<QStringList>> studyCsv = {
                csvCells(run::studyCsv(points, run::TemperatureUnit::Celsius, dialect), separator)};
            for (const QJsonValue& cell : table[QStringLiteral("celdas")].toArray()) {
                const QString why = cell[QStringLiteral("por_que")].toString() + " (" + key + ")";
                const int run = cell[QStringLiteral("ejecucion")].toInt();
                const QString text = cell[key].toString();
                QVERIFY2(cellUnder(sessionCsv, cell[QStringLiteral("sesion")].toString(), run) ==
                             text,
                         qPrintable("CSV de la sesión: " + why));
                // The report writes decimal points, so its cells are compared in the "punto" pass
                // alone.
                if (key == QLatin1String("punto"))
                    QVERIFY2(cellUnder(pdf, cell[QStringLiteral("sesion")].toString(), run) == text,
                             qPrintable("informe: " + why));
                // A null "estudio" marks a quantity for which no column of the study's CSV is
                // looked up.
                if (!cell[QStringLiteral("estudio")].isNull())
                    QVERIFY2(cellUnder(studyCsv, cell[QStringLiteral("estudio")].toString(), run) ==
                                 text,
                             qPrintable("CSV del estudio: " + why));
            }
        }
    }

    void shownResults() {
        for (const QJsonValue& row : cases.value(QStringLiteral("resultados")).toArray())
            QCOMPARE(run::shownResult(row[QStringLiteral("valor")].toDouble(),
                                      row[QStringLiteral("decimales")].toInt()),
                     row[QStringLiteral("texto")].toString());
    }

    void outcomes() {
        for (const QJsonValue& row : cases.value(QStringLiteral("salidas")).toArray()) {
            run::RunOutcome outcome;
            // The kinds are tried in this order: foreign results, then a time limit, and otherwise
            // a failure with its exit code. A row needs only the keys of its own kind; a failure
            // without "detalle" gets an empty engine message.
            if (row[QStringLiteral("ajenos")].toBool()) {
                outcome.outcome = run::Outcome::Foreign;
            } else if (row.toObject().contains(QStringLiteral("tiempo_agotado_ms"))) {
                outcome.outcome = run::Outcome::TimedOut;
                outcome.timeLimitMs = row[QStringLiteral("tiempo_agotado_ms")].toInt();
            } else {
                outcome.outcome = run::Outcome::Failed;
                outcome.exitCode = row[QStringLiteral("salida")].toInt();
                outcome.engineMessage = row[QStringLiteral("detalle")].toString();
            }
            QCOMPARE(outcome.message(), row[QStringLiteral("aviso")].toString());
        }
    }

    void studyPlans() {
        for (const QJsonValue& row : cases.value(QStringLiteral("estudios")).toArray()) {
            const QJsonObject p = row[QStringLiteral("plan")].toObject();
            run::StudyPlan plan;
            plan.base = studyBase(row[QStringLiteral("base")].toObject());
            plan.variable = variableNamed(p[QStringLiteral("variable")].toString());
            plan.from = p[QStringLiteral("from")].toDouble();
            plan.to = p[QStringLiteral("to")].toDouble();
            // Without "step" the plan keeps its default step, whereas absent "points" become 0.
            if (p.contains(QStringLiteral("step")))
                plan.step = p[QStringLiteral("step")].toDouble();
            plan.points = p[QStringLiteral("points")].toInt();
            const QString methods = p[QStringLiteral("methods")].toString();
            // A text other than "ambos" and "bibliografica" selects the new method.
            plan.methods = methods == QLatin1String("ambos") ? run::StudyMethods::Both
                           : methods == QLatin1String("bibliografica")
                               ? run::StudyMethods::Literature
                               : run::StudyMethods::New;
            const QLocale locale = row[QStringLiteral("coma")].toBool()
                                       ? QLocale(QLocale::Spanish, QLocale::Spain)
                                       : QLocale::c();
            const QString why = row[QStringLiteral("por_que")].toString();
            QList<run::RunInput> inputs;
            const QString problem = run::studyInputs(plan, locale, &inputs);
            // A row without "aviso" reads as an empty text, which is what studyInputs() returns
            // for a plan it accepts.
            QVERIFY2(problem == row[QStringLiteral("aviso")].toString(), qPrintable(why));
            QList<double> values;
            QList<int> methodCodes;
            // One entry per run, in the order of the runs, so the rows fix how values and methods
            // alternate and not only which ones occur.
            for (const run::RunInput& input : inputs) {
                values << run::variedValue(input, plan.variable);
                methodCodes << run::methodCode(input.method);
            }
            // The doubles are compared exactly. Values built by repeated addition could fail here:
            // 0.1 + 0.1 + 0.1 gives 0.30000000000000004, which is not the 0.3 read from the table.
            if (row.toObject().contains(QStringLiteral("valores")))
                QVERIFY2(values == numbers(row[QStringLiteral("valores")]), qPrintable(why));
            // Long plans are described by their count, first three values and last one. The count
            // is checked first because last() needs a list that is not empty; a row with "cuantos"
            // must therefore expect at least one value.
            if (row.toObject().contains(QStringLiteral("cuantos"))) {
                QVERIFY2(values.size() == row[QStringLiteral("cuantos")].toInt(), qPrintable(why));
                QVERIFY2(values.mid(0, 3) == numbers(row[QStringLiteral("primeros")]),
                         qPrintable(why));
                QVERIFY2(values.last() == row[QStringLiteral("ultimo")].toDouble(),
                         qPrintable(why));
            }
            if (row.toObject().contains(QStringLiteral("metodos"))) {
                QList<int> wanted;
                for (const QJsonValue& m : row[QStringLiteral("metodos")].toArray())
                    wanted << m.toInt();
                QVERIFY2(methodCodes == wanted, qPrintable(why));
            }
            if (row.toObject().contains(QStringLiteral("nota")))
                QVERIFY2(run::studyValuesNote(plan, locale) ==
                             row[QStringLiteral("nota")].toString(),
                         qPrintable(why + ": " + run::studyValuesNote(plan, locale)));
        }
    }

    void studyRows() {
        QCOMPARE(run::loadWaterDensity(QStringLiteral(TERVAL_SOURCE_DIR "/data")), QString());
        const QJsonObject table = cases.value(QStringLiteral("filas_estudio")).toObject();
        QList<run::StudyPoint> points;
        for (const QJsonValue& row : table[QStringLiteral("puntos")].toArray()) {
            const QJsonObject in = row[QStringLiteral("entrada")].toObject();
            // Starts as a finished point with an empty outcome; the branches on "fin" below
            // correct that where the run did not finish.
            run::StudyPoint point{studyBase(in), true, {}};
            point.input.rotameter = in[QStringLiteral("rotametro")].toDouble();
            point.input.method = *run::methodOfCode(in[QStringLiteral("metodo")].toInt());
            const QString end = row[QStringLiteral("fin")].toString();
            if (end == QLatin1String("ok")) {
                point.outcome.outcome = run::Outcome::Ok;
                point.outcome.exitCode = 0;
                point.outcome.results = rowResults(row[QStringLiteral("resultados")].toObject(),
                                                   row[QStringLiteral("solucion")].toString());
            } else if (end.startsWith(QLatin1String("salida "))) {
                point.outcome.outcome = run::Outcome::Failed;
                // "salida " is seven characters long, so "salida 7" leaves "7" as the exit code.
                point.outcome.exitCode = end.mid(7).toInt();
            } else if (end == QLatin1String("cancelado")) {
                point.finished = false;
                point.outcome.outcome = run::Outcome::Cancelled;
            } else {
                // Any other "fin" is a point still waiting for its run: unfinished like a
                // cancelled one, but with its outcome untouched.
                point.finished = false;
            }
            points << point;
        }
        // The same points are written three times. The first two differ only in the dialect, the
        // third only in the temperature unit from the second.
        for (const auto& [key, unit, dialect] :
             {std::tuple{QStringLiteral("coma"), run::TemperatureUnit::Celsius,
                         run::CsvDialect::Comma},
              {QStringLiteral("punto"), run::TemperatureUnit::Celsius, run::CsvDialect::Point},
              {QStringLiteral("kelvin"), run::TemperatureUnit::Kelvin, run::CsvDialect::Point}}) {
            const QByteArray csv = run::studyCsv(points, unit, dialect);
            QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
            const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
            // The two extra lines are the titles and the empty text after the last line end: three
            // points give five lines.
            QCOMPARE(lines.size(), points.size() + 2);
            // The titles are compared for this one export; the other two are checked in their
            // rows.
            if (key == QLatin1String("coma"))
                QCOMPARE(lines[0], table[QStringLiteral("cabecera")].toString());
            for (int i = 0; i < points.size(); ++i) {
                const QJsonValue row = table[QStringLiteral("puntos")][i];
                QVERIFY2(lines[i + 1] == row[key].toString(),
                         qPrintable(row[QStringLiteral("por_que")].toString() + " (" + key +
                                    "): " + lines[i + 1]));
            }
        }
    }

    void resultsFiles() {
        QFile sample(QStringLiteral(TERVAL_SOURCE_DIR "/tests/frontend/fixtures/resultados.txt"));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        const QList<QByteArray> sampleLines = sample.readAll().split('\n');
        QTemporaryDir dir;
        for (const QJsonValue& row : cases.value(QStringLiteral("ficheros_resultados")).toArray()) {
            const QString why = row[QStringLiteral("por_que")].toString();
            const QString path = dir.filePath(QStringLiteral("resultados.txt"));
            // All rows use the same path, so the file of the row before has to go first, or a row
            // with "sin_fichero" would read that one.
            QFile::remove(path);
            if (!row[QStringLiteral("sin_fichero")].toBool()) {
                QList<QByteArray> lines;
                // Each line is taken by value because replace() alters it. Dropping the carriage
                // returns of the sample leaves the row's own line end, joined in below, as the
                // only one in the file.
                for (QByteArray line : sampleLines)
                    lines << line.replace('\r', "");
                const QJsonObject changes = row[QStringLiteral("cambios")].toObject();
                // The keys are line numbers from 1, so "3" replaces lines[2]. They must lie within
                // the sample. The changes come before the cut by "lineas", so they count in the
                // whole file.
                for (auto it = changes.begin(); it != changes.end(); ++it)
                    lines[it.key().toInt() - 1] = it.value().toString().toUtf8();
                if (row.toObject().contains(QStringLiteral("lineas")))
                    lines = lines.mid(0, row[QStringLiteral("lineas")].toInt());
                const QByteArray end = row.toObject().contains(QStringLiteral("fin"))
                                           ? row[QStringLiteral("fin")].toString().toLatin1()
                                           : QByteArray("\r\n");
                // Closed and flushed at the end of this block, before readResults() opens the same
                // path. The line end is put between the lines only, so a file cut short has none
                // after its last line.
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(lines.join(end));
            }
            run::Results r{};
            run::Echo e{};
            const QString problem = run::readResults(path, &r, &e);
            QVERIFY2(problem == row[QStringLiteral("aviso")].toString(), qPrintable(why));
            // A refused file has no numbers in its row to compare.
            if (!problem.isEmpty())
                continue;
            QCOMPARE(QList<double>({r.t2, r.t3, r.t4, r.t5, r.t6, r.flowEvap, r.flowCond}),
                     numbers(row[QStringLiteral("resultados")]));
            QCOMPARE(QList<double>({e.pressure, e.level, e.t1Celsius, e.rotameter, e.tamb, e.pamb}),
                     numbers(row[QStringLiteral("eco")]));
            // The rows of "ecos" are written against the echo of the unaltered sample, so they are
            // skipped when lines were changed. This calls the function changes(): the object of
            // that name ended with the block above.
            if (changes(row).isEmpty())
                for (const QJsonValue& echo : cases.value(QStringLiteral("ecos")).toArray()) {
                    const QJsonObject s = echo[QStringLiteral("enviado")].toObject();
                    // studyBase() fills T1 and its unit, and the lines below set the other five
                    // echoed inputs, the ambient pressure among them. Those five have no fallback
                    // here: a key left out of "enviado" is sent as 0.
                    run::RunInput sent = studyBase(s);
                    sent.pressure = s[QStringLiteral("presion")].toDouble();
                    sent.level = s[QStringLiteral("nivel")].toDouble();
                    sent.rotameter = s[QStringLiteral("rotametro")].toDouble();
                    sent.tamb = s[QStringLiteral("tamb")].toDouble();
                    sent.pamb = s[QStringLiteral("pamb")].toDouble();
                    QVERIFY2(run::echoes(e, sent) == echo[QStringLiteral("corresponde")].toBool(),
                             qPrintable(echo[QStringLiteral("por_que")].toString()));
                }
        }
    }

    void marks() {
        for (const QJsonValue& row : cases.value(QStringLiteral("marcas")).toArray()) {
            // The mark of T4 and the texts about the condenser are taken from one and the same
            // Results, so a row shows how they go together.
            const run::Results r = rowResults(row[QStringLiteral("resultados")].toObject(),
                                              row[QStringLiteral("solucion")].toString());
            QCOMPARE(r.t4WithoutSuperheating(), row[QStringLiteral("t4")].toBool());
            const run::SolutionText said = run::solutionText(r);
            QCOMPARE(said.text, row[QStringLiteral("barra")].toString());
            QCOMPARE(said.tooltip, row[QStringLiteral("ayuda")].toString());
        }
    }

    void nearbySentences() {
        for (const QJsonValue& row : cases.value(QStringLiteral("cercanas")).toArray()) {
            const run::RunInput base = baseInput(row[QStringLiteral("base")].toObject());
            QList<run::Nearby> found;
            // A null "probados" stands for a run around which nothing was searched: `found` stays
            // empty. Otherwise each condition gets an entry, in the order of kConditionsNearby,
            // even if no value was tried for it.
            if (!row[QStringLiteral("probados")].isNull())
                for (run::StudyVariable variable : run::kConditionsNearby)
                    found.append({variable, triedValues(row.toObject(), variable, base.unit)});
            QLocale::setDefault(row[QStringLiteral("coma")].toBool()
                                    ? QLocale(QLocale::Spanish, QLocale::Spain)
                                    : QLocale::c());
            const QString text = run::nearbyText(base, found);
            // nearbyText() takes no locale, so the default is switched around the call. It goes
            // back before the check, because a failed QVERIFY2 leaves the function at once and the
            // tests after it would write decimal commas.
            QLocale::setDefault(QLocale::c());
            QVERIFY2(text == row[QStringLiteral("texto")].toString(),
                     qPrintable(row[QStringLiteral("por_que")].toString() + ": " + text));
        }
    }

    void scales() {
        for (const QJsonValue& row : cases.value(QStringLiteral("escalas")).toArray()) {
            const QList<double> values =
                run::scaleValues(variableNamed(row[QStringLiteral("variable")].toString()),
                                 *run::unitOfCode(row[QStringLiteral("unidad")].toInt()));
            // Count, first three values and last one fix both ends of the scale and its step at
            // the start without listing it whole.
            QCOMPARE(values.size(), row[QStringLiteral("cuantos")].toInt());
            QCOMPARE(values.mid(0, 3), numbers(row[QStringLiteral("primeros")]));
            QCOMPARE(values.last(), row[QStringLiteral("ultimo")].toDouble());
        }
    }

    // The whole search around each row's run, with a stand-in engine that answers exactly when
    // the input that changes lies in one of the row's stretches.
    void nearbySearches() {
        for (const QJsonValue& row : cases.value(QStringLiteral("busquedas")).toArray()) {
            QStringList terms;
            const QJsonObject answers = row[QStringLiteral("responden")].toObject();
            // The terms of all conditions are joined with "or", and each looks at its own field,
            // changed or not. The base values must therefore lie outside the stretches: a base T1
            // inside the one for "t1" would make each run of the search answer.
            for (auto it = answers.begin(); it != answers.end(); ++it)
                terms << stretchTerms(passField(it.key()), it.value().toArray());
            QTemporaryDir dir;
            QVERIFY(answeringEngine(dir, anyOf(terms)));
            run::NearbyConditions search(dir.path());
            search.setTimeLimit(120000);
            // Set up before start(), so that the signal is counted whenever it comes. The wait
            // below is 30 seconds longer than the search's own limit, so a search that runs out of
            // time still ends in a comparison of its text.
            QSignalSpy finished(&search, &run::NearbyConditions::finished);
            search.start(baseInput(row[QStringLiteral("base")].toObject()));
            QVERIFY(finished.wait(150000));
            QVERIFY2(search.text() == row[QStringLiteral("texto")].toString(),
                     qPrintable(row[QStringLiteral("por_que")].toString() + ": " + search.text()));
        }
    }

    // Each row's scan with a stand-in engine that answers exactly when the scanned value, its
    // field of PASS.txt, lies in one of the row's stretches.
    void scanValues() {
        for (const QJsonValue& row : cases.value(QStringLiteral("exploraciones")).toArray()) {
            const QString variable = row[QStringLiteral("variable")].toString();
            QTemporaryDir dir;
            // Only the scanned condition has stretches here, so the engine depends on one field
            // and the rest of the base case has no influence on whether it answers.
            QVERIFY(answeringEngine(
                dir, anyOf(stretchTerms(passField(variable),
                                        row[QStringLiteral("responden")].toArray()))));
            run::ScanPlan plan;
            plan.base = baseInput(row[QStringLiteral("base")].toObject());
            plan.variable = variableNamed(variable);
            plan.points = row[QStringLiteral("puntos")].toInt();
            plan.timeLimitMs = 60000;
            const run::ScanResult result = run::scanRange(dir.path(), plan);
            const QString what = row[QStringLiteral("por_que")].toString();
            // Checked first, since a scan cut short would also fail the counts and stretches
            // below, with a less telling message.
            QVERIFY2(result.complete, qPrintable(what));
            QCOMPARE(result.values.size(), row[QStringLiteral("probados")].toInt());
            QList<double> found, wanted;
            // The stretches are laid flat as from, to, from, to: 5 to 23 and 26 to 28 become 5,
            // 23, 26, 28. The row's pairs are flattened alike, so one comparison covers their
            // number, order and ends.
            for (const run::ValueRange& r : result.answeringStretches())
                found << r.from << r.to;
            for (const QJsonValue& stretch : row[QStringLiteral("tramos")].toArray())
                wanted << stretch[0].toDouble() << stretch[1].toDouble();
            QCOMPARE(found, wanted);
            QCOMPARE(run::scanText(result, QLocale::c()), row[QStringLiteral("frase")].toString());
        }
    }
};

// The window tests need the QApplication that this macro creates; widgets cannot be built without
// one.
QTEST_MAIN(TestSharedCases)
#include "tst_sharedcases.moc"
