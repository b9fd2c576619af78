/*
 * Drives the laboratory session through its real window and table model, and compares what the
 * widgets show with what the session file holds. Runs enter through addRun, measured values and
 * notes through the session or the model, and a later turn of the event loop, saveNow or the end
 * of the window brings them to disk, where fromJson reads them back. The tests share one scratch
 * directory, emptied before each, and reuse fixed file names in it. Full disks, held writes, locks
 * taken beforehand and a raised signal stand for the bad moments a save can meet.
 */
#include "faultydisk.h"
#include "main/startup.h"
#include "session/labsession.h"
#include "session/sessionreport.h"
#include "session/sessiontable.h"
#include "session/sessionwindow.h"
#include "strangefiles.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTextDocument>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <memory>
#include <optional>
#include <qcustomplot.h>
#include <thread>
#include <vector>

using namespace session;

namespace {

// The numbers of a run as resultados.txt gives them.
const run::Results someResults = {40.0, 96.1, 98.12, 96.1, 35.5, 0.0123, 0.002};

// The three parameters are what the tests vary; the rest stays fixed. Tests that add several runs
// give them different T1 values and later recognise a run, or the order of the runs, by that value
// alone.
run::RunInput someInput(double t1 = 25, run::TemperatureUnit unit = run::TemperatureUnit::Celsius,
                        run::Method method = run::Method::NewCorrelation) {
    run::RunInput in;
    in.t1 = t1;
    in.unit = unit;
    in.tamb = 24.5;
    in.pamb = 695.42;
    in.pressure = 10;
    in.level = 73;
    in.rotameter = 12;
    in.method = method;
    return in;
}

// A failed QVERIFY here returns from this helper only: the test is marked as failed but its caller
// goes on. The bytes are complete on disk once the function returns, because the destructor of the
// QFile closes it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The displayed text of the cells, row after row in one flat list, so that two tables compare
// equal only when their cells show the same texts in the same order.
QStringList tableTexts(QAbstractItemModel* model) {
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            texts << model->index(r, c).data().toString();
    return texts;
}

// Reads a CSV document of this program back into cells (quoted cells included).
QList<QStringList> readCsv(QByteArray bytes, QChar separator) {
    // These three bytes are the UTF-8 byte order mark, which is no part of the first column title.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    // Starts with one empty row, since cells are appended to the last row. Each line end then
    // opens the next row.
    QList<QStringList> rows{{}};
    QString cell;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Within quotes a doubled quote stands for one: the cell "a ""b""" reads as a "b". The
            // pair is tested before the single quote, which would otherwise end the cell at its
            // first inner quote.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                cell += c, ++i;
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            // Reached only outside quotes, so a separator inside a quoted cell stays part of its
            // text.
            rows.last() << cell, cell.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Only CR followed by LF ends a row. Either of them alone falls to the last branch and
            // is kept in the cell, which leaves such a document with fewer rows than expected.
            rows.last() << cell, cell.clear();
            rows.append(QStringList());
            ++i;
        } else {
            cell += c;
        }
    }
    // The line end that closes the last row has already opened an empty one, dropped here. A
    // document whose last line has no CR LF would lose that line instead.
    rows.removeLast();
    return rows;
}

// The runs of a session file; none when it cannot be read.
QList<Row> savedRuns(const QString& file) {
    QList<Row> rows;
    // fromJson answers with the text of the problem, empty when there is none. Rows it may have
    // filled in before finding a problem are discarded, so a caller that polls the file sees a
    // whole session or nothing.
    return fromJson(readAll(file), &rows).isEmpty() ? rows : QList<Row>();
}

} // namespace

// Qt Test runs the private slots as tests, with those ending in _data giving the rows for the slot
// of the same name. Window is the shared fixture: a session window bound to a file, whose
// destruction is itself part of several tests, since closing must save what is pending.
class TestSession : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    QString path(const QString& name) const { return scratch.filePath(name); }

    // A window whose questions are answered by `answer`, and whose dialogs are scripted.
    struct Window {
        // The answer is set before restoreFrom, which can ask at once, for instance when the file
        // is unreadable. The scripted dialogs are declared ahead of the window, so they exist
        // before it and outlive it, covering whatever is asked while it closes.
        explicit Window(const QString& file, bool answer = false) {
            scripted.answerYes = answer;
            window.restoreFrom(file);
        }
        QAbstractItemModel* model() { return control<QTableView>(window, "tblCorridas")->model(); }
        QString state() { return control<QLabel>(window, "lblEstado")->text(); }

        ScriptedDialogs scripted;
        SessionWindow window;
    };

