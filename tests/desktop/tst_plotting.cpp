#include "common/plotting.h"
#include "smalldisk.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

// The plots' shared set-up, series and image files.
class TestPlotting : public QObject {
    Q_OBJECT

    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void seriesKeepsAGapWhereAValueIsMissing() {
        QCustomPlot plot;
        plotting::setUp(&plot, QStringLiteral("T1 (ºC)"), QStringLiteral("T2 (ºC)"));
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Drawn from the highest key down, as a sweep may run.
        QCPGraph* g =
            plotting::addSeries(&plot, QStringLiteral("T2"), {40, 30, 20}, {45, nan, 31}, 0);
        QCOMPARE(plot.xAxis->label(), QStringLiteral("T1 (ºC)"));
        QVERIFY(plot.legend->visible());
        QCOMPARE(g->name(), QStringLiteral("T2"));
        QCOMPARE(g->data()->size(), 3);
        QCOMPARE(g->data()->at(0)->key, 20.0);
        QCOMPARE(g->data()->at(0)->value, 31.0);
        QVERIFY(std::isnan(g->data()->at(1)->value));
        QVERIFY(plot.interactions().testFlag(QCP::iRangeDrag));
        QVERIFY(plot.interactions().testFlag(QCP::iRangeZoom));
        // Two series never look alike.
        QCPGraph* h = plotting::addSeries(&plot, QStringLiteral("T6"), {20}, {30}, 1);
        QVERIFY(g->pen().color() != h->pen().color());
        QVERIFY(g->scatterStyle().shape() != h->scatterStyle().shape());
        QCPGraph* sibling = plotting::addSeries(&plot, QStringLiteral("T2 b"), {20}, {30}, 8);
        QCOMPARE(sibling->pen().color(), g->pen().color());
        QVERIFY(sibling->scatterStyle().shape() != g->scatterStyle().shape());
    }

    void imagesReplaceAFileWholeOrLeaveItAlone() {
        QCustomPlot plot;
        plot.resize(400, 300);
        plotting::setUp(&plot, QStringLiteral("x"), QStringLiteral("y"));
        plotting::addSeries(&plot, QStringLiteral("s"), {1, 2}, {3, 4}, 0);
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("g.png"));
        const QString pdf = dir.filePath(QStringLiteral("g.pdf"));
        for (const QString& path : {png, pdf}) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100000, 'x'));
        }
        QCOMPARE(plotting::savePng(&plot, png), QString());
        QCOMPARE(plotting::savePdf(&plot, pdf), QString());
        QVERIFY(readAll(png).startsWith("\x89PNG"));
        QVERIFY(readAll(pdf).startsWith("%PDF"));
        QVERIFY(!readAll(png).contains(QByteArray(100, 'x')));

        const QString nowhere = dir.filePath(QStringLiteral("no/such/g.png"));
        QVERIFY(plotting::savePng(&plot, nowhere).contains(QStringLiteral("No se pudo guardar")));
        QVERIFY(!QFile::exists(nowhere));
        // Nothing but the two images was left in the directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }

    // Drawn in the folder of temporary files first: when that folder's disk fills up, the PDF
    // left there is cut short (with no word from the printer), and it is not written over the
    // earlier one. (A PNG cut short is already said by its writer.)
    void aFullScratchDiskLeavesTheEarlierPdf() {
        const SmallDisk scratch(QStringLiteral("64k"));
        if (!scratch.mounted())
            QSKIP("no disk can be mounted here (that needs root)");
        scratch.fill(8192); // room for the scratch folder and the start of a document
        QCustomPlot plot;
        plot.resize(400, 300);
        plotting::setUp(&plot, QStringLiteral("x"), QStringLiteral("y"));
        plotting::addSeries(&plot, QStringLiteral("s"), {1, 2}, {3, 4}, 0);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("g.pdf"));
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("anterior");
        old.close();
        QString said;
        {
            const TemporaryFilesIn temporary(scratch.path());
            said = plotting::savePdf(&plot, pdf);
        }
        QCOMPARE(said, QStringLiteral("No se pudo guardar el gráfico en %1.")
                           .arg(QDir::toNativeSeparators(pdf)));
        QCOMPARE(readAll(pdf), QByteArray("anterior"));
    }
};

QTEST_MAIN(TestPlotting)
#include "tst_plotting.moc"
