/*
 * Drives the main window with simulated keys, clicks and input-method events, and reads back its
 * labels, boxes, bars, dialogs and the PASS.txt it writes. Each test function, and each data row,
 * gets a new window from init and loses it in cleanup, so no reading or text carries over.
 * Controls are looked up by name, and beeps and messages are read from the fixture's scripted
 * object. A function whose name ends in _data supplies the rows of the function named without that
 * ending. A rotameter reading has to be taken through its dialog before a run can pass the input
 * checks.
 */
#include "main/form1.h"
#include "main/twips.h"
#include "run/checks.h"
#include "run/numbers.h"
#include "windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>
#include <QtTest>
#include <functional>

// The main window's load, inputs, barometer correction, input checks and unit lists.
class TestForm1 : public WindowTest {
    Q_OBJECT

    QLineEdit* box(const char* name) { return control<QLineEdit>(*w, name); }
    QLabel* label(const char* name) { return control<QLabel>(*w, name); }
    QComboBox* list(const char* name) { return control<QComboBox>(*w, name); }
    QScrollBar* levelBar() { return control<QScrollBar>(*w, "VSNivel"); }
    QWidget* tubes() { return control<QWidget>(*w, "Tubos"); }
    // Sets the text without key events, so the keystroke filter does not judge it and a lone space
    // can be put in a box. What reacts to the text itself, such as the level bar, still follows.
    void setText(const char* name, const QString& text) { box(name)->setText(text); }
    // Opens the rotameter dialog and accepts it untouched. With no reading taken before, the
    // dialog opens at 3, the bottom of its scale, so the run gets 3 GPM.
    void takeRotameterReading() {
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
    }

private slots:
    // Qt Test calls this before each test function and each data row, and cleanup after it, also
    // when the test failed. inputChecks, which expects one message and a press count of 1 on every
    // row, depends on that.
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void windowLoad() {
        QVERIFY(w->loadError().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("TERVAL SIMULATOR"));
        QCOMPARE(w->startDirectory(), dir->path());
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        for (const char* name :
             {"lblT2", "lblT3", "lblT4", "lblT5", "lblT6", "lblFlujoEvap", "lblFlujoCond"})
            QVERIFY2(label(name)->text().isEmpty(), name);
        for (const char* name :
             {"listT2", "listGradosT3", "ListT4", "listT5", "listT6", "ListT1"}) {
            QCOMPARE(list(name)->count(), 3);
            QCOMPARE(list(name)->itemText(1), QStringLiteral("ºC"));
            QCOMPARE(list(name)->currentText(), QStringLiteral("ºC"));
        }
        QVERIFY(control<QRadioButton>(*w, "OpCOCO")->isChecked());
        QCOMPARE(box("TextTamb")->text(), QStringLiteral("25"));
        QCOMPARE(box("TextPamb")->text(), QStringLiteral("700"));
        QCOMPARE(box("TextPambc")->text(), QStringLiteral("0"));
        QVERIFY(!box("TextPambc")->isEnabled());
        // The pressure box opens with one space and the level box with nothing; both count as
        // missing data, as the "start values" row of inputChecks shows.
        QCOMPARE(box("TextPress")->text(), QStringLiteral(" "));
        QCOMPARE(box("TextNivel")->text(), QString());
        QCOMPARE(label("Label9")->text(), QStringLiteral("Caudal"));
        // 147 is the bottom end of the bar, which stands for 1 cm, yet the level box is empty and
        // the tubes have no height: the bar's position alone is not a level entered.
        QCOMPARE(levelBar()->value(), 147);
        QCOMPARE(tubes()->height(), 0);
        QVERIFY(control<QLabel>(*w, "sbrMensaje")->text().isEmpty());
        QCOMPARE(w->pressCount(), 0);

        // Every control sits inside the client area.
        QWidget* client = w->centralWidget();
        // geometry() is relative to the parent, so only direct children can be compared with the
        // client rectangle; deeper ones are measured from another origin.
        for (QWidget* c : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(client->rect().contains(c->geometry()), qPrintable(c->objectName()));

        // Menus and their state at load.
        const QList<std::tuple<const char*, const char*, bool>> entries = {
            {"mnuAbrirPractica", "Abrir &práctica...", true},
            {"mnuGC", "Guardar como...", true},
            {"mnuImprimir", "&Imprimir", true},
            {"mnuSalir", "&Salir", true},
            {"mnuCortar", "Cortar", true},
            {"mnuCopiar", "&Copiar", false},
            {"mnuPegar", "Pegar", true},
            {"mnuAcercaDe", "Acerca de...", true},
            {"mnuEstudio", "&Estudio paramétrico...", true},
            {"mnuSesion", "&Sesión de laboratorio...", true},
            {"mnuComparar", "&Comparar sesiones...", true},
            {"mnuManual", "&Manual del simulador", true}};
        // The "&" of a mnemonic is part of the text compared. The captions hold accented letters
        // as UTF-8 bytes, hence fromUtf8.
        for (const auto& [name, caption, enabled] : entries) {
            QAction* a = control<QAction>(*w, name);
            QCOMPARE(a->text(), QString::fromUtf8(caption));
            QCOMPARE(a->isEnabled(), enabled);
        }
        QCOMPARE(control<QMenu>(*w, "mnuEdicion")->title(), QStringLiteral("&Edición"));
        for (const auto& [name, keys] :
             QList<std::pair<const char*, const char*>>{{"mnuAbrirPractica", "Ctrl+O"},
                                                        {"mnuPegar", "Ctrl+V"},
                                                        {"mnuEstudio", "Ctrl+E"},
                                                        {"mnuSesion", "Ctrl+L"},
                                                        {"mnuManual", "F1"}})
            QCOMPARE(control<QAction>(*w, name)->shortcut(), QKeySequence(QString::fromUtf8(keys)));

        // The tools menu stands between Edit and Help; the manual opens the Help menu.
        QStringList titles;
        for (QAction* m : w->menuBar()->actions())
            titles << m->text();
        QCOMPARE(titles, QStringList({QStringLiteral("&Archivo"), QStringLiteral("&Edición"),
                                      QStringLiteral("&Herramientas"), QStringLiteral("Ay&uda")}));
        // The whole list of actions is compared, here and for the Help menu, so a new entry, a
        // separator or a change of order fails until it is written down here too.
        QCOMPARE(
            control<QMenu>(*w, "mnuHerramientas")->actions(),
            QList<QAction*>({control<QAction>(*w, "mnuEstudio"), control<QAction>(*w, "mnuSesion"),
                             control<QAction>(*w, "mnuComparar")}));
        QCOMPARE(
            control<QMenu>(*w, "mnuAyuda")->actions(),
            QList<QAction*>({control<QAction>(*w, "mnuManual"), control<QAction>(*w, "mnuTraza"),
                             control<QAction>(*w, "mnuAcercaDe")}));
    }

    // The form's captions of the units and the methods are the names the run gives them: every
    // entry of every unit list holds the unit it names, and each unit has its entry.
    void captionsAreTheRunsNames() {
        for (const char* name :
             {"listT2", "listGradosT3", "ListT4", "listT5", "listT6", "ListT1"}) {
            QList<run::TemperatureUnit> listed;
            for (int i = 0; i < list(name)->count(); ++i) {
                list(name)->setCurrentIndex(i);
                const std::optional<run::TemperatureUnit> unit =
                    run::unitOfCode(list(name)->currentData().toInt());
                // The unit is empty for a code the run does not know, so it is checked before it
                // is dereferenced.
                QVERIFY2(unit, name);
                QCOMPARE(run::unitName(*unit), list(name)->currentText());
                listed << *unit;
            }
            // The units were gathered in list order, so this also pins the order and refuses a
            // missing or repeated unit. inputChecks relies on that order when it selects 0, 1 and
            // 2 for K, ºC and ºF.
            QCOMPARE(listed, QList<run::TemperatureUnit>(std::begin(run::kTemperatureUnits),
                                                         std::end(run::kTemperatureUnits)));
        }
        QCOMPARE(control<QRadioButton>(*w, "OpCOCO")->text(),
                 run::methodName(run::Method::NewCorrelation));
        QCOMPARE(control<QRadioButton>(*w, "OpEqBi")->text(),
                 run::methodName(run::Method::Literature));
    }
    void salirClosesTheWindow() {
        control<QAction>(*w, "mnuSalir")->trigger();
        QVERIFY(!w->isVisible());
    }

    void missingTablesAreReported() {
        // Has to exist before the form is constructed, because loadError is asked right after
        // construction, without the window being shown.
        StartDirectory empty(QStringList{});
        Form1 other;
        QVERIFY(other.loadError().contains(QStringLiteral("temperatura.txt")));
    }

    // Each refused character gives one beep and leaves the text alone, hence 4 beeps for the four.
    // The filter judges characters and not the number they form: "1+,-.09" can be typed although
    // it is no number, and it is the checks of the buttons that refuse such a text.
    void keystrokeFilter() {
        for (const char* name : {"TextT1", "TextNivel", "TextPamb", "TextPress", "TextTamb"}) {
            QLineEdit* b = box(name);
            b->clear();
            b->setFocus();
            QTest::keyClicks(b, QStringLiteral("1+,-.09"));
            QCOMPARE(scripted->beeps, 0);
            const QString before = b->text();
            for (const QString& refused : {QStringLiteral("a"), QStringLiteral(" "),
                                           QStringLiteral("/"), QStringLiteral("E")}) {
                QTest::keyClicks(b, refused);
            }
            QCOMPARE(b->text(), before);
            QCOMPARE(scripted->beeps, 4);
            QTest::keyClick(b, Qt::Key_Backspace);
            QCOMPARE(b->text(), before.chopped(1));
            // The next box expects 0 beeps after its accepted characters, so the count starts
            // again.
            scripted->beeps = 0;
        }
        // Only the digits and signs came through; the level box followed its own rules.
        QCOMPARE(box("TextT1")->text(), QStringLiteral("1+,-.0"));

        // Characters composed by an input method (dead keys, compose, IMEs) are typed too.
        QLineEdit* t1 = box("TextT1");
        t1->setText(QStringLiteral("2"));
        t1->setFocus();
        // With the cursor at the end a committed text is appended: "2" and then "5." give "25.".
        t1->end(false);
        // A committed string is taken or refused as a whole: "5a" adds nothing, not even its 5.
        // Each refused commit gives one beep, so two in all.
        for (const QString& composed : {QStringLiteral("á"), QStringLiteral("5a")}) {
            QInputMethodEvent event;
            event.setCommitString(composed);
            QApplication::sendEvent(t1, &event);
        }
        QCOMPARE(t1->text(), QStringLiteral("2"));
        QCOMPARE(scripted->beeps, 2);
        QInputMethodEvent digits;
        digits.setCommitString(QStringLiteral("5."));
        QApplication::sendEvent(t1, &digits);
        QCOMPARE(t1->text(), QStringLiteral("25."));
        QCOMPARE(scripted->beeps, 2);
    }

    void menuShortcutsReachTheMenuFromABox() {
        int pasted = 0;
        // Counting the action's signal shows that the key reached the menu, whatever the clipboard
        // holds.
        connect(control<QAction>(*w, "mnuPegar"), &QAction::triggered, this, [&] { ++pasted; });
        QLineEdit* b = box("TextPress");
        b->setFocus();
        QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(pasted, 1);
        QCOMPARE(scripted->beeps, 0);
        // "&Copiar" is disabled at load: Ctrl+C is then a typed control character.
        QTest::keyClick(b, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(scripted->beeps, 1);
        QCOMPARE(b->text(), QStringLiteral(" "));
    }

    void enterPressesCalculate() {
        box("TextT1")->setFocus();
        QTest::keyClick(box("TextT1"), Qt::Key_Return);
        // No beep and the space still in place show that Return was not taken for a typed
        // character; the press count shows that it did the work of the button.
        QCOMPARE(scripted->beeps, 0);
        QCOMPARE(box("TextT1")->text(), QStringLiteral(" "));
        QCOMPARE(w->pressCount(), 1);
        QCOMPARE(scripted->lastText(),
                 QStringLiteral("Faltan datos para la simulación: «Presión de entrada», «Nivel de "
                                "los Tubos» y la lectura del rotámetro."));
        // Also from a control that is not a text box.
        list("listT5")->setFocus();
        QTest::keyClick(list("listT5"), Qt::Key_Enter);
        QCOMPARE(w->pressCount(), 2);
    }

    // The bar runs from 1 at full tubes to 147 at 1 cm, so its value is 148 minus the whole part
    // of the level: 2 gives 146, 20 gives 128 and 45 gives 103. Levels of 200 and 2005 are held at
    // bar value 1, and 0.5 at 147, while the box keeps the text as typed. The keys are sent one at
    // a time because the bar has to follow each of them.
    void levelFollowsTheTypedText() {
        QLineEdit* level = box("TextNivel");
        level->setFocus();
        QTest::keyClick(level, '2');
        QCOMPARE(levelBar()->value(), 146);
        QTest::keyClick(level, '0');
        QCOMPARE(levelBar()->value(), 128);
        QCOMPARE(level->text(), QStringLiteral("20"));
        // Above the tubes' length the bar and the tubes show full tubes, but the text stays as
        // typed, so that the run refuses it instead of taking 147 cm.
        QTest::keyClick(level, '0');
        QCOMPARE(level->text(), QStringLiteral("200"));
        QCOMPARE(levelBar()->value(), 1);
        // Full tubes: 2820 twips high, top at 5295 - 2835 twips.
        QCOMPARE(tubes()->geometry(), QRect(192, 197, 121, 226));
        QTest::keyClick(level, '5');
        QCOMPARE(level->text(), QStringLiteral("2005"));
        QCOMPARE(levelBar()->value(), 1);

        // A fraction keeps its text while the bar stands at its whole part.
        level->setText(QStringLiteral("50"));
        QTest::keyClicks(level, QStringLiteral(".7"));
        QCOMPARE(level->text(), QStringLiteral("50.7"));
        QCOMPARE(levelBar()->value(), 98);

        // Deleting the text leaves the box empty and the bar and the tubes where they were;
        // what is typed next is what the box holds.
        const QRect tubesAt50 = tubes()->geometry();
        // The box is emptied while the bar keeps 98, the place of 50 cm, so from here on the bar
        // no longer says what the box holds.
        level->selectAll();
        QTest::keyClick(level, Qt::Key_Backspace);
        QCOMPARE(level->text(), QString());
        QCOMPARE(levelBar()->value(), 98);
        QCOMPARE(tubes()->geometry(), tubesAt50);
        QTest::keyClicks(level, QStringLiteral("45"));
        QCOMPARE(level->text(), QStringLiteral("45"));
        QCOMPARE(levelBar()->value(), 103);

        // Below 1 cm the bar stays at its bottom end.
        level->setText(QStringLiteral("0.5"));
        QCOMPARE(levelBar()->value(), 147);
        level->setText(QStringLiteral("-"));
        QCOMPARE(levelBar()->value(), 147);
    }

    // A run with the level box emptied is missing a datum, and sends nothing.
    void emptiedLevelIsMissing() {
        setText("TextPress", QStringLiteral("10"));
        setText("TextT1", QStringLiteral("25"));
        setText("TextNivel", QStringLiteral("73"));
        takeRotameterReading();
        QLineEdit* level = box("TextNivel");
        level->setFocus();
        level->selectAll();
        QTest::keyClick(level, Qt::Key_Backspace);
        // The bar still stands at 148 - 73 = 75 here, so a run that took its level from the bar
        // would go through with 73 cm.
        QCOMPARE(level->text(), QString());
        QTest::mouseClick(control<QPushButton>(*w, "ComaCalcular"), Qt::LeftButton);
        QCOMPARE(scripted->lastText(),
                 QStringLiteral("Faltan datos para la simulación: «Nivel de los Tubos»."));
        // PASS.txt is what an accepted run leaves behind, as correction() reads it, so its absence
        // shows that the checks stopped this one in time.
        QVERIFY(!QFile::exists(dir->file(QStringLiteral("PASS.txt"))));
    }

    // The opposite direction of levelFollowsTheTypedText: moving the bar writes 148 minus its
    // value into the box. A page step is 5, so the bar goes from 1 to 6 and the text from 147 to
    // 142.
    void levelBarSetsTextAndTubes() {
        levelBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(box("TextNivel")->text(), QStringLiteral("147"));
        // With 12.5 twips to a pixel, the height 2820 / 12.5 = 225.6 becomes 226 and the top 2460
        // / 12.5 = 196.8 becomes 197.
        QCOMPARE(tubes()->geometry(), QRect(192, 197, 121, 226));
        levelBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(box("TextNivel")->text(), QStringLiteral("142"));
        levelBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(box("TextNivel")->text(), QStringLiteral("1"));
        // One of the 147 cm is 2820 / 147 = 19.2 twips high, or 1.5 pixels, which round to 2. The
        // top at 5295 - 2835 / 147 = 5275.7 twips falls on pixel 422.
        QCOMPARE(tubes()->height(), 2);
        QCOMPARE(tubes()->y(), 422);
    }

    void rotameterDialog() {
        QLabel* reading = label("Label9");
        auto* open = control<QPushButton>(*w, "CommandRot");
        QTest::mouseClick(open, Qt::LeftButton);
        QDialog* dialog = control<QDialog>(*w, "Dialog");
        QVERIFY(dialog->isVisible());
        // The main window has to keep working behind the dialog; the click on ComaCalcular further
        // down relies on it.
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Lectura del rotámetro"));
        // A second click shows the same dialog.
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(w->findChildren<QDialog*>(QStringLiteral("Dialog")).size(), 1);

        auto* bar = control<QScrollBar>(*w, "VSRota");
        auto* text = control<QLineEdit>(*w, "TextRota");
        QWidget* floatImage = control<QWidget>(*w, "indicador");
        QCOMPARE(text->text(), QStringLiteral("3"));
        // The float's top is at 3160 - reading * 2385 / 27 twips: 3160 - 265 = 2895 for a reading
        // of 3, and 3160 - 2650 = 510 for 30. Divided by 12.5 these are 231.6 and 40.8 pixels,
        // hence 232 here and 41 below.
        QCOMPARE(floatImage->y(), 232); // 2895 twips
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(text->text(), QStringLiteral("30"));
        QCOMPARE(floatImage->y(), 41); // 510 twips

        // While the dialog is open the main window still runs its checks.
        QTest::mouseClick(control<QPushButton>(*w, "ComaCalcular"), Qt::LeftButton);
        QVERIFY(scripted->lastText().startsWith(QStringLiteral("Faltan datos para la simulación")));

        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        QCOMPARE(reading->text(), QStringLiteral("30 GPM"));
        // The dialog object goes away only once events are processed. QTRY_VERIFY processes them
        // until the name is free, so the next lookup of "Dialog" cannot meet the old one.
        QTRY_VERIFY(!w->findChild<QDialog*>(QStringLiteral("Dialog")));

        // A new opening starts at the reading in force, float included; cancelling, or
        // closing the frame, keeps the reading.
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(control<QLineEdit>(*w, "TextRota")->text(), QStringLiteral("30"));
        QCOMPARE(control<QWidget>(*w, "indicador")->y(), 41);
        // One step adds 1 to the bar and takes 1 from the reading, since the two run in opposite
        // directions: bar value = 33 - reading, from 3 at the top to 30 at the bottom.
        control<QScrollBar>(*w, "VSRota")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(control<QLineEdit>(*w, "TextRota")->text(), QStringLiteral("29"));
        QTest::mouseClick(control<QPushButton>(*w, "CancelButton"), Qt::LeftButton);
        QCOMPARE(reading->text(), QStringLiteral("30 GPM"));
        QTRY_VERIFY(!w->findChild<QDialog*>(QStringLiteral("Dialog")));
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(control<QLineEdit>(*w, "TextRota")->text(), QStringLiteral("30"));
        control<QDialog>(*w, "Dialog")->close();
        QCOMPARE(reading->text(), QStringLiteral("30 GPM"));
    }

    // The reading can be typed, by the window's number rule and within the scale; the bar and
    // the float follow a reading of the scale, and "Aceptar" refuses any other text.
    void rotameterReadingTyped() {
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        auto* text = control<QLineEdit>(*w, "TextRota");
        auto* bar = control<QScrollBar>(*w, "VSRota");
        QVERIFY(text->isEnabled());
        text->setFocus();
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("2x5"));
        QCOMPARE(scripted->beeps, 1); // the letter
        QCOMPARE(text->text(), QStringLiteral("25"));
        QCOMPARE(bar->value(), 33 - 25);
        QCOMPARE(control<QWidget>(*w, "indicador")->y(), twipsToPixels(3160 - 25 * 2385 / 27.0));

        // 31 lies above the scale's 30, and 2,5 below its 3. "1-2" gets through the keystroke
        // filter, as each of its characters is allowed, and is refused only as a whole. After each
        // refusal the dialog stays open, and Label9 keeps the caption it has before a first
        // reading.
        const struct {
            const char* typed;
            QString message;
        } refused[] = {{"31", run::rotameterProblem(31)},
                       {"2,5", run::rotameterProblem(2.5)},
                       {"", run::numberProblem(QStringLiteral("Lectura del rotámetro"), "")},
                       {"1-2", run::numberProblem(QStringLiteral("Lectura del rotámetro"), "1-2")}};
        for (const auto& row : refused) {
            text->selectAll();
            QTest::keyClick(text, Qt::Key_Backspace);
            QTest::keyClicks(text, QString::fromUtf8(row.typed));
            QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
            QCOMPARE(scripted->lastText(), row.message);
            QVERIFY(control<QDialog>(*w, "Dialog")->isVisible());
            QCOMPARE(label("Label9")->text(), QStringLiteral("Caudal"));
        }
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("12,5"));
        QTest::keyClick(text, Qt::Key_Return); // "Aceptar" is the dialog's default button
        // The reading is written in the default locale, so the comma typed comes back as that
        // locale's separator.
        QCOMPARE(label("Label9")->text(), QStringLiteral("%1 GPM").arg(QLocale().toString(12.5)));
        QTRY_VERIFY(!w->findChild<QDialog*>(QStringLiteral("Dialog")));
    }

