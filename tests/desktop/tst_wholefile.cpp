/*
 * Drives run::saveFileWhole through simulated faults, awkward names, special targets and a real
 * full disk. The tests judge a save by what it leaves: the returned sentence, empty on success,
 * the bytes then found at the path, and the directory listing, which would betray a forgotten
 * temporary file. Simulated faults come from a FaultyDisk object created just before the save it
 * is meant to spoil, so any earlier file has to be written before that object exists. Data-driven
 * tests take their cases from the function of the same name ending in _data.
 */
#include "faultydisk.h"
#include "run/wholefile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

// A file that cannot be opened gives a marker text instead of empty bytes, so a comparison tells a
// missing file from an empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Hidden and System make dot files, pipes and device nodes show up too; without them a leftover
// could go unnoticed. The names come sorted, which lets callers compare against a fixed list.
QStringList entries(const QTemporaryDir& dir) {
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// The one writer of whole files (saved tables, plots, reports, the session, PASS.txt): the new
// file whole and synced, or the earlier one byte for byte and a sentence that names it.
class TestWholeFile : public QObject {
    Q_OBJECT
private slots:
    void failedSaveKeepsTheEarlierFile_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<qint64>("room");
        QTest::addColumn<bool>("earlier");
        // Four faults, each with and without an earlier file, make eight rows.
        for (const bool earlier : {true, false}) {
            const char* e = earlier ? "over a file" : "new file";
            // The LL matters: QTest checks each streamed value against its column's type, and a
            // plain 0 is an int, not a qint64. The fault travels as an int for the same reason and
            // is cast back in the test.
            QTest::addRow("full at once, %s", e) << int(FaultyDisk::FullAtWrite) << 0LL << earlier;
            QTest::addRow("full midway, %s", e) << int(FaultyDisk::FullAtWrite) << 5LL << earlier;
            QTest::addRow("full at sync, %s", e) << int(FaultyDisk::FullAtSync) << 0LL << earlier;
            QTest::addRow("error at close, %s", e)
                << int(FaultyDisk::FailsAtClose) << 0LL << earlier;
        }
    }
    void failedSaveKeepsTheEarlierFile() {
        QFETCH(int, fault);
        QFETCH(qint64, room);
        QFETCH(bool, earlier);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sesion.json"));
        if (earlier)
            QCOMPARE(run::saveFileWhole(path, "{\"anterior\": 780}\n"), QString());

        QString message;
        {
            // The inner block ends the disk's life before the checks, so the file and the
            // directory are read without it. The 4096 bytes exceed both values of room, 0 and 5.
            const FaultyDisk disk(FaultyDisk::Fault(fault), room);
            message = run::saveFileWhole(path, QByteArray(4096, 'n'));
        }
        QVERIFY2(message.startsWith(QStringLiteral("No se pudo guardar el archivo ") +
                                    QDir::toNativeSeparators(path)),
                 qPrintable(message));
        // An error at close is not a lack of space, so that case need not mention a full disk.
        if (fault != FaultyDisk::FailsAtClose)
            QVERIFY2(message.contains(QStringLiteral("lleno")), qPrintable(message));
        // Checked in both directions: the reassurance must appear when there was an earlier file
        // and must be absent when there was none.
        QCOMPARE(message.contains(QStringLiteral("el archivo anterior queda como estaba")),
                 earlier);
        // Nothing else left behind: no temporary file, no empty target.
        if (earlier) {
            QCOMPARE(readFile(path), QByteArray("{\"anterior\": 780}\n"));
            QCOMPARE(entries(dir), QStringList{QStringLiteral("sesion.json")});
        } else {
            QCOMPARE(entries(dir), QStringList());
        }
    }

    // File systems take names of up to 255 bytes: a name within them is saved, its temporary
    // file's name cut to fit; a longer one is refused saying so, leaving nothing behind.
    void namesUpToWhatTheSystemTakes_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("saved");
        QTest::newRow("250 bytes, new") << 250 << false << true;
        QTest::newRow("255 bytes over a file") << 255 << true << true;
        // One byte past the limit, the smallest length that must be refused.
        QTest::newRow("256 bytes") << 256 << false << false;
        QTest::newRow("a name of 400 bytes") << 400 << false << false;
    }
    void namesUpToWhatTheSystemTakes() {
        QFETCH(int, length);
        QFETCH(bool, earlier);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        // The suffix .json takes 5 characters, so 255 gives 250 letters plus 5. All are ASCII,
        // which keeps characters and bytes equal in the encoded name.
        const QString name = QString(length - 5, 'g') + QStringLiteral(".json");
        const QString path = dir.filePath(name);
        if (earlier)
            QCOMPARE(run::saveFileWhole(path, "anterior"), QString());
        const QString message = run::saveFileWhole(path, "nuevo");
        if (saved) {
            QCOMPARE(message, QString());
            QCOMPARE(readFile(path), QByteArray("nuevo"));
            QCOMPARE(entries(dir), QStringList{name});
        } else {
            QCOMPARE(message,
                     QStringLiteral("No se pudo guardar el archivo %1: su nombre es demasiado "
                                    "largo para el sistema de archivos.")
                         .arg(QDir::toNativeSeparators(path)));
            // The refused rows have no earlier file, so the directory must be empty.
            QCOMPARE(entries(dir), QStringList());
        }
    }

    void throwawayFilesAreNotSynced() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PASS.txt"));
        // The disk stays faulty for the whole test. The Unflushed save succeeds because it does
        // not reach the sync that would fail.
        const FaultyDisk disk(FaultyDisk::FullAtSync);
        QCOMPARE(
            run::saveFileWhole(path, "25 25 695.3856 10 73 12 1 2\r\n", run::Durability::Unflushed),
            QString());
        QCOMPARE(readFile(path), QByteArray("25 25 695.3856 10 73 12 1 2\r\n"));
        // The same save with the default durability must fail. This proves the fault was active
        // above, and the first contents must survive it.
        QVERIFY(!run::saveFileWhole(path, "otro").isEmpty());
        QCOMPARE(readFile(path), QByteArray("25 25 695.3856 10 73 12 1 2\r\n"));
    }

