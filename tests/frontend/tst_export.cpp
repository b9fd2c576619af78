/*
 * Checks that run::saveFileWhole either puts the complete new contents at a path or leaves what
 * was there untouched. It returns an empty string on success and a Spanish sentence on failure,
 * and the tests check both that answer and the state of the disk afterwards. Each test works in
 * its own temporary directory.
 */
#include "run/export.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

// Returns a marker text when the file can't be opened, so a missing file isn't mistaken for an
// empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    void saveReplacesWholeOrNotAtAll() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("tabla.csv"));

        QCOMPARE(run::saveFileWhole(path, "primero\r\n"), QString());
        QCOMPARE(readFile(path), QByteArray("primero\r\n"));
        // Shorter than the first text on purpose: overwriting in place without truncating would
        // leave "cortoro\r\n".
        QCOMPARE(run::saveFileWhole(path, "corto"), QString());
        QCOMPARE(readFile(path), QByteArray("corto"));

        // A folder in the way, or a folder that is not there: a sentence, nothing written.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("carpeta")));
        for (const QString& target : {dir.filePath(QStringLiteral("carpeta")),
                                      dir.filePath(QStringLiteral("no-existe/tabla.csv"))}) {
            const QString message = run::saveFileWhole(target, "x");
            QVERIFY2(message.startsWith(QStringLiteral("No se pudo guardar el archivo")),
                     qPrintable(message));
            QVERIFY(message.contains(QDir::toNativeSeparators(target)));
        }
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("carpeta"))).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("tabla.csv")});
    }

#ifdef Q_OS_UNIX
    void readOnlyFolderLeavesExistingFileIntact() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tabla.csv"));
        QCOMPARE(run::saveFileWhole(path, "anterior"), QString());
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        // Root ignores the permission bits, so a probe file that opens for writing means the
        // failure can't be provoked here.
        if (QFile(dir.filePath(QStringLiteral("prueba"))).open(QIODevice::WriteOnly))
            QSKIP("the folder stays writable (running as root)");
        const QString message = run::saveFileWhole(path, "nuevo contenido");
        // Write permission comes back before any check, because a failing check leaves the
        // function at once and QTemporaryDir could not then delete the folder's contents.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!message.isEmpty());
        QCOMPARE(readFile(path), QByteArray("anterior"));
    }
#endif
};

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