    // Arrow keys move the reading by the bar's small change, Page Up and Page Down by its large
    // change, and the wheel by one small change per notch, on the box and on the bar alike.
    void rotameterKeysAndWheel() {
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        auto* text = control<QLineEdit>(*w, "TextRota");
        auto* bar = control<QScrollBar>(*w, "VSRota");
        QCOMPARE(bar->singleStep(), 1);
        QCOMPARE(bar->pageStep(), 2);
        // Sends one wheel event straight to the target. Qt counts 120 units of angle for a notch,
        // and a positive delta raises the reading.
        const auto wheel = [](QWidget* target, int delta) {
            QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(target, &event);
        };
        // The steps form a chain: each starts from the reading the one before it left, so a row
        // cannot be moved or added alone. Page Up takes 4 to 6, and Down at 3 stays at 3. Three
        // notches in one event take 5 to 8. The first delta of 60 leaves 7 and the second gives 8,
        // so the remainder has to be kept between events.
        const struct {
            QWidget* target;
            std::function<void()> act;
            const char* reading;
        } steps[] = {
            {text, [&] { QTest::keyClick(text, Qt::Key_Up); }, "4"},
            {text, [&] { QTest::keyClick(text, Qt::Key_PageUp); }, "6"},
            {text, [&] { QTest::keyClick(text, Qt::Key_Down); }, "5"},
            {text, [&] { QTest::keyClick(text, Qt::Key_PageDown); }, "3"},
            {text, [&] { QTest::keyClick(text, Qt::Key_Down); }, "3"}, // the bottom of the scale
            {text, [&] { wheel(text, 120); }, "4"},
            {bar, [&] { wheel(bar, 120); }, "5"},
            {bar, [&] { wheel(bar, 3 * 120); }, "8"},
            {bar, [&] { wheel(bar, -120); }, "7"},
            {bar, [&] { wheel(bar, 60); }, "7"}, // half a notch waits for the other half
            {bar, [&] { wheel(bar, 60); }, "8"},
            {bar, [&] { QTest::keyClick(bar, Qt::Key_PageUp); }, "10"},
            {bar, [&] { QTest::keyClick(bar, Qt::Key_Up); }, "11"},
        };
        for (const auto& step : steps) {
            step.act();
            QCOMPARE(text->text(), QString::fromUtf8(step.reading));
            QCOMPARE(bar->value(), 33 - text->text().toInt());
        }
        // From 11, twelve steps of 2 would reach 35; the reading has to stop at 30.
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(text, Qt::Key_PageUp);
        QCOMPARE(text->text(), QStringLiteral("30"));
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        QCOMPARE(label("Label9")->text(), QStringLiteral("30 GPM"));
    }