private slots:
    void initTestCase() {
        // In test mode QStandardPaths gives locations apart from the user's own, so nothing these
        // windows keep there touches real settings or sessions.
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale::c()); // numbers shown with a point
        QVERIFY(scratch.isValid());
    }
    // Runs before each test function and again before each data row. Only files are removed, lock
    // files among them, so that a session left by one test is not restored by the next.
    void init() {
        for (const QString& name : QDir(scratch.path()).entryList(QDir::Files))
            QFile::remove(path(name));
    }

    // Simulated: T2 40, T4 98.12, Mevap 0.0123, Mcond 0.002 kg/s.
    void deviationsWorkedByHand_data() {
        // The deviation is simulated minus measured: in kelvin for temperatures, as a percentage
        // of the measured value for flows. The typed values mix decimal comma and point on
        // purpose, while the expected text has the point of the C locale set in initTestCase.
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("measured");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("large");
        QTest::newRow("T2 1.5 K above") << int(T2) << "38,5"
                                        << "1.50" << false;
        // 40 − 38 is exactly 2.00, which fixes the limit as exclusive: a temperature deviation is
        // large only beyond 2 K.
        QTest::newRow("T2 exactly 2 K above: not large") << int(T2) << "38"
                                                         << "2.00" << false;
        QTest::newRow("T4 3.12 K above") << int(T4) << "95"
                                         << "3.12" << true;
        // 98.12 − 100.5 = −2.38: the size of the deviation decides, not its sign.
        QTest::newRow("T4 below") << int(T4) << "100.5"
                                  << "-2.38" << true;
        // (0.0123 − 0.011) / 0.011 = 11.82 %
        QTest::newRow("Mevap 11.8 % above") << int(FlowEvap) << "0.011"
                                            << "11.8" << true;
        // (0.002 − 0.0021) / 0.0021 = −4.76 %
        QTest::newRow("Mcond 4.8 % below") << int(FlowCond) << "0,0021"
                                           << "-4.8" << false;
        // A percentage of 0 would divide by zero, so the cell stays empty and unmarked.
        QTest::newRow("flow measured as 0: no percentage") << int(FlowCond) << "0"
                                                           << "" << false;
    }
    void deviationsWorkedByHand() {
        QFETCH(int, quantity);
        QFETCH(QString, measured);
        QFETCH(QString, shown);
        QFETCH(bool, large);
        LabSession s;
        s.addRun(someInput(), someResults);
        SessionTableModel model(&s);
        // Typed in through the model, as the table's editor does, so that reading the number is
        // tested along with the subtraction.
        QVERIFY(model.setData(model.index(0, quantityColumn(quantity, Cell::Measured)), measured,
                              Qt::EditRole));
        const QModelIndex cell = model.index(0, quantityColumn(quantity, Cell::Deviation));
        QCOMPARE(cell.data().toString(), shown);
        // The background and the tooltip have to agree: a large deviation is coloured and
        // explained, any other has neither the colour nor that explanation.
        QCOMPARE(cell.data(Qt::BackgroundRole).isValid(), large);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString().startsWith("Desviación grande"), large);
    }

    void measuredValuesFollowTheBoxesNumberRule_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("decimal comma") << "33,7" << true << "33.7";
        QTest::newRow("decimal point") << "33.7" << true << "33.7";
        QTest::newRow("blanks around") << "  41 " << true << "41";
        // Empty text is accepted and clears the 38 that was there. The refused texts below must
        // leave that 38 in place.
        QTest::newRow("emptied: no measured value") << "" << true << "";
        QTest::newRow("two separators") << "1.2.3" << false << "38";
        QTest::newRow("several commas") << "3,4,5" << false << "38";
        QTest::newRow("sign after") << "25-" << false << "38";
        QTest::newRow("two numbers") << "7 8" << false << "38";
        QTest::newRow("a word") << "treinta" << false << "38";
    }
    void measuredValuesFollowTheBoxesNumberRule() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        LabSession s;
        s.addRun(someInput(), someResults);
        // A value known beforehand, so that a refused text can be told from one that was taken as
        // something else or that cleared the cell.
        s.setMeasured(0, T2, 38.0);
        SessionTableModel model(&s);
        QSignalSpy refused(&model, &SessionTableModel::invalidMeasurement);
        const QModelIndex cell = model.index(0, quantityColumn(T2, Cell::Measured));
        QCOMPARE(model.setData(cell, typed, Qt::EditRole), accepted);
        QCOMPARE(cell.data().toString(), shown);
        // A refusal is announced exactly once and an accepted text not at all. The signal's first
        // argument quotes what was typed, so that the user can see which entry was turned down.
        QCOMPARE(refused.size(), accepted ? 0 : 1);
        if (!accepted)
            QVERIFY(refused.first().first().toString().contains(typed));
    }

    void saveCloseOpenGivesTheSameTable() {
        const QString file = path("sesion.json");
        QStringList before;
        {
            // The block ends without a call to saveNow: destroying the window is what has to write
            // the two runs.
            Window w(file);
            w.window.addRun(someInput(), someResults);
            // The second run differs from the first in unit, method and all its numbers, so values
            // swapped between rows or defaults put in their place would show in the comparison.
            w.window.addRun(
                someInput(300.15, run::TemperatureUnit::Kelvin, run::Method::Literature),
                {41.25, 95.9, 97, 95.9, 36, 0.011, 0.0019});
            LabSession* s = w.window.session();
            s->setMeasured(0, T2, 38.5);
            s->setMeasured(1, FlowCond, 0.00213);
            // Quotes, a letter outside ASCII and a line break are the characters a JSON writer has
            // to escape or encode, and they must come back unchanged.
            s->setNote(1, QStringLiteral("caudal inestable; \"T6\" leída a ojo\nsegunda línea"));
            before = tableTexts(w.model());
            QCOMPARE(w.model()->rowCount(), 2);
        }
        // The file is the session, readable as text.
        const QByteArray saved = readAll(file);
        QVERIFY(saved.contains("\"formato\": \"TERVAL SIMULATOR, sesi\xC3\xB3n de laboratorio\""));
        QVERIFY(saved.contains("\"version\": 1"));
        QVERIFY(saved.contains("\"unidadT1\": \"K\""));

        Window again(file);
        QVERIFY(again.scripted.questions.isEmpty());
        QCOMPARE(tableTexts(again.model()), before);
        // Writing the restored rows gives the same bytes as before, so reading and saving again
        // loses nothing that the table does not show either, such as digits beyond the displayed
        // decimals.
        QCOMPARE(toJson(again.window.session()->rows()), saved);

        // "Guardar como..." elsewhere, then "Abrir..." in a window with a session of its own.
        const QString copy = path("copia.json");
        // The path has to be chosen before the click, because the click runs the whole save, file
        // dialog included, before it returns.
        again.scripted.choose(copy);
        QTest::mouseClick(control<QPushButton>(again.window, "btnGuardar"), Qt::LeftButton);
        Window other{QString(), true};
        other.window.addRun(someInput(50), someResults);
        other.scripted.choose(copy);
        QTest::mouseClick(control<QPushButton>(other.window, "btnAbrir"), Qt::LeftButton);
        // The session it had is replaced only when agreed.
        QCOMPARE(other.scripted.questions.size(), 1);
        // The run at 50 ºC is gone: opening replaces the session and does not add to it.
        QCOMPARE(tableTexts(other.model()), before);
    }

    void deletingRunsAsksFirst() {
        // Rows are chosen by a single selected cell each, in different columns, since any cell
        // stands for its run. The question counts runs from 1, so rows 1 and 3 are asked about as
        // 2 and 4.
        Window w{QString(), false};
        for (double t1 : {21.0, 22.0, 23.0, 24.0})
            w.window.addRun(someInput(t1), someResults);
        auto* table = control<QTableView>(w.window, "tblCorridas");
        table->selectionModel()->select(w.model()->index(1, T1Column), QItemSelectionModel::Select);
        table->selectionModel()->select(w.model()->index(3, NoteColumn),
                                        QItemSelectionModel::Select);
        QPushButton* remove = control<QPushButton>(w.window, "btnBorrar");
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(w.scripted.questions.size(), 1);
        QCOMPARE(w.scripted.questions[0].title, QStringLiteral("Sesión de laboratorio"));
        QCOMPARE(w.scripted.questions[0].text,
                 QStringLiteral("¿Borrar las ejecuciones 2 y 4 de la sesión?"));
        QCOMPARE(w.model()->rowCount(), 4);

        // The selection is not made again: the refused question must have left it as it was for
        // this second click.
        w.scripted.answerYes = true;
        QTest::mouseClick(remove, Qt::LeftButton);
        QList<double> left;
        for (const Row& row : w.window.session()->rows())
            left << row.input.t1;
        // Rows 1 and 3 go together. Deleting upwards by index would take 22 first, leaving three
        // runs and no row 3 to delete, so the check on 21 and 23 guards the order of removal.
        QCOMPARE(left, (QList<double>{21, 23}));
    }

    // Every change reaches the file by itself, after the click that made it (never during it),
    // the changes of one moment written together.
    void everyChangeIsSavedSoonAfter() {
        // The event loop turns only inside the QTRY macros, so the plain checks between them see
        // the file before any delayed save has had a chance to run.
        const QString file = path("sesion.json");
        Window w(file);
        LabSession* s = w.window.session();
        QVERIFY(!QFile::exists(file)); // nothing to keep yet
        auto saved = [&] {
            QList<Row> rows;
            const QString problem = fromJson(readAll(file), &rows);
            return problem.isEmpty() ? rows : QList<Row>();
        };
        w.window.addRun(someInput(), someResults);
        QVERIFY(!QFile::exists(file));
        QVERIFY(s->hasUnsavedChanges());
        QTRY_COMPARE(saved().size(), 1);
        QTRY_VERIFY(!s->hasUnsavedChanges()); // the save made in the background told its end
        s->setMeasured(0, T6, 34.25);
        s->setNote(0, QStringLiteral("válvula"));
        w.window.addRun(someInput(40), someResults);
        // Three changes have been made since the last save, yet the file still holds one run
        // because the event loop has not turned.
        QCOMPARE(saved().size(), 1);
        QTRY_COMPARE(saved().size(), 2);
        // The measured value and the note were changed before the second run was added, so a file
        // that holds two runs must hold them as well.
        QCOMPARE(saved().value(0).measured[T6], std::optional<double>(34.25));
        QCOMPARE(saved().value(0).note, QStringLiteral("válvula"));
        // Removing row 0 moves the second run up to row 0, so the same index twice empties the
        // session.
        s->removeRow(0);
        s->removeRow(0);
        QTRY_COMPARE(saved().size(), 0);
        // The count of 0 above would also result from a file that could not be read. An emptied
        // session is still a file, written with no runs.
        QVERIFY(QFile::exists(file));
        QVERIFY(w.state().contains(QDir::toNativeSeparators(file)));

        // A change still waiting when the window goes is written then.
        w.window.addRun(someInput(50), someResults);
        QVERIFY(s->hasUnsavedChanges());
        // saveNow writes before it returns: the file is read straight after it, with no turn of
        // the event loop between.
        s->saveNow();
        QCOMPARE(saved().size(), 1);
    }

    // The text is put in the open editor and never confirmed with Enter or by leaving the cell.
    // Ending the block destroys the window, which has to commit the editor first and save
    // afterwards, or the 95.5 would be missing from the file.
    void aValueBeingTypedIsKeptWhenTheProgramEnds() {
        const QString file = path("sesion.json");
        {
            Window w(file);
            w.window.addRun(someInput(), someResults);
            w.window.show();
            auto* table = control<QTableView>(w.window, "tblCorridas");
            const QModelIndex cell = w.model()->index(0, quantityColumn(T5, Cell::Measured));
            table->setCurrentIndex(cell);
            table->edit(cell);
            // The view creates its editor as a child of the viewport, and it exists only while the
            // cell is being edited.
            auto* editor = table->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            editor->setText(QStringLiteral("95,5"));
        }
        QList<Row> rows;
        QCOMPARE(fromJson(readAll(file), &rows), QString());
        QCOMPARE(rows.value(0).measured[T5], std::optional<double>(95.5));
    }

    // The parent of the session's path is a plain file, so the directory it needs cannot be
    // created. Unlike a matter of permissions, this fails for an administrator too.
    void aFailedAutosaveIsSaidOnceAndKeepsTheRuns() {
        writeFile(path("bloqueo"), "un archivo donde haría falta una carpeta");
        Window w(path("bloqueo/sesion.json"));
        // Two saves that fail, one warning.
        w.window.addRun(someInput(), someResults);
        w.window.session()->saveNow();
        w.window.addRun(someInput(), someResults);
        w.window.session()->saveNow();
        QCOMPARE(w.scripted.messages.size(), 1);
        QVERIFY(w.scripted.lastText().contains("Guardar como..."));
        QVERIFY(w.state().startsWith("No se pudo guardar la sesión automáticamente"));
        QCOMPARE(w.model()->rowCount(), 2);
    }

    // The simulated values show the decimals of the results file, as in the main window.
    void simulatedValuesWithTheFilesDecimals() {
        Window w(path("sesion.json"));
        w.window.addRun(someInput(), someResults);
        auto text = [&](int q) {
            return w.model()->index(0, quantityColumn(q, Cell::Simulated)).data().toString();
        };
        QCOMPARE(text(T2), QStringLiteral("40.00"));
        QCOMPARE(text(T6), QStringLiteral("35.50"));
        QCOMPARE(text(FlowCond), QStringLiteral("0.0020000"));
    }

    // On a full disk the autosave keeps the file it had, byte for byte, and says so naming it.
    void autosaveOnAFullDiskKeepsTheFile() {
        const QString file = path("sesion.json");
        {
            Window w(file);
            w.window.addRun(someInput(), someResults);
        }
        const QByteArray before = readAll(file);
        QVERIFY(!before.isEmpty());
        Window w(file);
        {
            // The disk is faulty only within this block, and saveNow has to run inside it. The
            // file is then read with no turn of the event loop, so no later try can have written
            // it by the time of the comparison.
            const FaultyDisk disk(FaultyDisk::FullAtWrite, 100);
            w.window.addRun(someInput(30), someResults);
            w.window.session()->saveNow();
        }
        QCOMPARE(readAll(file), before);
        QCOMPARE(w.scripted.messages.size(), 1);
        QVERIFY2(w.scripted.lastText().contains(QDir::toNativeSeparators(file)),
                 qPrintable(w.scripted.lastText()));
        QCOMPARE(w.model()->rowCount(), 2);
    }

    // What this version does not know (a later one's entries, a group's own) survives the next
    // save, in the file, in a run and in its parts.
    void entriesThisVersionDoesNotKnowAreKept() {
        const QString file = path("sesion.json");
        // Written by hand with one unknown entry at each level: curso in the session, grupo in the
        // run, valvula in its input, T7 among the simulated values and T8 among the measured ones.
        // The run has no solucion, which is what the last two checks rely on.
        writeFile(
            file,
            "{\"formato\": \"TERVAL SIMULATOR, sesi\xC3\xB3n de laboratorio\", \"version\": 1, "
            "\"curso\": \"2026-II\", \"ejecuciones\": [{\"hora\": \"2026-05-04T10:00:00+02:00\", "
            "\"grupo\": \"G3\", \"entrada\": {\"T1\": 25, \"Tamb\": 25, \"Pamb\": 697, "
            "\"presion\": 10, \"nivel\": 73, \"rotametro\": 12, \"unidadT1\": \"ºC\", "
            "\"metodo\": \"nueva\", \"valvula\": \"V2\"}, \"simulado\": {\"T2\": 33, "
            "\"T3\": 96, \"T4\": 97, \"T5\": 96, \"T6\": 35, \"Mevap\": 0.01, \"Mcond\": "
            "0.002, \"T7\": 20}, \"medido\": {\"T2\": 34, \"T8\": 19}}]}");
        Window w(file);
        QCOMPARE(w.model()->rowCount(), 1);
        // T2 is a known entry and is cleared, T8 beside it is unknown. Keeping unknown entries
        // must not bring the cleared one back from the original object.
        w.window.session()->setMeasured(0, T2, std::nullopt);
        w.window.addRun(someInput(), someResults);
        w.window.session()->saveNow();

        const QJsonObject saved = QJsonDocument::fromJson(readAll(file)).object();
        QCOMPARE(saved.value("curso").toString(), QStringLiteral("2026-II"));
        const QJsonArray runs = saved.value("ejecuciones").toArray();
        QCOMPARE(runs.size(), 2);
        const QJsonObject first = runs[0].toObject();
        QCOMPARE(first.value("grupo").toString(), QStringLiteral("G3"));
        QCOMPARE(first.value("entrada").toObject().value("valvula").toString(),
                 QStringLiteral("V2"));
        QCOMPARE(first.value("simulado").toObject().value("T7").toDouble(), 20.0);
        const QJsonObject measured = first.value("medido").toObject();
        QCOMPARE(measured.value("T8").toDouble(), 19.0);
        QVERIFY(!measured.contains("T2")); // cleared, and so gone
        QVERIFY(!runs[1].toObject().contains("grupo"));
        // A run saved before the engine solved the condenser's equations directly came from its
        // loops.
        QCOMPARE(w.window.session()->rows().first().results.solution, run::Solution::Iterative);
        QCOMPARE(first.value("solucion").toString(), QStringLiteral("iterativa"));
    }

    // A run whose condenser was solved directly says so in its row and in the file; a T4 that
    // is the saturation temperature is marked, with its reason.
    void solutionAndT4MarkOfARun() {
        const QString file = path("sesion.json");
        Window w(file);
        run::Results direct = someResults;
        direct.solution = run::Solution::Direct;
        // T4 becomes 96.1, equal to T3, which is the condition for the mark. The second run keeps
        // 98.12 against 96.1 and must carry neither colour nor tooltip.
        direct.t4 = direct.t3;
        w.window.addRun(someInput(), direct);
        w.window.addRun(someInput(), someResults);
        QAbstractItemModel* m = w.model();
        QCOMPARE(m->headerData(SolutionColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Solución del condensador"));
        QCOMPARE(m->index(0, SolutionColumn).data().toString(), QStringLiteral("directa"));
        QCOMPARE(m->index(1, SolutionColumn).data().toString(), QStringLiteral("iterativa"));
        const int t4 = quantityColumn(T4, Cell::Simulated);
        QVERIFY(m->index(0, t4).data(Qt::ToolTipRole).toString().contains("sobrecalentamiento"));
        QVERIFY(m->index(0, t4).data(Qt::BackgroundRole).isValid());
        QVERIFY(!m->index(1, t4).data(Qt::ToolTipRole).isValid());
        // And in a column of its own, as the study's CSV says it.
        QCOMPARE(m->headerData(T4MarkColumn, Qt::Horizontal).toString(),
                 QStringLiteral("T4 sin sobrecalentamiento\n(sí: T4 = T3)"));
        QCOMPARE(m->index(0, T4MarkColumn).data().toString(), QStringLiteral("sí"));
        QCOMPARE(m->index(1, T4MarkColumn).data().toString(), QStringLiteral("no"));
        w.window.session()->saveNow();
        QList<Row> rows;
        QCOMPARE(fromJson(readAll(file), &rows), QString());
        QCOMPARE(rows.value(0).results.solution, run::Solution::Direct);
        QCOMPARE(rows.value(1).results.solution, run::Solution::Iterative);
    }

    // Each row pairs a file's contents with a part of the reason the user must be given. Reasons
    // about a run count it from 1 and name the entry as it is spelled in the file, so that it can
    // be found there.
    void unreadableFileIsRefusedAndLeftIntact_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("reason");
        const QByteArray head =
            "{\"formato\": \"TERVAL SIMULATOR, sesi\xC3\xB3n de laboratorio\", ";
        QTest::newRow("cut short") << head + "\"version\": 1, \"ejecuciones\": ["
                                   << "JSON";
        QTest::newRow("another program's JSON")
            << QByteArray("{\"nombre\": \"otra cosa\"}") << "no es un archivo de sesión";
        QTest::newRow("a later version") << head + "\"version\": 2, \"ejecuciones\": []}"
                                         << "versión";
        QTest::newRow("a run without T2")
            << head + "\"version\": 1, \"ejecuciones\": [{\"hora\": \"2026-05-04T10:00:00+02:00\", "
                      "\"entrada\": {\"T1\": 25, \"Tamb\": 25, \"Pamb\": 697, \"presion\": 10, "
                      "\"nivel\": 73, \"rotametro\": 12, \"unidadT1\": \"ºC\", \"metodo\": "
                      "\"nueva\"}, \"simulado\": {\"T3\": 96, \"T4\": 97, \"T5\": 96, \"T6\": 35, "
                      "\"Mevap\": 0.01, \"Mcond\": 0.002}, \"medido\": {}}]}"
            << "la ejecución 1 no tiene un número en «T2»";
        QTest::newRow("a run with an unknown solution")
            << head + "\"version\": 1, \"ejecuciones\": [{\"hora\": \"2026-05-04T10:00:00+02:00\", "
                      "\"entrada\": {\"T1\": 25, \"Tamb\": 25, \"Pamb\": 697, \"presion\": 10, "
                      "\"nivel\": 73, \"rotametro\": 12, \"unidadT1\": \"ºC\", \"metodo\": "
                      "\"nueva\"}, \"simulado\": {\"T2\": 33, \"T3\": 96, \"T4\": 97, \"T5\": 96, "
                      "\"T6\": 35, \"Mevap\": 0.01, \"Mcond\": 0.002}, \"solucion\": \"exacta\", "
                      "\"medido\": {}}]}"
            << "la ejecución 1 no tiene una solución válida (iterativa o directa)";
        // Values the window would never have sent, and times that are not whole.
        const QByteArray run =
            head + "\"version\": 1, \"ejecuciones\": [{\"hora\": \"2026-05-04T10:00:00+02:00\", "
                   "\"entrada\": {\"T1\": 25, \"Tamb\": 25, \"Pamb\": 697, \"presion\": 10, "
                   "\"nivel\": 73, \"rotametro\": 12, \"unidadT1\": \"ºC\", \"metodo\": "
                   "\"nueva\"}, \"simulado\": {\"T2\": 33, \"T3\": 96, \"T4\": 97, \"T5\": 96, "
                   "\"T6\": 35, \"Mevap\": 0.01, \"Mcond\": 0.002}, \"medido\": {}}]}";
        // Makes a bad file from the good one above by changing a single fragment, so the expected
        // reason can only come from that change. It works on a copy because QByteArray::replace
        // edits in place.
        const auto with = [&run](const char* from, const char* to) {
            return QByteArray(run).replace(from, to);
        };
        QTest::newRow("T1 of -1e308 ºC, a number of 309 digits")
            << with("\"T1\": 25", "\"T1\": -1e308")
            << "la ejecución 1 tiene «T1» = -1e308, fuera de lo que admite la ventana (de 20 a "
               "97.84 ºC)";
        // Marks the open end of the range: 0 itself is refused, while 211 is still allowed.
        QTest::newRow("a pressure of 0 psig")
            << with("\"presion\": 10", "\"presion\": 0")
            << "la ejecución 1 tiene «presion» = 0, fuera de lo que admite la ventana (mayor que "
               "0 y de hasta 211 psig)";
        QTest::newRow("an ambient pressure the engine refuses")
            << with("\"Pamb\": 697", "\"Pamb\": 1e20")
            << "la ejecución 1 tiene «Pamb» = 1e20, fuera de lo que admite la ventana (de 400 a "
               "800 mmHg)";
        // Without an offset the same text would name a different moment in each time zone.
        QTest::newRow("a time without its offset from UTC")
            << with("10:00:00+02:00", "10:00:00") << "la ejecución 1 no tiene una hora válida";
        QTest::newRow("a date without a time") << with("2026-05-04T10:00:00+02:00", "2026-05-04")
                                               << "la ejecución 1 no tiene una hora válida";
    }
    // Goes through both answers to the question, first no and then yes, on the same file. In
    // either case the bytes that could not be read must survive, under their own name or another.
    void unreadableFileIsRefusedAndLeftIntact() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, reason);
        const QString file = path("sesion.json");
        writeFile(file, contents);

        // Left as it is: the new session goes to a new file beside it.
        {
            Window no(file, false);
            QCOMPARE(no.scripted.questions.size(), 1);
            const QString asked = no.scripted.questions.first().text;
            QVERIFY2(asked.contains(reason), qPrintable(asked));
            no.window.addRun(someInput(), someResults);
            no.window.session()->saveNow();
            QCOMPARE(no.model()->rowCount(), 1);
            // The new file's name ends in a part not known beforehand, so it is found by its
            // prefix. value(0) gives an empty string when there is none, which the next check
            // catches.
            const QString fresh =
                QDir(scratch.path()).entryList(QDir::Files).filter("sesion-nueva-").value(0);
            QVERIFY(!fresh.isEmpty());
            QVERIFY(no.state().contains(QDir::toNativeSeparators(path(fresh))));
            QList<Row> rows;
            QCOMPARE(fromJson(readAll(path(fresh)), &rows), QString());
            QCOMPARE(rows.size(), 1);
            // Nothing is waiting to be saved after saveNow, so closing the window does not write
            // the file again. The listing below then also proves that no lock file stays behind.
            QFile::remove(path(fresh));
        }
        QCOMPARE(readAll(file), contents);
        QCOMPARE(QDir(scratch.path()).entryList(QDir::Files), QStringList{"sesion.json"});

        // Set aside on request: kept whole under another name, and a new session begins.
        Window yes(file, true);
        QCOMPARE(yes.model()->rowCount(), 0);
        yes.window.addRun(someInput(), someResults);
        yes.window.session()->saveNow();
        // Limited to *.json because this window is still open and may have its lock file in the
        // directory.
        const QStringList files = QDir(scratch.path()).entryList({"*.json"}, QDir::Files);
        QCOMPARE(files.size(), 2);
        const QString aside = files.filter("sesion-no-leido-").value(0);
        QVERIFY2(!aside.isEmpty(), qPrintable(files.join(' ')));
        QCOMPARE(readAll(path(aside)), contents);
        QList<Row> rows;
        QCOMPARE(fromJson(readAll(file), &rows), QString());
        QCOMPARE(rows.size(), 1);
    }

