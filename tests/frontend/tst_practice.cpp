#include "StudyWindow.h"
#include "practice.h"
#include "strangefiles.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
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
        // Static, so the count goes on across rows and tests and no two practice files get the
        // same name.
        static int count = 0;
        const QString path = files_.filePath(QStringLiteral("practica-%1.json").arg(++count));
        QFile f(path);
        // A head that is not empty becomes the whole file and members is ignored; this serves the
        // files whose format or version is itself wrong.
        if (f.open(QIODevice::WriteOnly))
            f.write(head.isEmpty() ? "{\"formato\": \"TERVAL SIMULATOR, práctica\", "
                                     "\"version\": 1, " +
                                         members + "}"
                                   : head);
        return path;
    }
    // The eight values of the PASS.txt the last run wrote.
    QStringList passFields() const {
        // Splitting on runs of white space makes line ends and padding irrelevant. The order is
        // T1, ambient temperature, corrected barometer, pressure, level, rotameter, method (0 for
        // "bibliografica", 1 for "nueva") and the unit of T1 (1 K, 2 ºC, 3 ºF).
        return QString::fromLatin1(readAll(dir->file(QStringLiteral("PASS.txt"))))
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }

private slots:
    // Qt Test calls this before each data row too, so no row sees what another typed or opened. A
    // test that opens a second window and runs it must repeat both calls.
    void init() {
        openWindow();
        standInEngine(writesSampleResults());
    }
    void cleanup() { closeWindow(); }

    // Each practice fills what it names, over inputs already typed (10 psig, 73 cm, 25 ºC,
    // 12 GPM, 25 ºC and 700 mmHg ambient), and the run sends it: the barometer corrected by
    // the tables (at 20 ºC: 720 − 1.81 − 2.35 and 680 − 1.66 − 2.22; 700 at 25 ºC: 695.42 with
    // these tables).
    void conditionsIntoPassFile_data() {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("corrected"); // the grey box once the practice is open

        // Names each of the inputs, so none of the typed values may survive.
        QTest::newRow("every condition")
            << QByteArray(R"("titulo": "Todo", "condiciones": {"t1": 30, "unidad": "C",
                "presion": 15, "nivel": 80, "rotametro": 20, "tamb": 20, "barometro": 720,
                "metodo": "bibliografica"})")
            << "30 20 715.84 15 80 20 0 2"
            << "715.84";
        // Pressure, level and rotameter are not named and keep the typed 10, 73 and 12. T1 goes
        // out as written, 300.5 with unit code 1, not converted to ºC.
        QTest::newRow("kelvin, lowest barometer")
            << QByteArray(R"("titulo": "K", "condiciones": {"t1": 300.5, "unidad": "K",
                "tamb": 20, "barometro": 680, "metodo": "nueva"})")
            << "300.5 20 676.12 10 73 12 1 1"
            << "676.12";
        // With neither barometer nor ambient temperature named, the grey box still reads 0 after
        // opening; the run works out 695.42 from the typed values. The range and the variable to
        // vary leave no trace in PASS.txt.
        QTest::newRow("only the rotameter")
            << QByteArray(R"("titulo": "Caudal", "condiciones": {"rotametro": 7},
                "rangos": {"rotametro": [3, 30]}, "variar": "rotametro")")
            << "25 25 695.42 10 73 7 1 2"
            << "0";
        QTest::newRow("no conditions")
            << QByteArray(R"("titulo": "Libre")") << "25 25 695.42 10 73 12 1 2"
            << "0";
    }
    void conditionsIntoPassFile() {
        QFETCH(QByteArray, members);
        QFETCH(QString, pass);
        QFETCH(QString, corrected);
        enterInputs();
        QVERIFY(w->openPractice(practiceFile(members)));
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(control<QLineEdit>(*w, "TextPambc")->text(), corrected);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("TERVAL SIMULATOR — ")));
        // The prefix is 19 characters long: 16 for the name with its inner blank, then a blank,
        // the dash and a blank.
        QCOMPARE(w->windowTitle().mid(19), w->practice()->title);
        runAndWait();
        // Looked at before PASS.txt, so that a refused run fails with its own message instead of a
        // puzzling mismatch of fields.
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        QCOMPARE(passFields().join(QLatin1Char(' ')), pass);
    }

    // A file that is not a practice is refused with what is wrong, and nothing changes.
    void damagedFilesRefused_data() {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QByteArray>("whole"); // the whole file, when not a practice at all
        QTest::addColumn<QString>("said");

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
        enterInputs();
        QVERIFY(!w->openPractice(practiceFile(members, whole)));
        QCOMPARE(scripted->messages.size(), 1);
        QCOMPARE(scripted->messages[0].title, QStringLiteral("AVISO"));
        QVERIFY2(scripted->lastText().contains(said), qPrintable(scripted->lastText()));
        QVERIFY(scripted->lastText().contains(QStringLiteral("practica-")));
        QVERIFY(!w->practice());
        QCOMPARE(w->windowTitle(), QStringLiteral("TERVAL SIMULATOR"));
        QCOMPARE(control<QLabel>(*w, "Label9")->text(), QStringLiteral("12 GPM"));
        QCOMPARE(control<QLineEdit>(*w, "TextT1")->text(), QStringLiteral("25"));
    }

    // "Abrir práctica..." from the menu: the open dialog in the start directory, practices
    // first; the practice chosen is opened, and a cancelled dialog leaves the window as it was.
    void openedFromTheMenu() {
        QAction* open = control<QAction>(*w, "mnuAbrirPractica");
        // The answer must be set before trigger(), because the dialog is asked for while trigger()
        // runs.
        scripted->cancel();
        open->trigger();
        QCOMPARE(scripted->fileRequests.size(), 1);
        const dialogs::FileRequest shown = scripted->lastFileRequest();
        QCOMPARE(shown.kind, dialogs::FileRequest::Kind::Open);
        QCOMPARE(shown.parent, w);
        QCOMPARE(shown.caption, QStringLiteral("Abrir práctica"));
        QCOMPARE(shown.directory, dir->path());
        // Qt separates filters with ";;" and starts on the first, hence practices before other
        // files.
        QCOMPARE(shown.filter, QStringLiteral("Prácticas (*.json);;Todos los ficheros (*)"));
        QVERIFY(!w->practice());
        QCOMPARE(w->windowTitle(), QStringLiteral("TERVAL SIMULATOR"));

        // No inputs were typed in this test: a practice also opens over empty boxes.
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
        // Opened after the practice, since it takes the variable to vary from the one the window
        // holds at that moment.
        StudyWindow* s = StudyWindow::open(w);
        QVERIFY(s);
        QCOMPARE(control<QComboBox>(*s, "cmbVariable")->currentText(),
                 QStringLiteral("Presión de operación"));
        // The & marks the shortcut letter and is part of the label's text, so the comparison needs
        // it.
        QCOMPARE(control<QLabel>(*s, "lblDesde")->text(), QStringLiteral("&Desde (psig):"));
        // Closed here, before cleanup closes the window it was opened on.
        s->close();
    }

    void missingFileRefused() {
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
        const strange::Run missing = strange::runWithin(
            60000, estudio, {"--practica", files.filePath(QStringLiteral("no-hay.json"))});
        QCOMPARE(missing.exitCode, 2);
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
        // T1 starts at 80 ºF inside 77 to 86 ºF, which is 25 to 30 ºC, and the rotameter at 8
        // inside 3 to 10, so each refusal below comes from the one input changed for it.
        QVERIFY(w->openPractice(practiceFile(R"("titulo": "Práctica 3",
            "condiciones": {"t1": 80, "unidad": "F", "rotametro": 8},
            "rangos": {"t1": [77, 86], "rotametro": [3, 10]})")));
        // The practice names neither pressure nor level and enterInputs is not called here, so
        // these two must be typed.
        for (const auto& [box, text] : {std::pair{"TextPress", "10"}, std::pair{"TextNivel", "73"}})
            control<QLineEdit>(*w, box)->setText(QString::fromLatin1(text));
        // No run has been let through yet, so whether this file exists tells if a refused run got
        // as far as writing it.
        const QString pass = dir->file(QStringLiteral("PASS.txt"));

        // 12 GPM through the dialog.
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        // The scroll bar counts the other way: its value is 33 minus the flow, so 12 GPM is
        // position 21.
        control<QScrollBar>(*w, "VSRota")->setValue(33 - 12);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        runAndWait();
        QCOMPARE(scripted->lastText(),
                 QStringLiteral("La práctica «Práctica 3» pide la lectura del rotámetro entre 3 "
                                "y 10 GPM;\nesta simulación usa 12 GPM."));
        QVERIFY(!QFile::exists(pass));

        // Back to 10 GPM, the upper end of its range, to leave T1 as the only input that can be
        // refused.
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        control<QScrollBar>(*w, "VSRota")->setValue(33 - 10);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        // 31 ºC is 87.8 ºF; 30 ºC is 86 ºF, the end of the range, which belongs to it.
        control<QComboBox>(*w, "ListT1")->setCurrentIndex(1);
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("31"));
        // Cleared so that the text checked next can only come from the coming run, not from the
        // rotameter's refusal.
        scripted->messages.clear();
        runAndWait();
        QVERIFY2(scripted->lastText().contains(QStringLiteral("entre 77 y 86 ºF;\nesta simulación "
                                                              "usa 87.8 ºF")),
                 qPrintable(scripted->lastText()));
        QVERIFY(!QFile::exists(pass));
        control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("30"));
        scripted->messages.clear();
        runAndWait();
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
        // T1 is sent as typed, 30 in ºC, although the range was checked in ºF.
        QCOMPARE(passFields().mid(0, 1), QStringList{QStringLiteral("30")});
    }

    // The last checked run's inputs, units and method come back in a new window; values that
    // no run could have sent do not.
    void restartKeepsTheInputs() {
        QTemporaryDir home;
        const QString file = home.filePath(QStringLiteral("ajustes.ini"));
        {
            // The inner block ends this QSettings, whose destructor writes pending changes to the
            // file, before another one opens the same file for the second window.
            QSettings settings(file, QSettings::IniFormat);
            w->setSettings(&settings);
            enterInputs();
            control<QLineEdit>(*w, "TextT1")->setText(QStringLiteral("77"));
            control<QComboBox>(*w, "ListT1")->setCurrentIndex(2);
            control<QLineEdit>(*w, "TextTamb")->setText(QStringLiteral("20"));
            control<QLineEdit>(*w, "TextPamb")->setText(QStringLiteral("720"));
            control<QRadioButton>(*w, "OpEqBi")->setChecked(true);
            // listT6 is set and listT2 is left alone, so that the check on both after the restart
            // shows each list returning to its own unit.
            control<QComboBox>(*w, "listT6")->setCurrentIndex(0);
            // The run stores the inputs; typing alone does not.
            runAndWait();
            // Detached while settings is still alive; it is destroyed at the closing brace and the
            // window must not use it after that.
            w->setSettings(nullptr);
        }
        const QStringList first = passFields();
        // 77 goes out with unit code 3, one more than the list's index 2. The barometer is 720 −
        // 1.81 − 2.35 = 715.84, and the 0 is the method of OpEqBi.
        QCOMPARE(first.join(QLatin1Char(' ')), QStringLiteral("77 20 715.84 10 73 12 0 3"));

        openWindow();
        standInEngine(writesSampleResults());
        QSettings settings(file, QSettings::IniFormat);
        w->setSettings(&settings);
        // Reads from the settings handed over just before, so the two calls cannot change places.
        w->recallInputs();
        QCOMPARE(control<QLineEdit>(*w, "TextT1")->text(), QStringLiteral("77"));
        QCOMPARE(control<QComboBox>(*w, "ListT1")->currentIndex(), 2);
        QCOMPARE(control<QLabel>(*w, "Label9")->text(), QStringLiteral("12 GPM"));
        // The corrected barometer is back before any run, worked out from the recalled 720 mmHg
        // and 20 ºC.
        QCOMPARE(control<QLineEdit>(*w, "TextPambc")->text(), QStringLiteral("715.84"));
        QVERIFY(control<QRadioButton>(*w, "OpEqBi")->isChecked());
        QCOMPARE(control<QComboBox>(*w, "listT6")->currentIndex(), 0);
        QCOMPARE(control<QComboBox>(*w, "listT2")->currentIndex(), 1);
        runAndWait();
        // The full round trip: a run on recalled inputs must send the same eight fields as the run
        // that stored them.
        QCOMPARE(passFields(), first);
        w->setSettings(nullptr);

        // Edited by hand into what no run sends: those values are left as the window starts.
        settings.setValue(QStringLiteral("entradas/rotametro"), QStringLiteral("muchos"));
        settings.setValue(QStringLiteral("entradas/nivel"), 500);
        openWindow();
        w->setSettings(&settings);
        w->recallInputs();
        // Values are judged one by one: the two bad ones leave their boxes as at the start, while
        // T1 still returns as 77.
        QCOMPARE(control<QLabel>(*w, "Label9")->text(), QStringLiteral("Caudal"));
        QCOMPARE(control<QLineEdit>(*w, "TextNivel")->text(), QString());
        QCOMPARE(control<QLineEdit>(*w, "TextT1")->text(), QStringLiteral("77"));
        w->setSettings(nullptr);
    }

    // Under a Spanish locale the remembered values come back with the window's decimal comma,
    // as they were typed, not with a point.
    void reopenedBoxesFollowTheLocale() {
        QTemporaryDir home;
        QSettings settings(home.filePath(QStringLiteral("ajustes.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("entradas/t1"), 33.5);
        settings.setValue(QStringLiteral("entradas/unidad"), 2);
        settings.setValue(QStringLiteral("entradas/presion"), 10.5);
        settings.setValue(QStringLiteral("entradas/tamb"), 25.5);
        settings.setValue(QStringLiteral("entradas/barometro"), 699.5);
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        openWindow();
        w->setSettings(&settings);
        w->recallInputs();
        w->setSettings(nullptr);
        QLocale::setDefault(QLocale::c());
        QCOMPARE(control<QLineEdit>(*w, "TextT1")->text(), QStringLiteral("33,5"));
        QCOMPARE(control<QLineEdit>(*w, "TextPress")->text(), QStringLiteral("10,5"));
        QCOMPARE(control<QLineEdit>(*w, "TextTamb")->text(), QStringLiteral("25,5"));
        QCOMPARE(control<QLineEdit>(*w, "TextPamb")->text(), QStringLiteral("699,5"));
    }

    // terval-estudio takes its base case, its variable and its range from the practice; an
    // option given on the command line still wins.
    void studyFromAPractice() {
        const QString path = practiceFile(R"("titulo": "Estudio",
            "condiciones": {"t1": 50, "presion": 12, "nivel": 60, "rotametro": 9,
                            "metodo": "bibliografica"},
            "rangos": {"rotametro": [6, 9]}, "variar": "rotametro")");
        QProcess p;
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

        p.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                {"--practica", practiceFile(R"("condiciones": {})"), "--puntos", "4"});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("título")));
    }
};

QTEST_MAIN(TestPractice)
#include "tst_practice.moc"