    // Opening to look and pressing "Aceptar" keeps the reading: 12 stays 12, whatever it is.
    // The flow a reading stands for is said to be the cooling water's, beside the rotameter
    // and right of it, away from the condensate vessel on its left.
    void flowOfTheReadingBesideTheRotameter() {
        QLabel* flow = label("lblCaudal");
        QCOMPARE(flow->text(), QString());
        // 25 ºC and 12 GPM are the inputs for which TestFlow expects 52,2 L/min. The default
        // locale here writes a point, and only the start of the text is compared.
        setText("TextT1", QStringLiteral("25"));
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        control<QScrollBar>(*w, "VSRota")->setValue(33 - 12);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        QVERIFY2(
            flow->text().startsWith(QStringLiteral("Caudal del agua de enfriamiento:\n52.2 L/min")),
            qPrintable(flow->text()));
        const QRect rotameter = control<QPushButton>(*w, "CommandRot")->geometry();
        // right() is the last pixel column inside the button, so a greater left() means that the
        // two do not overlap.
        QVERIFY(flow->geometry().left() > rotameter.right());
        QVERIFY(flow->geometry().top() > rotameter.top());
    }

    void rotameterReopensAtTheReadingInForce() {
        auto* open = control<QPushButton>(*w, "CommandRot");
        // Each reading is set and accepted, then the dialog is opened again and accepted
        // untouched, which must not change it. 3 and 30 are the ends of the scale, and 12 is
        // reached both from a window without a reading and from 30.
        for (const int reading : {12, 3, 30, 12}) {
            QTest::mouseClick(open, Qt::LeftButton);
            control<QScrollBar>(*w, "VSRota")->setValue(33 - reading);
            QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
            QTRY_VERIFY(!w->findChild<QDialog*>(QStringLiteral("Dialog")));
            QTest::mouseClick(open, Qt::LeftButton);
            QCOMPARE(control<QLineEdit>(*w, "TextRota")->text(), QString::number(reading));
            QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
            QCOMPARE(label("Label9")->text(), QStringLiteral("%1 GPM").arg(reading));
            QTRY_VERIFY(!w->findChild<QDialog*>(QStringLiteral("Dialog")));
        }
    }