#ifdef Q_OS_UNIX
    // A session file that is a pipe nobody writes to, an endless device or a file beyond the
    // size limit is refused at once, naming the file and why: when the window starts with it
    // (read in a child first, so that a reader that waits fails here instead of hanging) and
    // in "Abrir...".
    void filesThatCannotBeSessionsAreRefusedAtOnce_data() {
        strange::addKinds();
    }
    void filesThatCannotBeSessionsAreRefusedAtOnce() {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString file = strange::make(strange::Kind(kind), dir, QStringLiteral("sesion.json"));
        QVERIFY(!file.isEmpty());
        const QString expected = QStringLiteral("No se pudo abrir el archivo %1: %2.")
                                     .arg(QDir::toNativeSeparators(file), reason);
        // openFrom returns the problem as text. The optional is empty when the child gave no
        // answer within the 1000 ms, which keeps a reader that blocks apart from one that answers
        // wrongly.
        const std::optional<QString> opened = strange::answerWithin(1000, [&file] {
            LabSession session;
            return session.openFrom(file);
        });
        QVERIFY2(opened, "no answer within a second");
        QCOMPARE(*opened, expected);

        {
            Window starting(file, false);
            QCOMPARE(starting.scripted.questions.size(), 1);
            QVERIFY2(starting.scripted.questions[0].text.contains(expected),
                     qPrintable(starting.scripted.questions[0].text));
        }
        // Agrees to replace the session, so what keeps the run in the table is the failed opening
        // and not a refusal.
        Window w{QString(), true};
        w.window.addRun(someInput(), someResults);
        w.scripted.choose(file);
        QTest::mouseClick(control<QPushButton>(w.window, "btnAbrir"), Qt::LeftButton);
        QCOMPARE(w.scripted.lastText(), expected);
        QCOMPARE(w.model()->rowCount(), 1);
        // The path must still be what it was: a link, something other than a regular file, or a
        // file over the limit. An ordinary small file here would mean that a session had been
        // written over it.
        QVERIFY(QFileInfo(file).isSymLink() || !QFileInfo(file).isFile() ||
                QFileInfo(file).size() > run::kLargestInputFile);
    }
