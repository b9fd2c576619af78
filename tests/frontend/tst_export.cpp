/*
 * Checks the text that the export functions build, byte for byte, and how a file is saved.
 * csvNumber() turns a value into a cell and csvDocument() joins cells into a table; the dialect
 * passed to both sets the decimal mark and the separator together, comma with semicolon or point
 * with comma. saveFileWhole() is tried on targets that can and cannot be written: an empty string
 * means success, and after a failure the earlier content must still be there.
 */
#include "run/export.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using run::CsvDialect;

namespace {

// The marker is a text that no test saves, so a file that cannot be read is not mistaken for an
// empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    void numbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("comma");
        QTest::addColumn<QString>("point");
        QTest::newRow("whole") << 25.0 << "25"
                               << "25";
        QTest::newRow("fraction") << 33.7 << "33,7"
                                  << "33.7";
        QTest::newRow("negative") << -0.25 << "-0,25"
                                  << "-0.25";
        QTest::newRow("small flow, no exponent") << 0.0012345 << "0,0012345"
                                                 << "0.0012345";
        // The number has 17 digits, more than the 15 kept, so the places after them are filled
        // with zeros instead of turning to an exponent.
        QTest::newRow("large, no exponent") << 1.5e16 << "15000000000000000"
                                            << "15000000000000000";
        // As a double the sum is 0.30000000000000004; rounded to 15 digits it is 0.3 again.
        QTest::newRow("15 significant digits") << 0.1 + 0.2 << "0,3"
                                               << "0.3";
        QTest::newRow("not a number: empty cell") << std::nan("") << ""
                                                  << "";
    }
    void numbers() {
        QFETCH(double, value);
        QFETCH(QString, comma);
        QFETCH(QString, point);
        QCOMPARE(run::csvNumber(value, CsvDialect::Comma), comma);
        QCOMPARE(run::csvNumber(value, CsvDialect::Point), point);
    }

    void documentInBothDialects() {
        const QStringList header = {QStringLiteral("T2 (ºC)"), QStringLiteral("Estado")};
        const QList<QStringList> rows = {
            {run::csvNumber(40.5, CsvDialect::Comma), QStringLiteral("ok")},
            {QString(), QStringLiteral("sin solución física")}};
        // The document starts with the UTF-8 byte order mark and its lines end in CRLF. The
        // literal is split after \xBA because the C that follows is a hex digit and would be taken
        // into the escape. The empty first cell of the last row still leaves its separator.
        QCOMPARE(run::csvDocument(header, rows, CsvDialect::Comma),
                 QByteArray("\xEF\xBB\xBF"
                            "T2 (\xC2\xBA"
                            "C);Estado\r\n"
                            "40,5;ok\r\n"
                            ";sin soluci\xC3\xB3n f\xC3\xADsica\r\n"));

        const QList<QStringList> pointRows = {
            {run::csvNumber(40.5, CsvDialect::Point), QStringLiteral("ok")}};
        QCOMPARE(run::csvDocument(header, pointRows, CsvDialect::Point), QByteArray("\xEF\xBB\xBF"
                                                                                    "T2 (\xC2\xBA"
                                                                                    "C),Estado\r\n"
                                                                                    "40.5,ok\r\n"));
    }

    void cellsThatNeedQuotes_data() {
        // The dialect travels as an int and is cast back in the test, so the enum needs no
        // registration as a metatype.
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QByteArray>("written");
        const int comma = int(CsvDialect::Comma), point = int(CsvDialect::Point);
        QTest::newRow("own separator") << comma << "a;b" << QByteArray("\"a;b\"");
        // Quotes depend on the dialect: a comma parts cells in the point dialect alone, so here it
        // stays bare.
        QTest::newRow("other dialect's separator") << comma << "a,b" << QByteArray("a,b");
        QTest::newRow("comma in point dialect") << point << "a,b" << QByteArray("\"a,b\"");
        // Quotes inside a cell are doubled and the cell is then wrapped in a pair of its own.
        QTest::newRow("quote") << comma << "dijo \"no\"" << QByteArray("\"dijo \"\"no\"\"\"");
        // A line end inside a quoted cell is kept as it is, CRLF or a bare line feed.
        QTest::newRow("line end") << point << "uno\r\ndos" << QByteArray("\"uno\r\ndos\"");
        QTest::newRow("line feed") << point << "uno\ndos" << QByteArray("\"uno\ndos\"");
    }
    void cellsThatNeedQuotes() {
        QFETCH(int, dialect);
        QFETCH(QString, cell);
        QFETCH(QByteArray, written);
        const QByteArray doc =
            run::csvDocument({QStringLiteral("nota")}, {{cell}}, static_cast<CsvDialect>(dialect));
        QCOMPARE(doc, QByteArray("\xEF\xBB\xBFnota\r\n") + written + "\r\n");
    }

    void tabSeparated() {
        // This format has no quoting: a tab or line feed inside a cell becomes a space, or it
        // would shift the columns and rows. An empty row gives an empty line.
        QCOMPARE(run::tabSeparatedText({QStringLiteral("a"), QStringLiteral("b")},
                                       {{QStringLiteral("1,5"), QStringLiteral("x\ty\nz")}, {}}),
                 QStringLiteral("a\tb\n1,5\tx y z\n\n"));
    }

    void saveReplacesWholeOrNotAtAll() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("tabla.csv"));

        QCOMPARE(run::saveFileWhole(path, "primero\r\n"), QString());
        QCOMPARE(readFile(path), QByteArray("primero\r\n"));
        // The second text is shorter on purpose. Written over the first without cutting the file,
        // it would leave "cortoro" and a line end.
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
        // Hidden files are listed too, so a temporary file left behind by a failed save would show
        // up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("tabla.csv")});
    }

#ifdef Q_OS_UNIX
    void readOnlyFolderLeavesExistingFileIntact() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tabla.csv"));
        QCOMPARE(run::saveFileWhole(path, "anterior"), QString());
        // The folder now refuses new files and renames while tabla.csv itself can still be
        // written, so a writer that fell back to writing in place would change it.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        // Root is not bound by these permissions; creating a trial file shows whether they have
        // any effect.
        if (QFile(dir.filePath(QStringLiteral("prueba"))).open(QIODevice::WriteOnly))
            QSKIP("the folder stays writable (running as root)");
        const QString message = run::saveFileWhole(path, "nuevo contenido");
        // Restored before the checks, so that the temporary directory can be deleted even when one
        // of them fails.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!message.isEmpty());
        QCOMPARE(readFile(path), QByteArray("anterior"));
    }
#endif
};

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