    // The corrected reading is shown to a hundredth of a mmHg, the digits the reading supports,
    // and that is the value PASS.txt receives.
    void correction_data() {
        QTest::addColumn<QString>("tamb");
        QTest::addColumn<QString>("pamb");
        // Each row writes the value as its arithmetic: the reading, minus the correction for
        // latitude, minus the one for temperature.
        QTest::addColumn<double>("corrected"); // before rounding
        QTest::addColumn<QString>("shown");
        // Fixture tables: readings 680..740 by 20, temperatures 20..34; latitude readings
        // 680, 700, 720, 750 with 1.66, 1.73, 1.81, 1.89.
        QTest::newRow("table corner") << "20"
                                      << "680" << 680 - 1.66 - 2.22 << "676.12";
        QTest::newRow("tabulated values") << "25"
                                          << "720" << 720 - 1.81 - 2.93 << "715.26";
        // 690 lies halfway between 680 and 700, so the latitude correction is 1.73 - 0.035 =
        // 1.695. 690 - 1.695 - 2.53 is 685.775, a tie that has to go up.
        QTest::newRow("interpolated in both, 685.775 rounded half up")
            << "22.5"
            << "690" << 690 - (1.73 - 0.5 * 0.07) - 2.53 << "685.78";
        // 739.9 lies 10.1 below 750 in a latitude step of 30, which gives 1.89 - 0.0269 = 1.8631.
        // In the temperature table it lies 0.1 below 740 in a step of 20, which gives 4.10 -
        // 0.00055 = 4.09945.
        QTest::newRow("just below 740 at 34, 733.93748")
            << "34"
            << "739.9" << 739.9 - (1.89 - 10.1 / 30 * 0.08) - (4.10 - 0.005 * 0.11) << "733.94";
        // Interpolating between 720 and 750 would give 1.81 + 20 / 30 * 0.08 = 1.8633 and show
        // 735.12. The constant 1.87 gives 735.11, so this row tells the two apart.
        QTest::newRow("740 uses the constant") << "25"
                                               << "740" << 740 - 1.87 - 3.02 << "735.11";
        QTest::newRow("decimal commas") << "22,5"
                                        << "690,0" << 690 - (1.73 - 0.5 * 0.07) - 2.53 << "685.78";
    }
    void correction() {
        QFETCH(QString, tamb);
        QFETCH(QString, pamb);
        QFETCH(double, corrected);
        QFETCH(QString, shown);
        setText("TextTamb", tamb);
        setText("TextPamb", pamb);
        QTest::mouseClick(control<QPushButton>(*w, "Commpress"), Qt::LeftButton);
        QVERIFY(scripted->messages.isEmpty());
        QCOMPARE(box("TextPambc")->text(), shown);
        // Rounding to hundredths moves a value by 0.005 at most. The tie at 685.775 uses up all of
        // that, and the 1e-9 leaves room for the error of binary fractions.
        QVERIFY(qAbs(*run::parseNumber(shown) - corrected) <= 0.005 + 1e-9);
        // The run sends what the box shows.
        setText("TextPress", QStringLiteral("10"));
        setText("TextNivel", QStringLiteral("73"));
        setText("TextT1", QStringLiteral("25"));
        takeRotameterReading();
        QTest::mouseClick(control<QPushButton>(*w, "ComaCalcular"), Qt::LeftButton);
        // The run goes on after the click has returned, so the file is read only once the run is
        // over.
        QTRY_VERIFY(!w->isRunning());
        QFile pass(QDir(w->startDirectory()).filePath(QStringLiteral("PASS.txt")));
        QVERIFY(pass.open(QIODevice::ReadOnly));
        // simplified() turns line breaks and runs of blanks into single spaces, so section 2 is
        // the third field of the file, wherever its lines break.
        QCOMPARE(QString::fromLatin1(pass.readAll()).simplified().section(QLatin1Char(' '), 2, 2),
                 shown);
    }

