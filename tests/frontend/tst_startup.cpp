// Qt's own texts in Spanish, and the answers given before any window opens.
#include "startup.h"
#include "windowfixture.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

// The translations go in once, before the first test, because Qt's dialogs take their texts from
// the translators installed on the application. If that fails, Qt Test runs none of the tests
// below.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The test runs under whatever locale the machine has; the texts must be Spanish all
        // the same.
        QVERIFY2(startup::installSpanishTranslations(qApp),
                 "qtbase_es.qm is not in Qt's translations directory");
    }

    void standardButtonsAreSpanish() {
        QMessageBox box(QMessageBox::Question, QStringLiteral("AVISO"), QStringLiteral("¿?"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Save);
        // The & that marks a button's keyboard shortcut is taken out, so the test fixes the word
        // and not the key.
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Cancelar"));
        QCOMPARE(box.button(QMessageBox::Save)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Guardar"));
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Aceptar"));
    }

    void fileDialogIsSpanish() {
        QFileDialog dialog;
        // A dialog of the platform has none of Qt's own widgets, and there would be no lookInLabel
        // to find.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const auto lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        QCOMPARE(lookIn->text().remove(QLatin1Char('&')), QStringLiteral("Ver en:"));
    }

    // The status bar's date is Spanish (day first) whatever the locale of the machine.
    void statusBarDateIsSpanish() {
        // Declared before the window, so it is also destroyed after it.
        StartDirectory start;
        Form1 window;
        const auto date = window.findChild<QLabel*>(QStringLiteral("sbrFecha"));
        QVERIFY(date);
        const QDate today = QDate::currentDate();
        // Day and month go without leading zeros and the year with two digits: 5 March 2007 reads
        // 5/3/07.
        QCOMPARE(date->text(), QStringLiteral("%1/%2/%3")
                                   .arg(today.day())
                                   .arg(today.month())
                                   .arg(today.year() % 100, 2, 10, QLatin1Char('0')));
    }

    // --practica FILE or --practica=FILE, made absolute; the option without a file is refused.
    void practiceFileOfTheCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("problem");
        // A relative name is expected under the current directory, while one that is already
        // absolute stays as it is.
        const QString here = QDir::currentPath();
        QTest::newRow("none") << QStringList{"terval-simulator"} << QString() << QString();
        QTest::newRow("separate") << QStringList{"terval-simulator", "--practica", "p1.json"}
                                  << here + "/p1.json" << QString();
        QTest::newRow("joined") << QStringList{"terval-simulator", "--practica=/a/p2.json"}
                                << "/a/p2.json" << QString();
        QTest::newRow("the last one counts")
            << QStringList{"terval-simulator", "--practica", "p1.json", "--practica=p2.json"}
            << here + "/p2.json" << QString();
        QTest::newRow("no file after it") << QStringList{"terval-simulator", "--practica"}
                                          << QString() << "después de --practica";
        // An empty argument is refused in the same words as a missing one; the joined form below
        // ends its message with the = as well.
        QTest::newRow("empty after it") << QStringList{"terval-simulator", "--practica", ""}
                                        << QString() << "después de --practica";
        QTest::newRow("empty after =") << QStringList{"terval-simulator", "--practica="}
                                       << QString() << "después de --practica=";
    }
    void practiceFileOfTheCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(QString, problem);
        // Not empty to begin with, so the rows that expect no file prove that practiceArgument()
        // clears the name, also when it refuses.
        QString named = QStringLiteral("left from before");
        const QString said = startup::practiceArgument(arguments, &named);
        // Every text ends with an empty one, so for a row without a problem the next check would
        // let any message pass; this one catches it.
        QCOMPARE(said.isEmpty(), problem.isEmpty());
        QVERIFY2(said.endsWith(problem), qPrintable(said));
        QCOMPARE(named, file);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