#ifdef Q_OS_UNIX
    void replacedFileKeepsItsPermissions() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("informe.pdf"));
        QCOMPARE(run::saveFileWhole(path, "primero"), QString());
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QCOMPARE(run::saveFileWhole(path, "segundo"), QString());
        // The mask keeps the owner, group and other digits and drops 0x0700, where Qt reports the
        // rights of the current user. What remains must be 0x6040, that is, mode 0640.
        QCOMPARE(QFile::permissions(path) & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        QCOMPARE(readFile(path), QByteArray("segundo"));
    }

    void linkStaysALink() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("real.csv"));
        const QString link = dir.filePath(QStringLiteral("enlace.csv"));
        QCOMPARE(run::saveFileWhole(file, "viejo"), QString());
        QVERIFY(QFile::link(file, link));
        // Saving through the link must change the file it points to; replacing the path itself
        // would leave a regular file here and the old text in real.csv.
        QCOMPARE(run::saveFileWhole(link, "nuevo"), QString());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(file), QByteArray("nuevo"));
    }

    // A pipe, a device: written where they are, or refused; never replaced by a regular file.
    void targetsThatAreNotRegularFiles() {
        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("tuberia")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);

        // Nobody reads: refused at once, not blocked on.
        const QString unread = run::saveFileWhole(QFile::decodeName(fifo), "a;b\r\n");
        QVERIFY2(unread.contains(QStringLiteral("ningún programa lee")), qPrintable(unread));

        // A reader gets the whole CSV.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        // O_NONBLOCK lets the reading end open before there is a writer. Holding it open also
        // keeps the bytes in the pipe after the save closes its end, so one thread can write and
        // then read.
        QVERIFY(reader >= 0);
        QCOMPARE(run::saveFileWhole(QFile::decodeName(fifo), "a;b\r\n1;2\r\n"), QString());
        // Zero-filled and larger than the 10 bytes expected (two lines of 5), so the text is
        // terminated when it becomes a QByteArray.
        char got[64] = {};
        QCOMPARE(::read(reader, got, sizeof got), ssize_t(10));
        QCOMPARE(QByteArray(got), QByteArray("a;b\r\n1;2\r\n"));
        ::close(reader);

        // The null and the full devices; as root, nodes of our own instead of the system's.
        QString null = QStringLiteral("/dev/null"), full = QStringLiteral("/dev/full");
        // Root has the rights to replace the system's own nodes, which a failing save could then
        // do.
        if (::geteuid() == 0) {
            null = dir.filePath(QStringLiteral("nulo"));
            full = dir.filePath(QStringLiteral("lleno"));
            if (::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
                ::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
                QSKIP("device nodes cannot be made here");
        }
        QCOMPARE(run::saveFileWhole(null, "x"), QString());
        const QString onFull = run::saveFileWhole(full, "x");
        QVERIFY2(onFull.contains(QStringLiteral("lleno")), qPrintable(onFull));

        // The saves above may report success and still have swapped the node for a file, so the
        // type of each target is checked afterwards.
        for (const QString& target : {QFile::decodeName(fifo), null, full}) {
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
            QVERIFY2(!S_ISREG(st.st_mode), qPrintable(target));
        }
        // With our own nodes the directory holds the pipe and two devices; otherwise just the
        // pipe.
        QCOMPARE(entries(dir).size(), null.startsWith(dir.path()) ? 3 : 1);
    }

    // A real full disk: a 64 KiB memory file system, where the system lets us mount one.
    void fullFileSystem() {
        if (::geteuid() != 0)
            QSKIP("mounting needs root; the faulty-disk cases stand for it");
        QTemporaryDir dir;
        if (QProcess::execute(QStringLiteral("mount"),
                              {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir.path()}) != 0)
            QSKIP("a tmpfs cannot be mounted here");
        const QString path = dir.filePath(QStringLiteral("tabla.csv"));
        const QByteArray earlier(780, 'a');
        // The result is kept and checked after the unmount. A failing QCOMPARE returns at once,
        // which would leave the file system mounted on the temporary directory.
        QString first = run::saveFileWhole(path, earlier);
        // Fill what is left.
        QFile filler(dir.filePath(QStringLiteral("relleno")));
        // Unbuffered, so each write reaches the file system and a full one shows in its return
        // value, which ends the loop.
        if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            while (filler.write(QByteArray(1024, 'r')) > 0) {
            }
        filler.close();
        const QString second = run::saveFileWhole(path, QByteArray(8192, 'b'));
        // Contents and listing must be taken before the unmount, since the files vanish with the
        // tmpfs.
        const QByteArray after = readFile(path);
        const QStringList left = entries(dir);
        QProcess::execute(QStringLiteral("umount"), {dir.path()});

        QCOMPARE(first, QString());
        QVERIFY2(second.contains(QStringLiteral("lleno")), qPrintable(second));
        QCOMPARE(after, earlier);
        QCOMPARE(left, (QStringList{QStringLiteral("relleno"), QStringLiteral("tabla.csv")}));
    }
#endif
};

// No test needs a window, so the main function creates a QCoreApplication and runs without a
// display.
QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