    // A refused correction names the box out of its table and the table's range, and leaves
    // no earlier corrected value in the grey box.
    void correctionOutOfRange_data() {
        QTest::addColumn<QString>("tamb");
        QTest::addColumn<QString>("pamb");
        QTest::addColumn<QStringList>("said");
        const QString t = QStringLiteral("la temperatura ambiente (%1 ºC) está fuera de su tabla, "
                                         "que va de 20 a 34 ºC");
        const QString p = QStringLiteral("la presión ambiente (%1 mmHg) está fuera de su tabla, "
                                         "que va de 680 a 740 mmHg");
        QTest::newRow("740 at 35") << "35"
                                   << "740" << QStringList{t.arg("35")};
        QTest::newRow("650") << "25"
                             << "650" << QStringList{p.arg("650")};
        QTest::newRow("just below 680") << "25"
                                        << "679.99" << QStringList{p.arg("679.99")};
        // Typed with a comma but named with a point: the message writes the number in the default
        // locale instead of repeating the text.
        QTest::newRow("just above 740") << "25"
                                        << "740,01" << QStringList{p.arg("740.01")};
        QTest::newRow("just below 20") << "19.99"
                                       << "700" << QStringList{t.arg("19.99")};
        // With both boxes out of range there is still one message, which names the temperature
        // first.
        QTest::newRow("both") << "40"
                              << "800" << QStringList{t.arg("40"), p.arg("800")};
    }
    void correctionOutOfRange() {
        QFETCH(QString, tamb);
        QFETCH(QString, pamb);
        QFETCH(QStringList, said);
        // A correction that works comes first, 700 - 1.73 - 2.85 = 695.42, so that the box holds a
        // value the refusal has to remove. It must also be silent, since one message is expected
        // at the end.
        setText("TextTamb", QStringLiteral("25"));
        setText("TextPamb", QStringLiteral("700"));
        QTest::mouseClick(control<QPushButton>(*w, "Commpress"), Qt::LeftButton);
        QCOMPARE(box("TextPambc")->text(), QStringLiteral("695.42"));
        setText("TextTamb", tamb);
        setText("TextPamb", pamb);
        QTest::mouseClick(control<QPushButton>(*w, "Commpress"), Qt::LeftButton);
        QCOMPARE(scripted->messages.size(), 1);
        QCOMPARE(scripted->messages[0].title, QStringLiteral("AVISO"));
        QCOMPARE(scripted->messages[0].icon, QMessageBox::Information);
        QCOMPARE(scripted->lastText(), QStringLiteral("No se puede corregir la presión del "
                                                      "barómetro: %1.")
                                           .arg(said.join(QStringLiteral(", y "))));
        QCOMPARE(box("TextPambc")->text(), QString());
    }