#endif

    // Two simulators started from different directories keep one session file each: the second
    // window saves its runs in a file of its own, and neither overwrites the other's runs.
    void aSessionOpenInAnotherWindowIsNotOverwritten() {
        const QString file = path("sesion.json");
        QString own;
        {
            Window first(file);
            first.window.addRun(someInput(), someResults);
            // Opened while the first window is alive and holds the session: it starts empty and
            // does not show the other's runs.
            Window second(file);
            QCOMPARE(second.model()->rowCount(), 0);
            QVERIFY2(second.state().contains("abierta en otra ventana"),
                     qPrintable(second.state()));
            second.window.addRun(someInput(30), someResults);
            second.window.addRun(someInput(35), someResults);
            first.window.addRun(someInput(40), someResults);
            // Written a moment later, each into its own file.
            QTRY_VERIFY(!first.window.session()->hasUnsavedChanges() &&
                        !second.window.session()->hasUnsavedChanges());
            QList<Row> rows;
            QCOMPARE(fromJson(readAll(file), &rows), QString());
            // The first window's runs at 25 and 40 ºC, with none of the second's. The file of the
            // second holds 30 and 35.
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows[1].input.t1, 40.0);
            own = QDir(scratch.path())
                      .entryList({"sesion-otra-ventana-*.json"}, QDir::Files)
                      .value(0);
            QVERIFY(!own.isEmpty());
            QVERIFY(second.state().contains(QDir::toNativeSeparators(path(own))));
            QCOMPARE(fromJson(readAll(path(own)), &rows), QString());
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows[0].input.t1, 30.0);
        }
        // Once the first window has ended, the next one carries on with its session.
        Window next(file);
        QCOMPARE(next.model()->rowCount(), 2);
        QVERIFY(!next.state().contains("otra ventana"));
        QFile::remove(path(own));
    }

    // A window that finds the session taken, and also every file of its own it could take,
    // saves nowhere automatically and holds the file it was saving in no longer.
    void aWindowWithNoFileToSaveInHoldsNone() {
        const QString file = path("compartida.json");
        const QString before = path("anterior.json");
        Window first(file);
        std::vector<std::unique_ptr<QLockFile>> taken;
        const QDateTime now = QDateTime::currentDateTime();
        // A window's own file is named after the current second. Locking the names of this second
        // and the four that follow leaves the second window none to take, provided it asks within
        // that time.
        for (int s = 0; s < 5; ++s) {
            const QString own =
                QStringLiteral("compartida-otra-ventana-%1.json.lock")
                    .arg(now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss")));
            // Held through pointers because a QLockFile can be neither copied nor moved, and kept
            // until the end of the test because destroying one releases its lock.
            taken.push_back(std::make_unique<QLockFile>(path(own)));
            QVERIFY(taken.back()->tryLock(0));
        }
        // Saves in anterior.json to begin with, then is sent to the session the first window
        // holds.
        Window second(before);
        second.window.restoreFrom(file);
        QVERIFY2(second.state().contains("no guarda sus ejecuciones"), qPrintable(second.state()));
        // The lock of a session file is the file's name with .lock added. Taking it without
        // waiting succeeds only if the window has let it go.
        QLockFile released(before + QStringLiteral(".lock"));
        QVERIFY(released.tryLock(0));
    }

    // A window that restores the session it already saves is not its own "other window".
    void restoringItsOwnSessionAgainKeepsIt() {
        const QString file = path("sesion.json");
        Window w(file);
        w.window.addRun(someInput(), someResults);
        // The window itself holds the lock on this file, which must not be taken for another's.
        // The run was added a moment before, with no turn of the event loop to save it, and still
        // has to be there afterwards.
        w.window.restoreFrom(file);
        QCOMPARE(w.model()->rowCount(), 1);
        QVERIFY2(!w.state().contains("otra ventana"), qPrintable(w.state()));
    }

    void csvInBothDialects() {
        Window w{QString()};
        w.window.addRun(someInput(33.7), someResults);
        w.window.session()->setMeasured(0, T2, 38.5);
        // Contains both separators and quotes, so in either dialect the cell has to be quoted and
        // its quotes doubled to read back whole.
        w.window.session()->setNote(0, QStringLiteral("nota; con separadores, y \"comillas\""));
        w.window.session()->setGroup({QStringLiteral("Grupo 4"), {"Ana Pérez", "Luis Gil"}});
        const struct {
            run::CsvDialect dialect;
            QChar separator;
            QString t1, flow, deviation;
        } cases[] = {{run::CsvDialect::Comma, ';', "33,7", "0,0123000", "1,50"},
                     {run::CsvDialect::Point, ',', "33.7", "0.0123000", "1.50"}};
        for (const auto& c : cases) {
            const QString file = path("tabla.csv");
            QCOMPARE(w.window.exportCsv(file, c.dialect), QString());
            const QList<QStringList> rows = readCsv(readAll(file), c.separator);
            QCOMPARE(rows.size(), 2);
            // The group on every row, after the table's own columns.
            QCOMPARE(rows[0], columnTitles() << "Grupo"
                                             << "Alumnos");
            QCOMPARE(rows[1].size(), int(ColumnCount) + 2);
            QCOMPARE(rows[1].mid(ColumnCount),
                     QStringList({"Grupo 4", QStringLiteral("Ana Pérez, Luis Gil")}));
            QCOMPARE(rows[1][T1Column], c.t1);
            QCOMPARE(rows[1][UnitColumn], QStringLiteral("ºC"));
            QCOMPARE(rows[1][quantityColumn(FlowEvap, Cell::Simulated)], c.flow);
            QCOMPARE(rows[1][quantityColumn(T2, Cell::Deviation)], c.deviation);
            // A value that was not measured is an empty cell, not a zero, which would read as a
            // measurement.
            QCOMPARE(rows[1][quantityColumn(T3, Cell::Measured)], QString());
            QCOMPARE(rows[1][NoteColumn], w.window.session()->rows()[0].note);
        }
    }

    // The picker beside the tabs sets what the plots against the flow have across.
    void plotsAgainstTheFlowFollowTheAxisPicker() {
        Window w{QString()};
        w.window.addRun(someInput(), someResults);
        auto* plot = control<QCustomPlot>(w.window, "pltCaudalT");
        const QStringList titles = {"Lectura del rotámetro (GPM)",
                                    "Caudal de agua de enfriamiento (L/min)",
                                    "Caudal de agua de enfriamiento (kg/s)"};
        // Index 0 comes last so that it is reached by a change: setting a combo box to the index
        // it already has emits no change signal.
        for (int i : {1, 2, 0}) {
            control<QComboBox>(w.window, "cmbEjeX")->setCurrentIndex(i);
            QCOMPARE(plot->xAxis->label(), titles[i]);
        }
    }

    void reportHoldsEveryRunAndWhatTheModelIs() {
        Window w{QString()};
        w.window.addRun(someInput(), someResults);
        run::Results direct = {43.21, 95.5, 96.75, 95.5, 37.5, 0.0117, 0.00185};
        direct.solution = run::Solution::Direct;
        w.window.addRun(someInput(80, run::TemperatureUnit::Fahrenheit, run::Method::Literature),
                        direct);
        // Gives the second run a deviation of 96.75 − 93.5 = 3.25, one of the numbers looked for
        // below.
        w.window.session()->setMeasured(1, T4, 93.5);

        const QString pdf = path("informe.pdf");
        QCOMPARE(w.window.exportReport(pdf), QString());
        const QByteArray bytes = readAll(pdf);
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(bytes.count("/Subtype /Image") >= 3);

        const QStringList numbers = {"98.12",  "0.0123", "43.21", "96.75", "0.00185",
                                     "695.42", "93.5",   "3.25",  "ºF"};
        // Builds the document from the same rows as the exported PDF, so that its wording can be
        // checked even where no tool can read the PDF's text.
        const std::unique_ptr<QTextDocument> document =
            reportDocument(w.window.session()->rows(), {});
        const QString text = document->toPlainText();
        QVERIFY(text.contains("IAPWS-IF97"));
        // Pointed to where students find it: the manual's page, not a file of the sources.
        QVERIFY(text.contains("«Las tablas de propiedades y sus fuentes»"));
        QVERIFY(!text.contains("README"));
        QVERIFY(text.contains("nueva correlación en la ejecución 1 y con las ecuaciones "
                              "bibliográficas en la ejecución 2"));
        for (const QString& n : numbers)
            QVERIFY2(text.contains(n), qPrintable(n));
        // The run whose condenser was solved directly is named.
        QVERIFY(text.contains("resuelve directamente las ecuaciones del condensador: así se "
                              "resolvió en la ejecución 2."));
        // A copy of the rows, so that changing their solutions for the three wordings of the
        // paragraph leaves the session alone.
        QList<Row> rows = w.window.session()->rows();
        for (Row& r : rows)
            r.results.solution = run::Solution::Direct;
        QVERIFY(modelParagraph(rows).contains("así se resolvió en todas las ejecuciones."));
        // A session of one run names it: "todas" stands for several.
        QVERIFY(modelParagraph(rows.mid(0, 1)).contains("así se resolvió en la ejecución 1."));
        for (Row& r : rows)
            r.results.solution = run::Solution::Iterative;
        QVERIFY(!modelParagraph(rows).contains("directamente"));

        // The PDF's own text, where a reader of PDF text is at hand.
        const QString reader = QStandardPaths::findExecutable("pdftotext");
        // Stands after the checks that need no tool, because QSKIP leaves the test at this point.
        if (reader.isEmpty())
            QSKIP("no pdftotext to read the PDF's text back");
        QProcess p;
        // The final dash sends the text to standard output instead of a file.
        p.start(reader, {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString pdfText = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(pdfText.contains("IAPWS-IF97"));
        for (const QString& n : numbers)
            QVERIFY2(pdfText.contains(n), qPrintable(n));
    }

    // The runs of a burst reach the file, those that came while a save was under way in the
    // background too, and so do those still waiting when the window goes in the middle of one.
    void aBurstOfRunsIsSavedWhole() {
        const QString file = path("sesion.json");
        // Static so that the lambda below can use them without capturing, and atomic because the
        // write runs on another thread while the test goes on here.
        static std::atomic<bool> held, waiting;
        static run::FileCalls disk;
        held = true;
        waiting = false;
        disk = run::fileCalls();
        // Stands in front of the real write: it reports that a save has reached the disk, then
        // keeps it there until held is cleared. The real call is taken from the copy made above,
        // since the hook has replaced the one in use.
        run::fileCalls().write = [](int fd, const char* data, qint64 size) -> qint64 {
            waiting = true;
            while (held)
                std::this_thread::yield();
            return disk.write(fd, data, size);
        };
        std::optional<Window> w(std::in_place, file);
        LabSession* s = w->window.session();
        for (int i = 0; i < 20; ++i)
            w->window.addRun(someInput(20 + i), someResults);
        QTRY_VERIFY(waiting); // the save of those 20, held on its way to the disk
        for (int i = 0; i < 30; ++i)
            w->window.addRun(someInput(40 + i), someResults);
        held = false;
        // The 20 runs of the held save plus the 30 added during it. The last of these has T1 = 40
        // + 29 = 69, so the order is checked as well.
        QTRY_COMPARE(savedRuns(file).size(), 50);
        QTRY_VERIFY(!s->hasUnsavedChanges());
        QCOMPARE(savedRuns(file).last().input.t1, 69.0);

        held = true;
        waiting = false;
        w->window.addRun(someInput(80), someResults);
        QTRY_VERIFY(waiting);
        w->window.addRun(someInput(81), someResults);
        // Has to come before the reset: closing must write run 81 through the same hook, and would
        // spin there without end while held is set.
        held = false;
        w.reset();
        // The real calls return only once the window is gone, because its last save still passes
        // through the hook. The 52 runs are the 50 from before plus those at 80 and 81.
        run::fileCalls() = disk;
        const QList<Row> rows = savedRuns(file);
        QCOMPARE(rows.size(), 52);
        QCOMPARE(rows.last().input.t1, 81.0);
    }

    // A save in the background that fails loses nothing: the runs stay unsaved and are written
    // by the next try, a second later, with no other change to prompt it; it is said once.
    void aFailedBackgroundSaveLosesNoRun() {
        const QString file = path("sesion.json");
        Window w(file);
        LabSession* s = w.window.session();
        w.window.addRun(someInput(), someResults);
        QTRY_COMPARE(savedRuns(file).size(), 1);
        {
            // While this object lives the saves fail, and what is tested next is what the session
            // remembers: the error, the unsaved state and the one run already on disk.
            const FaultyDisk disk(FaultyDisk::FullAtWrite);
            w.window.addRun(someInput(30), someResults);
            w.window.addRun(someInput(35), someResults);
            QTRY_VERIFY(!s->autosaveError().isEmpty());
            QCOMPARE(savedRuns(file).size(), 1);
            QVERIFY(s->hasUnsavedChanges());
            s->saveNow(); // no save under way while the disk is mended
            QVERIFY(s->hasUnsavedChanges());
        }
        // Nothing is changed after the disk recovers, so only the session's own retry can bring
        // the other two runs to the file.
        QTRY_COMPARE(savedRuns(file).size(), 3);
        QTRY_VERIFY(s->autosaveError().isEmpty());
        QVERIFY(!s->hasUnsavedChanges());
        // The background save and saveNow both failed, but the warning was shown a single time.
        QCOMPARE(w.scripted.messages.size(), 1);
        QCOMPARE(w.model()->rowCount(), 3);
    }

    // A signal closes the windows as "Salir" does: every run is in the file once the program
    // has ended, the ones that waited for their second too.
    void aSignalLeavesEveryRunInTheFile() {
#ifndef Q_OS_UNIX
        QSKIP("signals are a POSIX matter");
#else
        const QString file = path("sesion.json");
        // Installed before the signal is raised, because by default SIGTERM would end the test
        // program itself.
        startup::closeWindowsOnSignals();
        int status = 0;
        {
            Window w(file);
            w.window.show();
            for (int i = 0; i < 10; ++i)
                w.window.addRun(someInput(20 + i), someResults);
            // Raised from a timer so that it arrives once startup::exec is running its event loop.
            // The ten runs are added with no turn of the loop, so they are still unsaved when it
            // starts.
            QTimer::singleShot(0, [] { ::raise(SIGTERM); });
            // If the signal does not end the loop, this does after 8 seconds with status −1, so
            // the test fails at the status check instead of hanging.
            QTimer failSafe;
            failSafe.setSingleShot(true);
            QObject::connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
            failSafe.start(8000);
            status = startup::exec(*qApp);
            QVERIFY(!w.window.isVisible());
        }
        startup::closeWindowsOnSignals(); // the signal taken back, for the tests after
        QCOMPARE(status, startup::endedBySignal);
        QCOMPARE(savedRuns(file).size(), 10);
#endif
    }
};

// The windows, the table and the plot are widgets and need the QApplication that QTEST_MAIN
// creates, also used above as qApp.
QTEST_MAIN(TestSession)
#include "tst_session.moc"
