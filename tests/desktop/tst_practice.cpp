#include "run/practice.h"
#include "session/labsession.h"
#include "session/sessionwindow.h"
#include "strangefiles.h"
#include "study/studywindow.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QtTest>

// Practice files: read into the window's inputs and out into PASS.txt, refused when damaged,
// their ranges enforced; the inputs remembered from one start to the next.
class TestPractice : public WindowTest {
    Q_OBJECT

    QTemporaryDir files_;

    // A practice file of the given JSON members after "formato" and "version" 1.
    QString practiceFile(const QByteArray& members, const QByteArray& head = {}) {
        // The counter is static, so it runs on through the tests and window restarts: two calls
        // never share a path, and a file written by one test cannot be overwritten by another's.
        static int count = 0;
        const QString path = files_.filePath(QStringLiteral("practica-%1.json").arg(++count));
        QFile f(path);
        // A non-empty `head` is written as the whole file and `members` is ignored. Otherwise the
        // members go between the braces after a comma, so they must not be empty, nor end in a
        // comma of their own.
        if (f.open(QIODevice::WriteOnly))
            f.write(head.isEmpty() ? "{\"formato\": \"TERVAL SIMULATOR, práctica\", "
                                     "\"version\": 1, " +
                                         members + "}"
                                   : head);
        return path;
    }
    // The eight values of the PASS.txt the last run wrote.
    QStringList passFields() const {
        // Splitting on runs of white space makes line ends and repeated blanks irrelevant. The
        // order is T1, ambient temperature, corrected barometer, pressure, level, rotameter,
        // method (0 for "bibliografica", 1 for "nueva") and unit of T1 (1 for K, 2 for ºC, 3 for
        // ºF).
        return QString::fromLatin1(readAll(dir->file(QStringLiteral("PASS.txt"))))
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }

    // terval-estudio with these arguments: its exit code, standard output and standard error.
    struct Answer {
        int code;
        QString out, err;
    };
    static Answer estudio(const QStringList& arguments) {
        QProcess p;
        p.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"), arguments);
        // A program that does not start, or is still running after two minutes, gives -1 and empty
        // texts. The tests expect 0 or 2, so it shows as a wrong exit code; the QProcess
        // destructor ends a process still running.
        if (!p.waitForFinished(120000))
            return {-1, {}, {}};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void initTestCase() {
        // The session of sessionRecordsThePractice() lives where tests keep their data.
        QStandardPaths::setTestModeEnabled(true);
        // This must come after the switch to test mode: the path asked for before it could be that
        // of a user's own session, which would then be deleted.
        QFile::remove(session::autosavePath());
    }
    // The session written by the tests is removed at the end as well, so that it is not found by
    // whatever next uses the test data folder.
    void cleanupTestCase() { QFile::remove(session::autosavePath()); }

    void init() {
        // The window comes first and its engine second. The tests that reopen the window and run
        // it again keep to the same order; those that just read its boxes leave the engine out.
        openWindow();
        standInEngine(writesSampleResults());
    }
    void cleanup() { closeWindow(); }

    // Each practice fills what it names, over inputs already typed (10 psig, 73 cm, 25 ºC,
    // 12 GPM, 25 ºC and 700 mmHg ambient), and the run sends it: the barometer corrected by
    // the tables (at 20 ºC: 720 − 1.81 − 2.35 and 680 − 1.66 − 2.22; 700 at 25 ºC: 695.42 with
    // these tables).
    void conditionsIntoPassFile_data() {
        // `members` goes into practiceFile() as it stands; `pass` is the eight fields of PASS.txt
        // joined with single blanks.
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("corrected"); // the grey box once the practice is open

        QTest::newRow("every condition")
            << QByteArray(R"("titulo": "Todo", "condiciones": {"t1": 30, "unidad": "C",
                "presion": 15, "nivel": 80, "rotametro": 20, "tamb": 20, "barometro": 720,
                "metodo": "bibliografica"})")
            << "30 20 715.84 15 80 20 0 2"
            << "715.84";
        // The practice names neither pressure, level nor rotameter, so 10, 73 and 12 are the typed
        // values. The last two fields are 1 for the method "nueva" and 1 for kelvin.
        QTest::newRow("kelvin, lowest barometer")
            << QByteArray(R"("titulo": "K", "condiciones": {"t1": 300.5, "unidad": "K",
                "tamb": 20, "barometro": 680, "metodo": "nueva"})")
            << "300.5 20 676.12 10 73 12 1 1"
            << "676.12";
        // Without an ambient temperature or barometer in the practice the grey box still shows 0
        // after opening. The run makes the correction itself, which is why PASS.txt has 695.42 all
        // the same.
        QTest::newRow("only the rotameter")
            << QByteArray(R"("titulo": "Caudal", "condiciones": {"rotametro": 7},
                "rangos": {"rotametro": [3, 30]}, "variar": "rotametro")")
            << "25 25 695.42 10 73 7 1 2"
            << "0";
        // A title is enough for a practice. Here the eight fields come from the window alone,
        // which shows that opening a practice does not reset what it leaves out.
        QTest::newRow("no conditions")
            << QByteArray(R"("titulo": "Libre")") << "25 25 695.42 10 73 12 1 2"
            << "0";
    }
    void conditionsIntoPassFile() {
        QFETCH(QByteArray, members);
        QFETCH(QString, pass);
        QFETCH(QString, corrected);
        // Typed before the practice is opened, so that a condition it names has something to
        // replace and one it does not name has something to keep.
        enterInputs();
        QVERIFY(w->openPractice(practiceFile(members)));
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(control<QLineEdit>(*w, "TextPambc")->text(), corrected);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("TERVAL SIMULATOR — ")));
        // "TERVAL SIMULATOR" is 16 characters and " — " another 3, so position 19 is where the
        // practice's title begins.
        QCOMPARE(w->windowTitle().mid(19), w->practice()->title);
        runAndWait();
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(passFields().join(QLatin1Char(' ')), pass);
    }

    // A file that is not a practice is refused with what is wrong, and nothing changes.
    void damagedFilesRefused_data() {
        // A row fills either `members` or `whole`. With `whole` empty, practiceFile() wraps the
        // members in a correct heading, so the fault lies in the members alone.
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QByteArray>("whole"); // the whole file, when not a practice at all
        QTest::addColumn<QString>("said");

        // Ends in a comma, so that a row can add its faulty member straight after it. The title is
        // there because its absence is a fault of its own, tested by "no title".
        const QByteArray title = R"("titulo": "P", )";
        QTest::newRow("not JSON") << QByteArray() << QByteArray("{\"formato\": ")
                                  << "no es un fichero JSON válido";
        QTest::newRow("a session file")
            << QByteArray() << QByteArray(R"({"formato": "TERVAL SIMULATOR, sesión de laboratorio",
                             "version": 1, "ejecuciones": []})")
            << "no es una práctica";
        QTest::newRow("later version")
            << QByteArray() << QByteArray(R"({"formato": "TERVAL SIMULATOR, práctica", "version": 2,
                             "titulo": "P"})")
            << "versión 2 del formato";
        QTest::newRow("no title") << QByteArray(R"("condiciones": {})") << QByteArray()
                                  << "le falta el título";
        QTest::newRow("misspelt condition")
            << title + R"("condiciones": {"rotamtro": 12})" << QByteArray() << "«rotamtro»";
        QTest::newRow("number as text") << title + R"("condiciones": {"t1": "25"})" << QByteArray()
                                        << "«condiciones.t1» debe ser un número";
        // The number 25 is a good T1 in ºC, but is read here in K, where the scale starts at
        // 293.15. A check that ignored "unidad" would let it through.
        QTest::newRow("T1 out of range in its unit")
            << title + R"("condiciones": {"t1": 25, "unidad": "K"})" << QByteArray()
            << "«condiciones.t1» vale 25";
        QTest::newRow("T1 out of range: the range in the same unit")
            << title + R"("condiciones": {"t1": 400, "unidad": "K"})" << QByteArray()
            << "«condiciones.t1» vale 400: La temperatura de entrada de lintara  debe estar entre "
               "293.15 K y 370.99 K";
        QTest::newRow("a huge value quoted short, not as its 309 digits")
            << title + R"("condiciones": {"presion": 1e308})" << QByteArray()
            << "«condiciones.presion» vale 1e308: La presión de entrada";
        QTest::newRow("unknown unit") << title + R"("condiciones": {"unidad": "R"})" << QByteArray()
                                      << "«condiciones.unidad»";
        QTest::newRow("rotameter between marks") << title + R"("condiciones": {"rotametro": 12.5})"
                                                 << QByteArray() << "número entero de 3 a 30";
        QTest::newRow("barometer outside the correction")
            << title + R"("condiciones": {"barometro": 760})" << QByteArray() << "680 a 740 mmHg";
        QTest::newRow("range the wrong way round") << title + R"("rangos": {"rotametro": [30, 3]})"
                                                   << QByteArray() << "«rangos.rotametro»";
        // The sentence expected sets the two members of the file against each other: the condition
        // of 40 lies outside the 5 to 20 that the same practice allows.
        QTest::newRow("start outside its own range")
            << title + R"("condiciones": {"presion": 40}, "rangos": {"presion": [5, 20]})"
            << QByteArray() << "«condiciones.presion» queda fuera de «rangos.presion»";
        QTest::newRow("unknown variable")
            << title + R"("variar": "caudal")" << QByteArray() << "«variar»";
    }
    void damagedFilesRefused() {
        QFETCH(QByteArray, members);
        QFETCH(QByteArray, whole);
        QFETCH(QString, said);
        // Gives the window known contents before the refusal; the 12 GPM and the 25 compared at
        // the end show that no part of the file was applied.
        enterInputs();
        QVERIFY(!w->openPractice(practiceFile(members, whole)));
        // One message exactly: the first refusal must not be followed by others about the same
        // file.
        QCOMPARE(scripted->messages.size(), 1);
        QCOMPARE(scripted->messages[0].title, QStringLiteral("AVISO"));
        QVERIFY2(scripted->lastText().contains(said), qPrintable(scripted->lastText()));
        QVERIFY(scripted->lastText().contains(QStringLiteral("practica-")));
        // The practice and the caption are checked as well as the boxes, since a file half taken
        // could leave its ranges in force with the inputs untouched.
        QVERIFY(!w->practice());
        QCOMPARE(w->windowTitle(), QStringLiteral("TERVAL SIMULATOR"));
        QCOMPARE(control<QLabel>(*w, "Label9")->text(), QStringLiteral("12 GPM"));
        QCOMPARE(control<QLineEdit>(*w, "TextT1")->text(), QStringLiteral("25"));
    }

    // What a bad practice file is told, sentence by sentence: what is wrong and how to put it
    // right, the same in the window and on the command line (one translation of the JSON
    // parser's faults, with the line and column).
    void badFilesToldPlainly_data() {
        // `bytes` is a whole file, closing brace included, unlike the members of the tests above.
        // `said` is compared in full, not searched for, so a change of wording in the program has
        // to be made here too.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");

        const QByteArray head = "{\"formato\": \"TERVAL SIMULATOR, práctica\", \"version\": 1, ";
        QTest::newRow("the format's word without its accent: the value is wrong, not missing")
            << QByteArray("{\"formato\": \"TERVAL SIMULATOR, practica\", \"version\": 1, "
                          "\"titulo\": \"P\"}")
            << "el valor de «formato» no es correcto: \"TERVAL SIMULATOR, practica\"; el correcto "
               "es \"TERVAL SIMULATOR, práctica\".";
        QTest::newRow("a variable with an accent it does not take")
            << head + "\"titulo\": \"P\", \"variar\": \"rotámetro\"}"
            << "el valor de «variar» no es correcto: \"rotámetro\"; el correcto es \"rotametro\".";
        QTest::newRow("a word that is none of those taken lists them")
            << head + "\"titulo\": \"P\", \"condiciones\": {\"unidad\": \"R\"}}"
            << "«condiciones.unidad» debe ser \"C\", \"K\" o \"F\".";
        // The missing comma is noticed where the next key begins: after the two blanks that open
        // the third line, hence column 3.
        QTest::newRow("a comma missing: line and column, in Spanish")
            << QByteArray("{\"formato\": \"TERVAL SIMULATOR, práctica\",\n"
                          "  \"version\": 1\n"
                          "  \"titulo\": \"P\"}")
            << "no es un fichero JSON válido (un objeto sin cerrar: falta una «}» o una coma, en "
               "la línea 3, columna 3).";
        // The faulty `tru` starts at character 31. The á and the ñ before it take two bytes each
        // in UTF-8, so a count of bytes would give 33.
        QTest::newRow("a column counts characters, not bytes")
            << QByteArray("{\"titulo\": \"Práctica ñ\", \"x\": tru}")
            << "no es un fichero JSON válido (un valor que no es de JSON (los textos van entre "
               "comillas dobles), en la línea 1, columna 31).";
        // The text breaks off after 19 characters, and the fault is placed at the next one, where
        // the closing quote could have been.
        QTest::newRow("a text never closed") << QByteArray("{\"formato\": \"TERVAL")
                                             << "no es un fichero JSON válido (un texto "
                                                "sin cerrar: falta la comilla del final, "
                                                "en la línea 1, columna 20).";
        // The literal is split after \xe1 because the c that follows is a hexadecimal digit too
        // and would be taken into the escape. 33 characters come before the byte, so it is
        // reported at column 34.
        QTest::newRow("saved as Latin-1")
            << QByteArray("{\"formato\": \"TERVAL SIMULATOR, pr\xe1"
                          "ctica\"}")
            << "no está guardado como texto UTF-8: el byte 0xE1 (en Latin-1, «á»), en la línea 1, "
               "columna 34, no es de UTF-8. Ábralo con un editor de textos y guárdelo con la "
               "codificación UTF-8.";
        QTest::newRow("a key twice at the top")
            << head + "\"titulo\": \"P\", \"titulo\": \"Q\"}"
            << "la clave «titulo» está escrita dos veces; cada clave va una vez.";
        // The first value, 250, is out of range and the second, 25, is good. A reader that quietly
        // kept the last of the two would accept the file, so the repetition has to be found in the
        // text itself.
        QTest::newRow("a key twice inside the conditions, even when the second looks right")
            << head + "\"titulo\": \"P\", \"condiciones\": {\"t1\": 250, \"nivel\": 73, "
                      "\"t1\": 25}}"
            << "la clave «t1» está escrita dos veces en «condiciones»; cada clave va una vez.";
        // "t1" stands in both "condiciones" and "rangos", which is allowed. The unknown key "t"
        // has the file refused anyway, and the sentence must be about that key, not about a
        // repeated "t1".
        QTest::newRow("the same key in two objects is no repetition")
            << head + "\"titulo\": \"P\", \"condiciones\": {\"t1\": 25}, \"rangos\": "
                      "{\"t1\": [20, 40]}, \"t\": 1}"
            << "la clave «t» de la práctica no es de una práctica (se admiten: formato, version, "
               "titulo, condiciones, rangos, variar, estudio, salir_de_rangos, grupos).";
        QTest::newRow("a study step without the variable it steps")
            << head + "\"titulo\": \"P\", \"estudio\": {\"paso\": 2}}"
            << "«estudio» necesita «variar», la variable que el estudio recorre.";
        // Step and number of points each settle the study alone, so giving both is refused instead
        // of letting one win.
        QTest::newRow("a study with both a step and points")
            << head + "\"titulo\": \"P\", \"variar\": \"t1\", \"estudio\": {\"paso\": 2, "
                      "\"puntos\": 5}}"
            << "«estudio» debe dar el paso o el número de puntos del estudio, uno de los dos: "
               "{\"paso\": 3} o {\"puntos\": 10}.";
        QTest::newRow("points that are not a whole number")
            << head + "\"titulo\": \"P\", \"variar\": \"t1\", \"estudio\": {\"puntos\": 2.5}}"
            << "«estudio.puntos» debe ser un número entero de 2 a 500.";
        QTest::newRow("a step of 0")
            << head + "\"titulo\": \"P\", \"variar\": \"t1\", \"estudio\": {\"paso\": 0}}"
            << "«estudio.paso» debe ser un número mayor que 0.";
        QTest::newRow("leaving the ranges said as a text")
            << head + "\"titulo\": \"P\", \"salir_de_rangos\": \"sí\"}"
            << "«salir_de_rangos» debe ser true o false.";
    }
    void badFilesToldPlainly() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        run::Practice practice;
        // parsePractice() returns the fault as a sentence. The same `said` must come back from the
        // parser, in the window's message and from terval-estudio, so that the three cannot drift
        // apart.
        QCOMPARE(run::parsePractice(bytes, &practice), said);

        const QString file = practiceFile({}, bytes);
        QVERIFY(!w->openPractice(file));
        // The window names the file without its folder, whereas the command line gives the whole
        // path with the platform's separators.
        QCOMPARE(scripted->lastText(), QStringLiteral("No se puede abrir la práctica %1:\n%2")
                                           .arg(QFileInfo(file).fileName(), said));
        const Answer cli = estudio({"--practica", file});
        // Exit code 2 goes with a request that is refused before any study is run; the tests below
        // expect it for studies outside the ranges as well.
        QCOMPARE(cli.code, 2);
        QCOMPARE(cli.err, QStringLiteral("terval-estudio: la práctica %1 no se puede usar: %2\n")
                              .arg(QDir::toNativeSeparators(file), said));
    }

    // A range of one value is said as the value the practice fixes; a T1 typed in ºC is
    // answered in ºC, the range converted from the practice's kelvin.
    void outsideSaidAsTheGroupTypedIt_data() {
        QTest::addColumn<QString>("t1");
        // The entries count from 0, while the unit in PASS.txt counts from 1: entry 2, ºF, is sent
        // as 3.
        QTest::addColumn<int>("unit"); // ListT1's entry: K, ºC, ºF
        QTest::addColumn<QString>("pressure");
        QTest::addColumn<QString>("said");

        // T1 at 300 K lies inside 293.15 to 313.15, so the pressure of 12 against the range [10,
        // 10] is the one thing wrong.
        QTest::newRow("a fixed pressure")
            << "300" << 0 << "12"
            << "La práctica «Fija» fija la presión de entrada en 10 psig;\nesta simulación usa "
               "12 psig.";
        // Taking 273.15 from the ends 293.15 and 313.15 gives 20 and 40 ºC, so 45 is outside. The
        // pressure is the fixed 10 in this row and the two that follow.
        QTest::newRow("45 ºC typed, the range in K")
            << "45" << 1 << "10"
            << "La práctica «Fija» pide la temperatura de entrada del agua de enfriamiento (T1) "
               "entre 20 y 40 ºC;\nesta simulación usa 45 ºC.";
        // The same temperature again: 113 ºF is 45 ºC, and the ends of 20 and 40 ºC become 68 and
        // 104 ºF.
        QTest::newRow("113 ºF typed")
            << "113" << 2 << "10"
            << "La práctica «Fija» pide la temperatura de entrada del agua de enfriamiento (T1) "
               "entre 68 y 104 ºF;\nesta simulación usa 113 ºF.";
        QTest::newRow("in K as the practice")
            << "318.15" << 0 << "10"
            << "La práctica «Fija» pide la temperatura de entrada del agua de enfriamiento (T1) "
               "entre 293.15 y 313.15 K;\nesta simulación usa 318.15 K.";
    }
    void outsideSaidAsTheGroupTypedIt() {
        QFETCH(QString, t1);
        QFETCH(int, unit);
        QFETCH(QString, pressure);
        QFETCH(QString, said);
        QVERIFY(w->openPractice(practiceFile(R"("titulo": "Fija",
            "condiciones": {"t1": 300, "unidad": "K", "presion": 10},
            "rangos": {"presion": [10, 10], "t1": [293.15, 313.15]})")));
        // Typing comes after opening here, so the typed inputs replace the practice's conditions
        // while its ranges stay in force. The unit, T1 and the pressure of the row then go over
        // those.
        enterInputs();
        control<QComboBox>(*w, "ListT1")->setCurrentIndex(unit);
        control<QLineEdit>(*w, "TextT1")->setText(t1);
        control<QLineEdit>(*w, "TextPress")->setText(pressure);
        // Emptied just before the run, so that lastText() below can only be what the run said.
        scripted->messages.clear();
        runAndWait();
        QCOMPARE(scripted->lastText(), said);
        // The check against the ranges comes before PASS.txt is written, so a refused run must
        // leave no file.
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("PASS.txt"))));
    }

    // "Abrir práctica..." from the menu: the open dialog in the start directory, practices
    // first; the practice chosen is opened, and a cancelled dialog leaves the window as it was.
    void openedFromTheMenu() {
        QAction* open = control<QAction>(*w, "mnuAbrirPractica");
        // The answer is set before the action is triggered, because the dialog is asked for during
        // trigger(). The request itself is recorded and examined afterwards.
        scripted->cancel();
        open->trigger();
        QCOMPARE(scripted->fileRequests.size(), 1);
        const dialogs::FileRequest shown = scripted->lastFileRequest();
        QCOMPARE(shown.kind, dialogs::FileRequest::Kind::Open);
        QCOMPARE(shown.parent, w);
        QCOMPARE(shown.caption, QStringLiteral("Abrir práctica"));
        QCOMPARE(shown.directory, dir->path());
        QCOMPARE(shown.filter, QStringLiteral("Prácticas (*.json);;Todos los ficheros (*)"));
        // A cancelled dialog must not pass for a file with an empty name: there is no practice,
        // and the caption is the plain one.
        QVERIFY(!w->practice());
        QCOMPARE(w->windowTitle(), QStringLiteral("TERVAL SIMULATOR"));

        scripted->choose(practiceFile(R"("titulo": "Práctica 2", "condiciones": {"t1": 40})"));
        open->trigger();
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(w->windowTitle(), QStringLiteral("TERVAL SIMULATOR — Práctica 2"));
        QCOMPARE(control<QLineEdit>(*w, "TextT1")->text(), QStringLiteral("40"));
    }

    // The study window opens on the variable the practice asks to vary.
    void studyWindowVariesWhatThePracticeNames() {
        enterInputs();
        QVERIFY(w->openPractice(practiceFile(R"("titulo": "Presión", "variar": "presion")")));
        StudyWindow* s = StudyWindow::open(w);
        QVERIFY(s);
        QCOMPARE(control<QComboBox>(*s, "cmbVariable")->currentText(),
                 QStringLiteral("Presión de operación"));
        // The & marks the label's shortcut letter in Qt and is part of text(), so it has to be in
        // the expected string. The unit in the label changes with the variable.
        QCOMPARE(control<QLabel>(*s, "lblDesde")->text(), QStringLiteral("&Desde (psig):"));
        s->close();
    }

    void missingFileRefused() {
        // No test creates this name: practiceFile() numbers its files "practica-N.json".
        QVERIFY(!w->openPractice(files_.filePath(QStringLiteral("no-hay.json"))));
        QVERIFY(scripted->lastText().contains(QStringLiteral("no existe")));
    }