    // An ambient box that is not one number: its own message, before the range, and
    // TextPambc as it was.
    void correctionOfTextsThatAreNotNumbers_data() {
        QTest::addColumn<QString>("tamb");
        QTest::addColumn<QString>("pamb");
        QTest::addColumn<QString>("message");
        const QString t = QStringLiteral("Temperatura ambiente (ºC)");
        const QString p = QStringLiteral("Presión ambiente (mmHg)");
        QTest::newRow("empty temperature") << ""
                                           << "700" << run::numberProblem(t, "");
        QTest::newRow("trailing sign") << "25-"
                                       << "700" << run::numberProblem(t, "25-");
        QTest::newRow("two separators") << "25"
                                        << "7,00.5" << run::numberProblem(p, "7,00.5");
        // Neither text is a number, and the single message expected is the temperature's, so the
        // check stops at the first box it refuses.
        QTest::newRow("both, the temperature first") << "+-3"
                                                     << "." << run::numberProblem(t, "+-3");
    }
    void correctionOfTextsThatAreNotNumbers() {
        QFETCH(QString, tamb);
        QFETCH(QString, pamb);
        QFETCH(QString, message);
        setText("TextTamb", tamb);
        setText("TextPamb", pamb);
        QTest::mouseClick(control<QPushButton>(*w, "Commpress"), Qt::LeftButton);
        QCOMPARE(scripted->messages.size(), 1);
        QCOMPARE(scripted->lastText(), message);
        // The window opens with "0" in this box, and it is expected to be empty after the refusal.
        QCOMPARE(box("TextPambc")->text(), QString());
    }

