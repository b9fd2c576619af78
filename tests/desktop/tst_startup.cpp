// Qt's own texts in Spanish, and the answers given before any window opens.
#include "common/dialogs.h"
#include "main/startup.h"
#include "run/wholefile.h"
#include "signalprogram.h"
#include "windowfixture.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <thread>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Whether the main thread of a process waits for the user: it has slept, its processor time
// unchanged, at the last few looks in a row. (Where there is no /proc, it is taken to.)
class UserWait {
public:
    explicit UserWait(qint64 pid) : pid_(pid) {}
    bool look() {
#ifdef Q_OS_LINUX
        QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid_));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        // After the name in parentheses: the state, then utime and stime as the 12th and 13th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const qint64 ticks = fields.value(11).toLongLong() + fields.value(12).toLongLong();
        quiet_ = fields.value(0) == "S" && ticks == lastTicks_ ? quiet_ + 1 : 0;
        lastTicks_ = ticks;
        return quiet_ >= 5;
#else
        return true;
#endif
    }

private:
    qint64 pid_;
    qint64 lastTicks_ = -1;
    int quiet_ = 0;
};

} // namespace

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
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Cancelar"));
        QCOMPARE(box.button(QMessageBox::Save)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Guardar"));
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Aceptar"));
    }

    void fileDialogIsSpanish() {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const auto lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        QCOMPARE(lookIn->text().remove(QLatin1Char('&')), QStringLiteral("Ver en:"));
    }

    // The status bar's date is Spanish (day first) whatever the locale of the machine.
    void statusBarDateIsSpanish() {
        StartDirectory start;
        Form1 window;
        const auto date = window.findChild<QLabel*>(QStringLiteral("sbrFecha"));
        QVERIFY(date);
        const QDate today = QDate::currentDate();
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
        QTest::newRow("empty after it") << QStringList{"terval-simulator", "--practica", ""}
                                        << QString() << "después de --practica";
        QTest::newRow("empty after =") << QStringList{"terval-simulator", "--practica="}
                                       << QString() << "después de --practica=";
    }
    void practiceFileOfTheCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(QString, problem);
        QString named = QStringLiteral("left from before");
        const QString said = startup::practiceArgument(arguments, &named);
        QCOMPARE(said.isEmpty(), problem.isEmpty());
        QVERIFY2(said.endsWith(problem), qPrintable(said));
        QCOMPARE(named, file);
    }

    // The end of the user's session or Ctrl+C ends the window's program whenever it comes: while
    // the AVISO of a practice that cannot be read waits for the user before the window shows,
    // or with the window open. The program closes as "Salir" does (the start directory's lock
    // goes) and ends with 130.
    void aSignalEndsTheProgram_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("signal");
#ifdef Q_OS_UNIX
        const QStringList unreadable = {QStringLiteral("--practica"),
                                        QStringLiteral("no-existe.json")};
        QTest::newRow("SIGTERM during the start's AVISO") << unreadable << int(SIGTERM);
        QTest::newRow("SIGHUP during the start's AVISO") << unreadable << int(SIGHUP);
        QTest::newRow("SIGINT during the start's AVISO") << unreadable << int(SIGINT);
        QTest::newRow("SIGTERM with the window open") << QStringList() << int(SIGTERM);
#endif
    }
    void aSignalEndsTheProgram() {
#ifndef Q_OS_UNIX
        QSKIP("signals are a POSIX matter");
#else
        QFETCH(QStringList, arguments);
        QFETCH(int, signal);
        const StartDirectory start;
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("c")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("d")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(start.path());
        program.start(QStringLiteral(TERVAL_APP_DIR "/terval-simulator"), arguments);
        QVERIFY(program.waitForStarted());
        const QString lock = start.file(QStringLiteral("terval-simulator.lock"));
        UserWait waiting(program.processId());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock) && waiting.look(), 30000);
        QVERIFY(signalProgram(program, signal));
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 130);
        QVERIFY(!QFile::exists(lock));
#endif
    }

    // A signal that comes while the code that opened a box, or a save that waits for a pipe
    // nobody reads, is under way: the box is answered as cancelled, the save gives up, no
    // other box shows, and once that code has returned the windows close and the loop ends.
    void aSignalInsideTheLoopEndsIt_data() {
        QTest::addColumn<bool>("saving");
        QTest::newRow("a question waits for the user") << false;
        QTest::newRow("a save waits for a pipe nobody reads") << true;
    }
    void aSignalInsideTheLoopEndsIt() {
#ifndef Q_OS_UNIX
        QSKIP("signals are a POSIX matter");
#else
        QFETCH(bool, saving);
        startup::closeWindowsOnSignals();
        QWidget window;
        window.show();
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("tuberia"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
#ifdef F_GETPIPE_SZ
        const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
#else
        const int capacity = 4096; // the least a pipe holds
#endif

        // The signal comes once the program waits: from another thread when the pipe is full,
        // from the box's own loop once it is open.
        std::thread signaller;
        QTimer opened;
        QObject::connect(&opened, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget()) {
                opened.stop();
                ::raise(SIGTERM);
            }
        });
        bool answer = true;
        bool returned = false;
        QString saved;
        QTimer::singleShot(0, &window, [&] {
            if (saving) {
                signaller = std::thread([reader, capacity] {
                    int held = 0;
                    while (::ioctl(reader, FIONREAD, &held) == 0 && held < capacity)
                        std::this_thread::yield();
                    ::kill(::getpid(), SIGTERM);
                });
                saved = run::saveFileWhole(pipe, QByteArray(1 << 20, 'x'));
            } else {
                opened.start(20);
                answer = dialogs::question(&window, QStringLiteral("Prueba"),
                                           QStringLiteral("¿Continuar?"));
            }
            dialogs::warning(&window, QStringLiteral("No se muestra"));
            returned = true;
        });
        QTimer failSafe;
        failSafe.setSingleShot(true);
        QObject::connect(&failSafe, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        failSafe.start(8000);
        const int status = startup::exec(*qApp);
        if (signaller.joinable())
            signaller.join();
        ::close(reader);
        startup::closeWindowsOnSignals(); // the signal taken back, for the tests after
        QCOMPARE(status, startup::endedBySignal);
        QVERIFY(returned);
        QVERIFY(!window.isVisible());
        if (saving)
            QVERIFY2(saved.contains(QStringLiteral("interrumpió")), qPrintable(saved));
        else
            QVERIFY(!answer);
#endif
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