#ifdef Q_OS_UNIX
    // A practice that is a pipe nobody writes to, an endless device or a file beyond the size
    // limit is refused at once, naming the file and why, by the window and by terval-estudio
    // (read in a child first, so that a reader that waits fails here instead of hanging).
    void filesThatCannotBePracticesAreRefusedAtOnce_data() {
        strange::addKinds();
    }
    void filesThatCannotBePracticesAreRefusedAtOnce() {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QTemporaryDir files;
        const QString file =
            strange::make(strange::Kind(kind), files, QStringLiteral("practica.json"));
        QVERIFY(!file.isEmpty());
        const QString problem = QStringLiteral("el fichero %1.").arg(reason);
        // If no answer comes in time, `read` is empty and the test stops at the next check, before
        // the window opens the same file in this process, where a reader that waits could not be
        // interrupted.
        const std::optional<QString> read = strange::answerWithin(1000, [&file] {
            run::Practice practice;
            return run::readPractice(file, &practice);
        });
        QVERIFY2(read, "no answer within a second");
        QCOMPARE(*read, problem);

        QVERIFY(!w->openPractice(file));
        QCOMPARE(scripted->lastText(),
                 QStringLiteral("No se puede abrir la práctica practica.json:\n") + problem);

        // As quickly as a practice that does not exist, give or take a second.
        const QString estudio = QStringLiteral(TERVAL_APP_DIR "/terval-estudio");
        // Measures what starting the program and refusing a path costs on this machine. The 60
        // seconds are just an outer limit.
        const strange::Run missing = strange::runWithin(
            60000, estudio, {"--practica", files.filePath(QStringLiteral("no-hay.json"))});
        QCOMPARE(missing.exitCode, 2);
        // The allowance follows from that measurement: if the missing file took 300 ms, this one
        // has 1300 ms. A slow machine thus widens the limit by itself, but a program that waits on
        // the file still exceeds it.
        const strange::Run refused =
            strange::runWithin(int(missing.milliseconds) + 1000, estudio, {"--practica", file});
        QCOMPARE(refused.exitCode, 2);
        QCOMPARE(QString::fromUtf8(refused.err),
                 QStringLiteral("terval-estudio: la práctica %1 no se puede usar: %2\n")
                     .arg(QDir::toNativeSeparators(file), problem));
    }