    void correctionUsesTheLocaleSeparator() {
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        QTest::mouseClick(control<QPushButton>(*w, "Commpress"), Qt::LeftButton);
        // The locale is set back before the comparison because a failing QCOMPARE returns from the
        // function at once; the Spanish separator would then stay in force for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
        // 700 - 1.73 - 2.85
        QCOMPARE(box("TextPambc")->text(), QStringLiteral("695,42"));
    }

    // The checks of "CALCULAR!!!!" and their order. An accepted set of inputs goes on to the
    // engine, which is missing here: its message shows that the checks let the run through.
    void inputChecks_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("t1");
        // The index selected in ListT1: 0 is K, 1 is ºC, 2 is ºF, and -1 leaves the list with
        // nothing chosen.
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("reading");
        QTest::addColumn<QString>("message");
        // Each missing datum named.
        const QString missing = QStringLiteral("Faltan datos para la simulación: ");
        const QString all = missing + QStringLiteral("«Presión de entrada», «Nivel de los Tubos» y "
                                                     "la lectura del rotámetro.");
        const QString range = QStringLiteral("La temperatura de entrada de lintara\n"
                                             " debe estar entre 20ºC y 97.84ºC");
        const QString unit = QStringLiteral("Indique la unidad de la temperatura\n"
                                            "de entrada de lintara");
        // The test compares only the start of a message, so the rows that pass do not depend on
        // what follows these words.
        const QString passed = QStringLiteral("No se pudo iniciar");
        QTest::newRow("start values") << " "
                                      << ""
                                      << " " << 1 << false << all;
        QTest::newRow("no unit comes first") << " "
                                             << ""
                                             << "5" << -1 << false << unit;
        // 5 ºC is out of range too, but with no reading taken the missing datum is what gets
        // named.
        QTest::newRow("missing data before range")
            << "10"
            << "73"
            << "5" << 1 << false << missing + "la lectura del rotámetro.";
        // A level of 0 counts as not given, just like an empty box; so does a pressure of 0, and a
        // lone "-" in the level box.
        QTest::newRow("no level") << "10"
                                  << "0"
                                  << "25" << 1 << true << missing + "«Nivel de los Tubos».";
        QTest::newRow("no pressure") << "0"
                                     << "73"
                                     << "25" << 1 << true << missing + "«Presión de entrada».";
        QTest::newRow("no pressure, no level")
            << ""
            << "-"
            << "25" << 1 << true << missing + "«Presión de entrada» y «Nivel de los Tubos».";
        QTest::newRow("19.99 C") << "10"
                                 << "73"
                                 << "19.99" << 1 << true << range;
        QTest::newRow("97.85 C") << "10"
                                 << "73"
                                 << "97.85" << 1 << true << range;
        // The ends belong to the range: 20 and 97.84 pass, while 19.99 and 97.85 do not.
        QTest::newRow("20 C") << "10"
                              << "73"
                              << "20" << 1 << true << passed;
        QTest::newRow("97.84 C") << "10"
                                 << "73"
                                 << "97.84" << 1 << true << passed;
        // 293.15 - 273.15 = 20 ºC, the lower end. The row of 68 ºF is the same temperature, (68 -
        // 32) / 1.8 = 20.
        QTest::newRow("293.15 K") << "10"
                                  << "73"
                                  << "293.15" << 0 << true << passed;
        // In decimals 370.99 - 273.15 is 97.84, yet this value is expected to be refused, unlike
        // 97.84 typed in ºC. The message gives its limits in the unit chosen, so this row needs a
        // text of its own.
        QTest::newRow("370.99 K lies above 97.84 C")
            << "10"
            << "73"
            << "370.99" << 0 << true
            << QStringLiteral("La temperatura de entrada de lintara\n"
                              " debe estar entre 293.15 K y 370.99 K");
        QTest::newRow("68 F") << "10"
                              << "73"
                              << "68" << 2 << true << passed;
        // After those, each box must hold one number, and then the ranges apply.
        const auto notANumber = [](const char* caption, const char* text) {
            return run::numberProblem(QString::fromUtf8(caption), QString::fromUtf8(text));
        };
        QTest::newRow("T1 not one number")
            << "10"
            << "73"
            << "25-" << 1 << true << notANumber("Temp. de entrada de lintara", "25-");
        // An empty T1 is reported neither as missing nor as a wrong number; it goes on to the
        // range and fails there.
        QTest::newRow("T1 empty: the range") << "10"
                                             << "73"
                                             << "" << 1 << true << range;
        QTest::newRow("pressure not one number")
            << "1.2.3"
            << "73"
            << "25" << 1 << true << notANumber("Presión de entrada", "1.2.3");
        // (A level whose whole part is 1 leaves the bar where it stands, and the text as set.)
        QTest::newRow("level not one number")
            << "10"
            << "1,5,0"
            << "25" << 1 << true << notANumber("Nivel de los Tubos", "1,5,0");
        QTest::newRow("pressure below 0") << "-5"
                                          << "73"
                                          << "25" << 1 << true << run::pressureProblem(-5);
        QTest::newRow("pressure above the tables")
            << "212"
            << "73"
            << "25" << 1 << true << run::pressureProblem(212);
        // The highest whole pressure that passes, as the row before shows 212 refused.
        QTest::newRow("211 psig") << "211"
                                  << "73"
                                  << "25" << 1 << true << passed;
        QTest::newRow("level longer than the tubes") << "10"
                                                     << "148"
                                                     << "25" << 1 << true << run::levelProblem(148);
        // Less than the 1 cm at which the bar ends, but more than 0, so it counts as given and is
        // accepted.
        QTest::newRow("level of a fraction of a cm") << "10"
                                                     << "0,5"
                                                     << "25" << 1 << true << passed;
        QTest::newRow("decimal comma: 97,85 C") << "10"
                                                << "73"
                                                << "97,85" << 1 << true << range;
        QTest::newRow("decimal comma: 97,84 C") << "10"
                                                << "73"
                                                << "97,84" << 1 << true << passed;
    }
    void inputChecks() {
        QFETCH(QString, press);
        QFETCH(QString, level);
        QFETCH(QString, t1);
        QFETCH(int, unit);
        QFETCH(bool, reading);
        QFETCH(QString, message);
        setText("TextPress", press);
        setText("TextNivel", level);
        setText("TextT1", t1);
        list("ListT1")->setCurrentIndex(unit);
        if (reading)
            takeRotameterReading();
        QTest::mouseClick(control<QPushButton>(*w, "ComaCalcular"), Qt::LeftButton);
        // An accepted set of inputs starts a run that may end after the click has returned, and
        // the engine's message comes with it. For a refused set the condition holds at once.
        QTRY_VERIFY(!w->isRunning());
        QCOMPARE(scripted->messages.size(), 1);
        QCOMPARE(scripted->messages[0].title, QStringLiteral("AVISO"));
        QCOMPARE(scripted->messages[0].icon, QMessageBox::Information);
        QVERIFY2(scripted->lastText().startsWith(message), qPrintable(scripted->lastText()));
        // The press counts whether or not the inputs are accepted. Both buttons have to be usable
        // again afterwards, or a run that could not start would leave the window locked.
        QCOMPARE(w->pressCount(), 1);
        QVERIFY(control<QPushButton>(*w, "ComaCalcular")->isEnabled());
        QVERIFY(control<QPushButton>(*w, "Commpress")->isEnabled());
    }

    // Before any run there is no temperature to show in any unit.
    void unitListsBeforeARun() {
        // Each list starts at index 1, so the order 0, 2, 1 makes every selection a real change; a
        // combo box does not signal a choice of the entry already current.
        for (const char* name : {"listT2", "listT6"})
            for (const int unit : {0, 2, 1}) {
                list(name)->setCurrentIndex(unit);
                for (const char* box : {"lblT2", "lblT6"})
                    QVERIFY2(label(box)->text().isEmpty(), box);
            }
    }

    // Ctrl+A selects the whole text of a box, without a beep.
    void selectAllInABox() {
        for (const char* name : {"TextT1", "TextNivel", "TextPamb", "TextPress", "TextTamb"}) {
            QLineEdit* b = box(name);
            b->setText(QStringLiteral("12,5"));
            b->setFocus();
            // Drops a selection that may already be there, so that the one found below can only
            // come from the key.
            b->deselect();
            QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(b->selectedText(), b->text());
        }
        // Ctrl+C beeps while its menu entry is disabled, being taken for a typed character; Ctrl+A
        // is a command of the box and must not be.
        QCOMPARE(scripted->beeps, 0);
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