#endif

    // A run outside a range is refused naming it, in the practice's unit whatever unit T1 is
    // typed in; nothing reaches PASS.txt. Inside, it runs.
    void runsOutsideTheRangesRefused() {
        // The range of T1, 77 to 86 ºF, is 25 to 30 ºC. The first refusal below concerns the
        // rotameter, since T1 still holds the practice's own 80 ºF, inside its range.
        QVERIFY(w->openPractice(practiceFile(R"("titulo": "Práctica 3",
            "condiciones": {"t1": 80, "unidad": "F", "rotametro": 8},
            "rangos": {"t1": [77, 86], "rotametro": [3, 10]})")));
        // The practice sets neither the pressure nor the level, and this test does not call
        // enterInputs(), so the two are typed here.
        for (const auto& [box, text] : {std::pair{"TextPress", "10"}, std::pair{"TextNivel", "73"}})
            control<QLineEdit>(*w, box)->setText(QString::fromLatin1(text));
        const QString pass = dir->file(QStringLiteral("PASS.txt"));

        // 12 GPM through the dialog.
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        // The scroll bar runs against the reading: its value is 33 minus the GPM, so 12 GPM is 21
        // and a higher value means a lower flow.
        control<QScrollBar>(*w, "VSRota")->setValue(33 - 12);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        runAndWait();
        QCOMPARE(scripted->lastText(),
                 QStringLiteral("La práctica «Práctica 3» pide la lectura del rotámetro entre 3 "
                                "y 10 GPM;\nesta simulación usa 12 GPM."));
        QVERIFY(!QFile::exists(pass));

        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        // Position 23 stands for 10 GPM, the upper end of the range. It has to be accepted, or the
        // next message would be about the rotameter and not about T1.
        control<QScrollBar>(*w, "VSRota")->setValue(33 - 10);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        // 31 ºC is 87.8 ºF; 30 ºC is 86 ºF, the end of the range, which belongs to it. The
        // group typed ºC and is answered in ºC.
        control<QComboBox>(*w, "ListT1")->setCurrentIndex(1);
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("31"));
        scripted->messages.clear();
        runAndWait();
        QVERIFY2(scripted->lastText().contains(QStringLiteral("entre 25 y 30 ºC;\nesta simulación "
                                                              "usa 31 ºC")),
                 qPrintable(scripted->lastText()));
        QVERIFY(!QFile::exists(pass));
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("30"));
        scripted->messages.clear();
        runAndWait();
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        // PASS.txt gets the 30 as typed, in ºC: the comparison with a range in ºF does not change
        // what is sent.
        QCOMPARE(passFields().mid(0, 1), QStringList{QStringLiteral("30")});
    }

    // The last checked run's inputs, units and method come back in a new window; values that
    // no run could have sent do not.
    void restartKeepsTheInputs() {
        QTemporaryDir home;
        const QString file = home.filePath(QStringLiteral("ajustes.ini"));
        {
            // The block ends before the file is opened again further down: the QSettings
            // destructor writes out pending changes, so the second object reads what the first one
            // stored.
            QSettings settings(file, QSettings::IniFormat);
            // The settings are attached before the run, because it is the checked run that stores
            // the inputs, not the typing.
            w->setSettings(&settings);
            enterInputs();
            control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("77"));
            control<QComboBox>(*w, "ListT1")->setCurrentIndex(2);
            control<QLineEdit>(*w, "TextTamb")->setText(QStringLiteral("20"));
            control<QLineEdit>(*w, "TextPamb")->setText(QStringLiteral("720"));
            control<QRadioButton>(*w, "OpEqBi")->setChecked(true);
            control<QComboBox>(*w, "listT6")->setCurrentIndex(0);
            runAndWait();
            // The window was given a pointer to a local object, so it is detached before that
            // object is destroyed.
            w->setSettings(nullptr);
        }
        const QStringList first = passFields();
        // The barometer is 720 corrected at 20 ºC; the closing 0 and 3 are the method chosen with
        // OpEqBi and ºF. The unit picked in listT6 belongs to the results and has no field here.
        QCOMPARE(first.join(QLatin1Char(' ')), QStringLiteral("77 20 715.84 10 73 12 0 3"));

        openWindow();
        standInEngine(writesSampleResults());
        QSettings settings(file, QSettings::IniFormat);
        // recallInputs() reads from the settings the window has been given, so the two calls must
        // stay in this order.
        w->setSettings(&settings);
        w->recallInputs();
        QCOMPARE(control<QLineEdit>(*w, "TextT1")->text(), QStringLiteral("77"));
        QCOMPARE(control<QComboBox>(*w, "ListT1")->currentIndex(), 2);
        QCOMPARE(control<QLabel>(*w, "Label9")->text(), QStringLiteral("12 GPM"));
        QCOMPARE(control<QLineEdit>(*w, "TextPambc")->text(), QStringLiteral("715.84"));
        QVERIFY(control<QRadioButton>(*w, "OpEqBi")->isChecked());
        QCOMPARE(control<QComboBox>(*w, "listT6")->currentIndex(), 0);
        // listT6 was changed and listT2 was not; checking both shows that the results' units are
        // remembered one by one and not as a single choice.
        QCOMPARE(control<QComboBox>(*w, "listT2")->currentIndex(), 1);
        runAndWait();
        // Nothing was typed in the second window, so equal fields mean that the recalled inputs
        // were enough for a complete run.
        QCOMPARE(passFields(), first);
        w->setSettings(nullptr);

        // Edited by hand into what no run sends: those values are left as the window starts.
        settings.setValue(QStringLiteral("entradas/rotametro"), QStringLiteral("muchos"));
        // One stored value is not a number and this one is a number no run accepts. Each is
        // dropped on its own: the T1 of 77 stored beside them still comes back below.
        settings.setValue(QStringLiteral("entradas/nivel"), 500);
        openWindow();
        w->setSettings(&settings);
        w->recallInputs();
        QCOMPARE(control<QLabel>(*w, "Label9")->text(), QStringLiteral("Caudal"));
        QCOMPARE(control<QLineEdit>(*w, "TextNivel")->text(), QString());
        QCOMPARE(control<QLineEdit>(*w, "TextT1")->text(), QStringLiteral("77"));
        w->setSettings(nullptr);
    }

    // Under a Spanish locale the remembered values come back with the window's decimal comma,
    // as they were typed, not with a point.
    void reopenedBoxesFollowTheLocale() {
        QTemporaryDir home;
        // The values are written straight into the settings as numbers, without a run, so the
        // decimal comma expected below can only come from the way the window shows them.
        QSettings settings(home.filePath(QStringLiteral("ajustes.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("entradas/t1"), 33.5);
        settings.setValue(QStringLiteral("entradas/unidad"), 2);
        settings.setValue(QStringLiteral("entradas/presion"), 10.5);
        settings.setValue(QStringLiteral("entradas/tamb"), 25.5);
        settings.setValue(QStringLiteral("entradas/barometro"), 699.5);
        // The default is changed before the window is built, because widgets take their locale
        // from it when they are created.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        openWindow();
        w->setSettings(&settings);
        w->recallInputs();
        w->setSettings(nullptr);
        // Put back before the comparisons: a QCOMPARE that fails returns from the test at once,
        // and the Spanish locale would then stay in force for the tests that follow.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(control<QLineEdit>(*w, "TextT1")->text(), QStringLiteral("33,5"));
        QCOMPARE(control<QLineEdit>(*w, "TextPress")->text(), QStringLiteral("10,5"));
        QCOMPARE(control<QLineEdit>(*w, "TextTamb")->text(), QStringLiteral("25,5"));
        QCOMPARE(control<QLineEdit>(*w, "TextPamb")->text(), QStringLiteral("699,5"));
    }

    // The practice open when the window closed comes back at the next start, over the inputs of
    // the last run, and holds its ranges, until "Archivo > Cerrar práctica". A file gone or
    // changed since is said plainly.
    void restartKeepsThePractice() {
        QTemporaryDir home;
        // One QSettings serves the successive windows of this test, as one settings file serves
        // successive starts of the program.
        QSettings settings(home.filePath(QStringLiteral("ajustes.ini")), QSettings::IniFormat);
        const QString path = practiceFile(R"("titulo": "Práctica 4",
            "condiciones": {"t1": 25}, "rangos": {"t1": [20, 40]})");
        w->setSettings(&settings);
        QVERIFY(w->openPractice(path));
        // Typed after the practice is opened, so the run stores T1 as 30 where the practice says
        // 25. The difference tells below which of the two came back.
        enterInputs();
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("30"));
        runAndWait();
        w->setSettings(nullptr);

        const auto restart = [&] {
            openWindow();
            standInEngine(writesSampleResults());
            w->setSettings(&settings);
            // The practice is recalled before the inputs: it fills in its conditions first, and
            // the last run's values then go over them. The other way round, T1 would come back as
            // 25 and not as 30.
            w->recallPractice();
            w->recallInputs();
        };
        restart();
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(w->windowTitle(), QStringLiteral("TERVAL SIMULATOR — Práctica 4"));
        // The last run's T1, not the practice's.
        QCOMPARE(control<QLineEdit>(*w, "TextT1")->text(), QStringLiteral("30"));
        // 45 is beyond the 40 of the stored practice, so the refusal shows that the ranges came
        // back and not the title alone.
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("45"));
        runAndWait();
        QVERIFY2(scripted->lastText().startsWith(QStringLiteral("La práctica «Práctica 4» pide")),
                 qPrintable(scripted->lastText()));

        // Changed since: opened as it is now, and said so.
        QFile(path).remove();
        // Same path but another title and a wider range, so the message can tell the remembered
        // practice, "Práctica 4", from the one now in the file, "Práctica 4b".
        QFile changed(path);
        QVERIFY(changed.open(QIODevice::WriteOnly));
        changed.write("{\"formato\": \"TERVAL SIMULATOR, práctica\", \"version\": 1, "
                      "\"titulo\": \"Práctica 4b\", \"rangos\": {\"t1\": [20, 50]}}");
        changed.close();
        w->setSettings(nullptr);
        restart();
        // The messages counted are those of the new window; the refusal given in the one before is
        // not among them.
        QCOMPARE(scripted->messages.size(), 1);
        QCOMPARE(scripted->lastText(),
                 QStringLiteral("La práctica «Práctica 4», abierta la última vez, ha cambiado "
                                "desde entonces (%1).\nSe usa tal como está ahora: «Práctica 4b».")
                     .arg(QDir::toNativeSeparators(path)));
        QCOMPARE(w->windowTitle(), QStringLiteral("TERVAL SIMULATOR — Práctica 4b"));
        w->setSettings(nullptr);

        // The next start opens it without a word.
        restart();
        // After the change has been told, the file as it now stands is the one remembered, so the
        // notice appears once and not at every start.
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(w->windowTitle(), QStringLiteral("TERVAL SIMULATOR — Práctica 4b"));

        // Closed from the menu: gone from the caption and from its ranges, and from the next
        // start.
        QMenu* file = control<QMenu>(*w, "mnuArchivo");
        // The menu sets the state of its entries when it is about to open. It is not shown in the
        // test, so the signal is emitted by hand, and again after closing the practice to bring
        // the state up to date.
        emit file->aboutToShow();
        QVERIFY(control<QAction>(*w, "mnuCerrarPractica")->isEnabled());
        control<QAction>(*w, "mnuCerrarPractica")->trigger();
        QCOMPARE(w->windowTitle(), QStringLiteral("TERVAL SIMULATOR"));
        QVERIFY(!w->practice());
        emit file->aboutToShow();
        QVERIFY(!control<QAction>(*w, "mnuCerrarPractica")->isEnabled());
        // 60 ºC is outside both ranges the practice has had, 20 to 40 and 20 to 50, so a run
        // without a message proves that neither is still applied.
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("60"));
        runAndWait();
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        w->setSettings(nullptr);
        restart();
        QVERIFY(!w->practice());
        QCOMPARE(w->windowTitle(), QStringLiteral("TERVAL SIMULATOR"));

        // Gone: said so, and the window opens without it.
        QVERIFY(w->openPractice(path));
        // No run was made since the practice was opened: opening it is enough to have it
        // remembered for the next start.
        w->setSettings(nullptr);
        QVERIFY(QFile::remove(path));
        restart();
        QCOMPARE(scripted->lastText(),
                 QStringLiteral("La práctica «Práctica 4b», abierta la última vez, ya no está en "
                                "%1.\nEl simulador se abre sin práctica; ábrala de nuevo con "
                                "«Archivo > Abrir práctica...».")
                     .arg(QDir::toNativeSeparators(path)));
        QVERIFY(!w->practice());
        QCOMPARE(w->windowTitle(), QStringLiteral("TERVAL SIMULATOR"));
        w->setSettings(nullptr);
    }

    // A study outside the practice's ranges is refused, naming the range and what the study
    // asked for, by the study window and by terval-estudio alike; inside them it runs.
    void studyOutsideTheRangesRefused() {
        const QString path = practiceFile(R"("titulo": "Práctica 4",
            "condiciones": {"t1": 25, "rotametro": 12},
            "rangos": {"t1": [20, 40], "presion": [10, 10]}, "variar": "t1")");
        QVERIFY(w->openPractice(path));
        enterInputs();
        StudyWindow* s = StudyWindow::open(w);
        QVERIFY(s);
        const QString wide =
            QStringLiteral("La práctica «Práctica 4» pide la temperatura de entrada del agua de "
                           "enfriamiento (T1) entre 20 y 40 ºC;\neste estudio va de 20 a 60 ºC.");
        // Fills both ends and returns what startStudy() says: false when the study is refused. The
        // messages are emptied first, so lastText() belongs to this attempt.
        const auto study = [&](const char* from, const char* to) {
            scripted->messages.clear();
            control<QLineEdit>(*s, "txtDesde")->setText(QString::fromLatin1(from));
            control<QLineEdit>(*s, "txtHasta")->setText(QString::fromLatin1(to));
            return s->startStudy();
        };
        QVERIFY(!study("20", "60"));
        QCOMPARE(scripted->lastText(), wide);
        // No points at all: the whole study is refused before its first run, not just the part
        // from 40 to 60 ºC.
        QVERIFY(s->study().points().isEmpty());
        // The base case is held too: here the pressure the practice fixes.
        control<QLineEdit>(*w, "TextPress")->setText(QStringLiteral("12"));
        // The span of T1 is good this time. The refusal comes from the pressure in the main
        // window's box, which is read again when the study starts, though the study window was
        // already open.
        QVERIFY(!study("20", "40"));
        QCOMPARE(scripted->lastText(),
                 QStringLiteral("La práctica «Práctica 4» fija la presión de entrada en 10 psig;\n"
                                "el caso base de este estudio usa 12 psig."));
        // Inside them the study goes on to its own checks (here, of a step of 0).
        control<QLineEdit>(*w, "TextPress")->setText(QStringLiteral("10"));
        control<QRadioButton>(*s, "optPaso")->setChecked(true);
        control<QLineEdit>(*s, "txtPaso")->setText(QStringLiteral("0"));
        // A step of 0 is a fault that the study finds after the ranges. Getting this sentence
        // shows that the ranges were passed, without having to run a study.
        QVERIFY(!study("20", "40"));
        QCOMPARE(scripted->lastText(),
                 QStringLiteral("El paso del estudio debe ser un número mayor que 0."));
        s->close();

        // --desde is not given, so the lower end is the practice's 20, and --hasta replaces its
        // 40. The study then spans 20 to 60 ºC as in the window, and the sentence is the same but
        // for its line break, which becomes a blank.
        const Answer cli = estudio({"--practica", path, "--hasta", "60", "--puntos", "5"});
        QCOMPARE(cli.code, 2);
        QCOMPARE(cli.err, QStringLiteral("terval-estudio: ") +
                              QString(wide).replace(QLatin1Char('\n'), QLatin1Char(' ')) + '\n');
        QVERIFY(cli.out.isEmpty());
        // In ºF the range is said in ºF.
        const Answer fahrenheit = estudio({"--practica", path, "--unidad", "F", "--t1", "77",
                                           "--desde", "68", "--hasta", "105", "--puntos", "3"});
        // The range of 20 to 40 ºC is 68 to 104 ºF. The study starts exactly on the lower end and
        // passes the upper one by a single degree.
        QCOMPARE(fahrenheit.code, 2);
        QVERIFY2(fahrenheit.err.contains(QStringLiteral("entre 68 y 104 ºF; este estudio va de "
                                                        "68 a 105 ºF.")),
                 qPrintable(fahrenheit.err));
    }

    // A practice that lets a group leave its ranges runs it, says so on the bottom line, and the
    // session marks the run; every run made under a practice names it in the session file.
    void sessionRecordsThePractice() {
        const QString path = practiceFile(R"("titulo": "Libre", "rangos": {"t1": [20, 40]},
            "salir_de_rangos": true)");
        QVERIFY(w->openPractice(path));
        SessionWindow* window = SessionWindow::attach(w);
        session::LabSession* s = window->session();
        // The session may already hold rows, so the two runs made here are found by counting from
        // this number.
        const int before = s->rows().size();
        enterInputs();
        runAndWait();
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("45"));
        runAndWait();
        // With "salir_de_rangos" true, the run at 45 ºC, outside 20 to 40, goes ahead without a
        // message box; the status line checked next is where the window says so.
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(control<QLabel>(*w, "sbrMensaje")->text(),
                 QStringLiteral("Listo!!!! (fuera de los rangos de la práctica)"));
        QCOMPARE(s->rows().size(), before + 2);
        const QJsonObject file =
            QJsonDocument::fromJson(session::toJson(s->rows(), s->entries(), s->group())).object();
        QFile practice(path);
        QVERIFY(practice.open(QIODevice::ReadOnly));
        // Computed here from the bytes on disk, so the session identifies the exact file used: a
        // practice edited later under the same title would have another checksum.
        const QString checksum = QString::fromLatin1(
            QCryptographicHash::hash(practice.readAll(), QCryptographicHash::Sha256).toHex());
        QCOMPARE(file.value(QStringLiteral("practica")).toObject(),
                 QJsonObject({{QStringLiteral("titulo"), QStringLiteral("Libre")},
                              {QStringLiteral("sha256"), checksum}}));
        const QJsonArray runs = file.value(QStringLiteral("ejecuciones")).toArray();
        // Row `before` is the run with T1 at 25 ºC, inside the range, and the row after it the one
        // at 45 ºC.
        QCOMPARE(runs.at(before).toObject().value(QStringLiteral("dentroDeRangos")),
                 QJsonValue(true));
        QCOMPARE(runs.at(before + 1).toObject().value(QStringLiteral("dentroDeRangos")),
                 QJsonValue(false));
        // Read back, and written again, the keys stay.
        QList<session::Row> rows;
        QJsonObject kept;
        // fromJson() returns an empty text when all is well. What it hands back in `kept` has to
        // be passed to toJson() again, or the practice would be lost from a session that is read
        // and then saved.
        QCOMPARE(session::fromJson(session::toJson(s->rows(), s->entries()), &rows, &kept),
                 QString());
        QCOMPARE(QJsonDocument::fromJson(session::toJson(rows, kept)).object().value("practica"),
                 file.value(QStringLiteral("practica")));
        QCOMPARE(rows.last().kept.value(QStringLiteral("dentroDeRangos")), QJsonValue(false));
    }

    // A practice that sets its study's step: `terval-estudio --practica F` alone makes the
    // answer key, and the study window offers the same step.
    void practiceAloneMakesTheAnswerKey() {
        // From 6 to 12 GPM in steps of 2 gives 6, 8, 10 and 12: four points, with both ends of the
        // range included.
        const QString path = practiceFile(R"("titulo": "Clave",
            "condiciones": {"t1": 50, "nivel": 60, "metodo": "bibliografica"},
            "rangos": {"rotametro": [6, 12]}, "variar": "rotametro", "estudio": {"paso": 2})");
        const Answer key = estudio({"--practica", path, "--csv", "punto"});
        QCOMPARE(key.code, 0);
        QStringList rows = key.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The first line is the heading. The columns kept from the others are the first eight, the
        // inputs in the order of PASS.txt; the results after them are not compared.
        rows.removeFirst();
        for (QString& row : rows)
            row = row.section(QLatin1Char(','), 0, 7);
        QCOMPARE(rows, QStringList({"50,25,695.39,10,60,6,0,2", "50,25,695.39,10,60,8,0,2",
                                    "50,25,695.39,10,60,10,0,2", "50,25,695.39,10,60,12,0,2"}));
        // Points in place of a step.
        const Answer points =
            estudio({"--practica", practiceFile(R"("titulo": "Clave", "rangos": {"nivel": [40, 80]},
                "variar": "nivel", "estudio": {"puntos": 3})"),
                     "--csv", "punto"});
        QCOMPARE(points.code, 0);
        // Three points and the heading make four lines, and the last one ends in CR LF too.
        QCOMPARE(points.out.count(QStringLiteral("\r\n")), 4);

        enterInputs();
        QVERIFY(w->openPractice(path));
        StudyWindow* s = StudyWindow::open(w);
        QVERIFY(s);
        // The step of 2 comes from the practice, and the choice between step and points follows
        // it; otherwise the box would be filled but not used.
        QCOMPARE(control<QLineEdit>(*s, "txtPaso")->text(), QStringLiteral("2"));
        QVERIFY(control<QRadioButton>(*s, "optPaso")->isChecked());
        s->close();
    }

    // terval-estudio takes its base case, its variable and its range from the practice; an
    // option given on the command line still wins.
    void studyFromAPractice() {
        const QString path = practiceFile(R"("titulo": "Estudio",
            "condiciones": {"t1": 50, "presion": 12, "nivel": 60, "rotametro": 9,
                            "metodo": "bibliografica"},
            "rangos": {"rotametro": [6, 9]}, "variar": "rotametro")");
        QProcess p;
        // Four points over 6 to 9 GPM fall on 6, 7, 8 and 9. --nivel 61 goes against the
        // practice's 60, and the 61 in the expected rows shows that the option wins.
        p.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                {"--practica", path, "--puntos", "4", "--nivel", "61", "--csv", "punto"});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList rows =
            QString::fromUtf8(p.readAllStandardOutput()).split(QStringLiteral("\r\n"));
        QStringList firstFields;
        for (int i = 1; i <= 4; ++i)
            firstFields << rows.value(i).section(QLatin1Char(','), 0, 7);
        QCOMPARE(firstFields,
                 QStringList({"50,25,695.39,12,61,6,0,2", "50,25,695.39,12,61,7,0,2",
                              "50,25,695.39,12,61,8,0,2", "50,25,695.39,12,61,9,0,2"}));

        // The same QProcess can be started again because the first program has finished. This
        // practice has no title, so it is refused before any point is run.
        p.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                {"--practica", practiceFile(R"("condiciones": {})"), "--puntos", "4"});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("título")));
    }

    // A practice can name the class's groups with their students; the group dialog offers them
    // after the groups that already have a session. A bad list is refused with what is wrong.
    void groupsOfThePractice_data() {
        QTest::addColumn<QByteArray>("groups");
        QTest::addColumn<QString>("said"); // empty: taken
        QTest::newRow("two groups, one without students")
            << QByteArray(R"([{"nombre": "Grupo A", "alumnos": ["Ana Pérez", "Luis Gil"]},
                             {"nombre": "G1"}])")
            << QString();
        QTest::newRow("not a list")
            << QByteArray(R"({"nombre": "Grupo A"})") << "«grupos» debe ser una lista de grupos";
        QTest::newRow("a group without its name")
            << QByteArray(R"([{"alumnos": ["Ana"]}])") << "«grupos» debe ser una lista de grupos";
        QTest::newRow("a student that is not a text")
            << QByteArray(R"([{"nombre": "Grupo A", "alumnos": ["Ana", 3]}])")
            << "los alumnos del grupo «Grupo A» de «grupos» deben ser textos";
        // Names are compared without regard to capitals or to how many blanks separate the words.
        // The message quotes the second name with its two blanks already reduced to one.
        QTest::newRow("the same group twice, as people read it")
            << QByteArray(R"([{"nombre": "Grupo A"}, {"nombre": "GRUPO  a"}])")
            << "«grupos» nombra dos veces el grupo «GRUPO a»";
        // One character over the limit of 60, so an error of one in the bound would show here.
        QTest::newRow("a name longer than a group's")
            << ("[{\"nombre\": \"" + QByteArray(61, 'g') + "\"}]")
            << "tiene 61 caracteres; se admiten hasta 60";
        QTest::newRow("a misspelt key")
            << QByteArray(R"([{"nombre": "Grupo A", "alumno": ["Ana"]}])") << "«alumno»";
    }
    void groupsOfThePractice() {
        QFETCH(QByteArray, groups);
        QFETCH(QString, said);
        const bool taken = said.isEmpty();
        // One comparison serves both kinds of row: the practice must open exactly when the row
        // expects no sentence.
        QCOMPARE(w->openPractice(practiceFile(R"("titulo": "P", "grupos": )" + groups)), taken);
        if (!taken) {
            QVERIFY2(scripted->lastText().contains(said), qPrintable(scripted->lastText()));
            return;
        }
        QList<session::Group> offered;
        // setGroupChooser() is static, so the replacement holds for every session window. It
        // returns the chooser in use until then, which is kept and put back once the question has
        // been asked.
        const auto seam = SessionWindow::setGroupChooser(
            [&](QWidget*, const QList<session::Group>& known, const session::Group&) {
                // The list is copied out for the checks below, and the empty answer stands for a
                // cancelled dialog; that is why chooseGroup() is expected to return false.
                offered = known;
                return std::optional<session::Group>();
            });
        SessionWindow sessions(w);
        sessions.restoreFrom(QString());
        QVERIFY(!sessions.chooseGroup());
        SessionWindow::setGroupChooser(seam);
        const session::Group a{QStringLiteral("Grupo A"),
                               {QStringLiteral("Ana Pérez"), QStringLiteral("Luis Gil")}};
        // Asks whether the groups are contained, not for an equal list, because groups that
        // already have a session may come before them. The group must match in name and students.
        QVERIFY(offered.contains(a));
        // The group given without "alumnos" is offered with an empty list of students.
        QVERIFY(offered.contains(session::Group{QStringLiteral("G1"), {}}));
    }
};

// Provides main() with a QApplication, which the windows of these tests need.
QTEST_MAIN(TestPractice)
#include "tst_practice.moc"
