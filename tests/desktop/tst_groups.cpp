#include "run/flow.h"
#include "session/comparewindow.h"
#include "session/groupdialog.h"
#include "session/labsession.h"
#include "session/sessioncompare.h"
#include "session/sessionplots.h"
#include "session/sessionwindow.h"
#include "strangefiles.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <qcustomplot.h>

using namespace session;

namespace {

// The inputs of a run the window made: the corrected barometer reading as PASS.txt had it.
run::RunInput windowInput() {
    run::RunInput input;
    input.pamb = 695.42;
    return input;
}

// A session file written by hand: the group member (or none) and the runs, all simulated alike
// (T2 40, T4 98.12, Mevap 0.0123, Mcond 0.002), each with the members of its "medido".
QByteArray sessionFile(const QByteArray& group, const QList<QByteArray>& runs) {
    QByteArray list;
    for (const QByteArray& measured : runs) {
        if (!list.isEmpty())
            list += ",";
        list += R"({"hora": "2026-05-04T10:15:30+02:00",
            "entrada": {"T1": 25, "unidadT1": "ºC", "Tamb": 25, "Pamb": 695.42, "presion": 10,
                        "nivel": 73, "rotametro": 12, "metodo": "nueva"},
            "simulado": {"T2": 40, "T3": 96.1, "T4": 98.12, "T5": 96.1, "T6": 35.5,
                         "Mevap": 0.0123, "Mcond": 0.002}, "medido": {)" +
                measured + R"(}, "nota": ""})";
    }
    return R"({"formato": "TERVAL SIMULATOR, sesión de laboratorio", "version": 1, )" +
           (group.isEmpty() ? QByteArray() : group + ", ") + R"("ejecuciones": [)" + list + "]}";
}

// A run as the window writes it: T1 in ºC, Tamb 25 ºC, 10 psig, 73 cm, the new correlation;
// its stored results and the members of its "medido".
QByteArray runEntry(const QByteArray& t1, const QByteArray& pamb, const QByteArray& rotameter,
                    const QByteArray& simulated, const QByteArray& measured) {
    return R"({"hora": "2026-05-04T10:15:30+02:00", "entrada": {"T1": )" + t1 +
           R"(, "unidadT1": "ºC", "Tamb": 25, "Pamb": )" + pamb +
           R"(, "presion": 10, "nivel": 73, "rotametro": )" + rotameter +
           R"(, "metodo": "nueva"}, "simulado": {)" + simulated + R"(}, "medido": {)" + measured +
           R"(}, "nota": ""})";
}

QByteArray groupFile(const QByteArray& name, const QList<QByteArray>& runs) {
    QByteArrayList list = runs;
    return R"({"formato": "TERVAL SIMULATOR, sesión de laboratorio", "version": 1, "grupo": )"
           R"({"nombre": ")" +
           name + R"(", "alumnos": []}, "ejecuciones": [)" + list.join(",") + "]}";
}

// What the engine gives for those inputs (its resultados.txt, lines 9 and 11).
const QByteArray at25 = R"("T2": 33.59, "T3": 97.49, "T4": 109.86, "T5": 97.49, "T6": 30.00,
                           "Mevap": 0.0142822, "Mcond": 0.0122325)";
const QByteArray at40 = R"("T2": 48.02, "T3": 97.49, "T4": 110.21, "T5": 97.49, "T6": 42.12,
                           "Mevap": 0.0132110, "Mcond": 0.0115914)";
// At 70 ºC, 740 mmHg and 30 GPM T4 is the saturation temperature (T3): no superheating.
const QByteArray at70 = R"("T2": 72.56, "T3": 99.21, "T4": 99.21, "T5": 99.21, "T6": 70.26,
                           "Mevap": 0.0104204, "Mcond": 0.0097011)";

bool timeIsValid(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODate).isValid();
}

} // namespace

// Groups in the lab session, each with a file of its own, and several groups' sessions compared.
class TestGroups : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = scratch_.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

    // Three small sessions. Deviations by hand (simulated − measured):
    // Grupo 1: run 1 T2 40 − 38.5 = 1.5 K, Mevap (0.0123 − 0.012) / 0.012 = 2.5 %;
    //          run 2 T2 40 − 41 = −1 K.
    //          Means: |ΔT2| (1.5 + 1) / 2 = 1.25 K, |ΔMevap| 2.5 % over one run.
    // Grupo 2: T4 98.12 − 95 = 3.12 K, Mcond (0.002 − 0.0025) / 0.0025 = −20 %.
    // The third has no group and nothing measured.
    QStringList threeSessions() {
        return {write("g1.json", sessionFile(R"("grupo": {"nombre": "Grupo 1", "alumnos": []})",
                                             {R"("T2": 38.5, "Mevap": 0.012)", R"("T2": 41)"})),
                write("g2.json",
                      sessionFile(R"("grupo": {"nombre": "Grupo 2", "alumnos": ["Ana", "Luis"]})",
                                  {R"("T4": 95, "Mcond": 0.0025)"})),
                write("antigua.json", sessionFile({}, {QByteArray()}))};
    }

private slots:
    void initTestCase() {
        // A data directory of this run's own, away from the user's and from other runs of this
        // test (the test mode's directory is shared by every run of a program).
        QVERIFY(scratch_.isValid());
        qputenv("XDG_DATA_HOME", scratch_.filePath(QStringLiteral("datos")).toLocal8Bit());
        QVERIFY(autosavePath().startsWith(scratch_.path()));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(run::loadWaterDensity(QStringLiteral(TERVAL_APP_DIR)), QString());
        QDir(QFileInfo(autosavePath()).absolutePath()).removeRecursively();
    }
    void cleanupTestCase() { QDir(QFileInfo(autosavePath()).absolutePath()).removeRecursively(); }

    void groupFileNames() {
        const QString dir = QFileInfo(autosavePath()).absolutePath() + QLatin1Char('/');
        QCOMPARE(groupSessionPath(QStringLiteral("Grupo Ñandú 3")),
                 dir + QStringLiteral("sesion-grupo-grupo-nandu-3.json"));
        QCOMPARE(groupSessionPath(QStringLiteral(" grupo  ñandu-3 ")),
                 groupSessionPath(QStringLiteral("Grupo Ñandú 3")));
        QCOMPARE(groupSessionPath(QStringLiteral("../..")),
                 dir + QStringLiteral("sesion-grupo-2e2e2f2e2e.json"));
    }

    // Two groups on one login: each group's runs in its own file, the other's untouched; a
    // group chosen again finds its runs, and both are offered by name with their students.
    void twoGroupsKeptApart() {
        ScriptedDialogs scripted; // questions answered "No"
        SessionWindow w;
        w.restoreFrom(autosavePath());
        const run::Results results = {40.0, 96.1, 98.12, 96.1, 35.5, 0.0123, 0.002};
        w.addRun(windowInput(), results); // before any group: the session without one
        const Group a{QStringLiteral("Grupo A"), {QStringLiteral("Ana Pérez")}};
        const Group b{QStringLiteral("Grupo B"), {}};
        w.useGroup(a);
        QVERIFY(w.session()->rows().isEmpty());
        w.addRun(windowInput(), results);
        w.addRun(windowInput(), results);
        QVERIFY(control<QLabel>(w, "lblGrupo")->text().contains(QStringLiteral("Ana Pérez")));
        w.useGroup(b);
        QVERIFY(w.session()->rows().isEmpty());
        w.addRun(windowInput(), results);
        w.session()->saveNow();

        const auto saved = [](const QString& path, Group* group) {
            QFile f(path);
            QList<Row> rows;
            if (!f.open(QIODevice::ReadOnly) ||
                !fromJson(f.readAll(), &rows, nullptr, group).isEmpty())
                return -1;
            return int(rows.size());
        };
        Group group;
        QCOMPARE(saved(groupSessionPath(a.name), &group), 2);
        QCOMPARE(group, a);
        QCOMPARE(saved(groupSessionPath(b.name), &group), 1);
        QCOMPARE(group, b);
        QCOMPARE(saved(autosavePath(), &group), 1);
        QVERIFY(group.isEmpty());
        QCOMPARE(knownGroups(), (QList<Group>{a, b}));

        w.useGroup(a);
        QCOMPARE(w.session()->rows().size(), 2);
        QCOMPARE(w.session()->group(), a);
        QVERIFY(scripted.messages.isEmpty());
    }

    // A group's name typed another way (case, accents, blanks) is that group: its name and
    // students stay, whatever was typed with it; "G1" and "grupo1" are two groups. Its students
    // change only under its own name, each change kept in the file with its time, and the
    // list of a file written before changes were kept goes first, without one. The dialog
    // lists the groups, and shows the students of the group the name reads as.
    void groupNameTypedAnotherWayKeepsTheGroup() {
        ScriptedDialogs scripted; // questions answered "No"
        const run::Results results = {40.0, 96.1, 98.12, 96.1, 35.5, 0.0123, 0.002};
        const QStringList six = {"Ana", "Bea", "Carlos", "Dani", "Eva", "Fran"};
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        SessionWindow w;
        w.restoreFrom(QString());
        w.useGroup({QStringLiteral("Grupo Ñ"), six});
        w.addRun(windowInput(), results);
        for (const char* typed : {"grupo ñ", "GRUPO  Ñ", " grupo n "}) {
            w.useGroup({QString::fromUtf8(typed), {QStringLiteral("Uno")}});
            QCOMPARE(w.session()->group().name, QStringLiteral("Grupo Ñ"));
            QCOMPARE(w.session()->group().students, six);
            QCOMPARE(w.session()->rows().size(), 1);
        }
        QVERIFY(!sameGroupName(QStringLiteral("G1"), QStringLiteral("grupo1")));
        const QStringList five = six.mid(0, 5);
        w.useGroup({QStringLiteral("Grupo Ñ"), five});
        w.session()->saveNow();
        QFile file(groupSessionPath(QStringLiteral("Grupo Ñ")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QList<Row> rows;
        Group saved;
        QCOMPARE(fromJson(file.readAll(), &rows, nullptr, &saved), QString());
        QCOMPARE(saved.students, five);
        QCOMPARE(saved.history.size(), 2);
        QCOMPARE(saved.history[0].students, six);
        QCOMPARE(saved.history[1].students, five);
        for (const StudentsChange& change : saved.history)
            QVERIFY(change.time >= start && change.time <= QDateTime::currentDateTime());

        GroupDialog dialog(knownGroups(), Group{});
        auto* list = control<QListWidget>(dialog, "lstGrupos");
        QCOMPARE(list->count(), knownGroups().size());
        QVERIFY(!list->findItems(QStringLiteral("Grupo Ñ (Ana, Bea, Carlos, Dani, Eva)"),
                                 Qt::MatchExactly)
                     .isEmpty());
        control<QPlainTextEdit>(dialog, "txtAlumnos")->setPlainText(QStringLiteral("Uno"));
        control<QComboBox>(dialog, "cmbGrupo")->setCurrentText(QStringLiteral("grupo ñ"));
        QCOMPARE(dialog.group(), (Group{QStringLiteral("Grupo Ñ"), five}));
        QVERIFY(control<QLabel>(dialog, "lblLimite")->text().contains(QStringLiteral("«Grupo Ñ»")));

        // A file of an earlier version: its list first, and its group's other entries kept.
        const QString old = groupSessionPath(QStringLiteral("Grupo Viejo"));
        QFile earlier(old);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(sessionFile(R"("grupo": {"nombre": "Grupo Viejo", "alumnos": ["Ana"],
                                               "aula": "B2"})",
                                  {R"("T2": 41)"}));
        earlier.close();
        w.useGroup(
            {QStringLiteral("Grupo Viejo"), {QStringLiteral("Ana"), QStringLiteral("Luis")}});
        w.session()->saveNow();
        const QJsonObject group =
            QJsonDocument::fromJson(readAll(old)).object().value("grupo").toObject();
        QCOMPARE(group.value("aula").toString(), QStringLiteral("B2"));
        const QJsonArray history = group.value("historial").toArray();
        QCOMPARE(history.size(), 2);
        QCOMPARE(history[0].toObject(), (QJsonObject{{"alumnos", QJsonArray{"Ana"}}}));
        QVERIFY(timeIsValid(history[1].toObject().value("hora").toString()));
        QCOMPARE(history[1].toObject().value("alumnos").toArray(), (QJsonArray{"Ana", "Luis"}));
        QVERIFY(scripted.messages.isEmpty());
    }

    // The group chosen again (to add a student) keeps its runs in the file they already go to,
    // also when that is not the group's own: the group's file another simulator holds, or one
    // that could not be read and was left as it was.
    void groupChosenAgainKeepsItsFile() {
        ScriptedDialogs scripted; // questions answered "No"
        const run::Results results = {40.0, 96.1, 98.12, 96.1, 35.5, 0.0123, 0.002};
        SessionWindow other;
        other.restoreFrom(QString());
        other.useGroup({QStringLiteral("Grupo C"), {}});
        QVERIFY(QDir().mkpath(QFileInfo(autosavePath()).absolutePath()));
        QFile damaged(groupSessionPath(QStringLiteral("Grupo D")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{");
        damaged.close();
        for (const char* name : {"Grupo C", "Grupo D"}) {
            SessionWindow w;
            w.restoreFrom(QString());
            w.useGroup({QString::fromUtf8(name), {}});
            w.addRun(windowInput(), results);
            const QString file = w.session()->autosaveFile();
            QVERIFY2(file != groupSessionPath(QString::fromUtf8(name)), name);
            const QString state = control<QLabel>(w, "lblEstado")->text();
            const int questions = scripted.questions.size();
            w.useGroup({QString::fromUtf8(name), {QStringLiteral("Eva Gil")}});
            QCOMPARE(w.session()->rows().size(), 1);
            QCOMPARE(w.session()->autosaveFile(), file);
            QCOMPARE(control<QLabel>(w, "lblEstado")->text(), state);
            QCOMPARE(scripted.questions.size(), questions);
            QFile::remove(file);
        }
        QVERIFY(scripted.messages.isEmpty());
    }

    // The plots a report takes from a session: against the reading or the flow with their
    // bands, the deviations with both zeros level, each title naming what the runs shared.
    void sessionPlotsForAReport() {
        QWidget pages[5];
        for (QWidget& page : pages)
            new QVBoxLayout(&page);
        SessionPlots plots(&pages[0], &pages[1], &pages[2], &pages[3], &pages[4]);
        QList<Row> rows;
        for (const auto& [reading, t2, measuredT2, mcond] :
             {std::tuple{18.0, 38.0, 41.0, 0.004}, std::tuple{6.0, 45.0, 44.5, 0.002}}) {
            Row row;
            row.input.pamb = 695.42;
            row.input.rotameter = reading;
            row.results = {t2, 96.1, 98.12, 96.1, 35.5, 0.0123, mcond};
            row.measured[T2] = measuredT2;
            row.measured[FlowCond] = mcond * 1.25; // 20 % below what was measured
            rows << row;
        }
        plots.show(rows);

        // Across: the readings, in order; the band 2 K either side of the simulated T2.
        QCustomPlot* t = plots.temperaturesAgainstFlow();
        QCPGraph *lower = t->graph(0), *upper = t->graph(1), *simulated = t->graph(2);
        QCOMPARE(simulated->name(), QStringLiteral("T2 simulado"));
        QCOMPARE(simulated->data()->at(0)->key, 6.0);
        QCOMPARE(simulated->data()->at(1)->value, 38.0);
        QCOMPARE(upper->data()->at(0)->value, 47.0);
        QCOMPARE(lower->data()->at(1)->value, 36.0);
        QCOMPARE(upper->channelFillGraph(), lower);
        QCOMPARE(t->graph(3)->name(), QStringLiteral("T2 medido"));
        QCOMPARE(t->graphCount(), 4); // only the temperature that was measured
        // The flows' band is ±10 % of the simulated value.
        QCustomPlot* m = plots.flowsAgainstFlow();
        QCOMPARE(m->graph(1)->data()->at(0)->value, 0.002 * 1.1);
        // Against the flow in L/min: 6 GPM is (6 × 1.171 − 0.2806) × 3.79 L/min.
        plots.setAcross(run::FlowAxis::Litres);
        QVERIFY(std::fabs(t->graph(2)->data()->at(0)->key - 25.5656) < 1e-3);
        QCOMPARE(t->xAxis->label(), QStringLiteral("Caudal de agua de enfriamiento (L/min)"));

        // Deviations of −3 and +0.5 K and of −20 % twice: one zero line for both axes.
        QCustomPlot* d = plots.deviations();
        const QCPRange k = d->yAxis->range(), percent = d->yAxis2->range();
        QVERIFY(k.lower < 0 && percent.upper > 0);
        QVERIFY(std::fabs(-k.lower / k.size() - (-percent.lower / percent.size())) < 1e-9);
        QVERIFY(k.contains(-3) && k.contains(0.5) && percent.contains(-20));

        const QList<SessionPlots::Figure> figures = plots.figures(800, 370, 2.5);
        QCOMPARE(figures.size(), 5);
        for (const SessionPlots::Figure& f : figures) {
            QVERIFY2(f.title.contains(QStringLiteral("T1 25 ºC, 10 psig, nivel 73 cm")),
                     qPrintable(f.title));
            QVERIFY(!f.title.contains(QStringLiteral("rotámetro")));
            QCOMPARE(f.image.width(), 2000);
        }
    }

    // Against the flow only the runs of one set of conditions are joined: one series for each
    // set, named in the legend and in the report's caption; a run solved directly is marked and
    // the line broken between it and its neighbour solved by the loops. Every legend stands
    // beside its plot. A run added to plots on show gives the plots drawing them all would.
    void sessionPlotsSplitByConditions() {
        QList<Row> rows;
        const auto addRow = [&rows](double t1, double reading, double t2, bool direct) {
            Row row;
            row.input.t1 = t1;
            row.input.tamb = 25;
            row.input.pamb = 695.42;
            row.input.pressure = 10;
            row.input.level = 73;
            row.input.rotameter = reading;
            row.results = {t2, 96.1, 98.12, 96.1, 35.5, 0.0123, 0.002};
            row.results.solution = direct ? run::Solution::Direct : run::Solution::Iterative;
            rows << row;
        };
        addRow(25, 6, 45, false);
        addRow(25, 12, 41, false);
        addRow(77, 12, 88, false); // under other conditions: a series of its own
        addRow(25, 18, 38, false);
        addRow(25, 24, 36.5, true);

        QWidget pages[5];
        for (QWidget& page : pages)
            new QVBoxLayout(&page);
        SessionPlots plots(&pages[0], &pages[1], &pages[2], &pages[3], &pages[4]);
        plots.show(rows);
        QCustomPlot* t = plots.temperaturesAgainstFlow();
        QList<QCPGraph*> t2;
        for (int i = 0; i < t->graphCount(); ++i)
            if (t->graph(i)->name() == QStringLiteral("T2 simulado"))
                t2 << t->graph(i);
        QCOMPARE(t2.size(), 2);
        const auto points = [](QCPGraph* g) {
            QList<QPointF> p;
            for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
                p << QPointF(it->key, it->value);
            return p;
        };
        const QList<QPointF> at25 = points(t2[0]), at77 = points(t2[1]);
        QCOMPARE(at77, QList<QPointF>{QPointF(12, 88)});
        QCOMPARE(at25.size(), 5); // four runs and the break between the loops and the direct one
        QCOMPARE(at25[2], QPointF(18, 38));
        QCOMPARE(at25[3].x(), 21.0);
        QVERIFY(std::isnan(at25[3].y()));
        QCOMPARE(at25[4], QPointF(24, 36.5));

        QStringList legend;
        for (int i = 0; i < t->legend->itemCount(); ++i)
            if (auto* item = qobject_cast<QCPPlottableLegendItem*>(t->legend->item(i)))
                legend << item->plottable()->name();
        for (const char* name : {"T2", "T6", "T1 25 ºC", "T1 77 ºC", "banda ±2 K",
                                 "condensador resuelto directamente"})
            QVERIFY2(legend.contains(QString::fromUtf8(name)), name);
        for (QCustomPlot* plot : {plots.temperatureParity(), plots.flowParity(), plots.deviations(),
                                  t, plots.flowsAgainstFlow()})
            QVERIFY(plot->legend->layout() != plot->axisRect()->insetLayout());

        const QString caption = plots.figures(800, 370, 1).value(3).title;
        for (const char* part :
             {"Condiciones comunes a todas las ejecuciones: 10 psig, nivel 73 cm, Tamb 25 ºC",
              "T1 25 ºC (línea continua, 4 ejecuciones)", "T1 77 ºC (línea de trazos, 1 ejecución)",
              "Marcadas con ⊕"})
            QVERIFY2(caption.contains(QString::fromUtf8(part)), qPrintable(caption));

        // On show, a run added to the plots drawn with the others.
        QWidget shown;
        auto* layout = new QVBoxLayout(&shown);
        QWidget showing[5];
        for (QWidget& page : showing) {
            new QVBoxLayout(&page);
            layout->addWidget(&page);
        }
        SessionPlots growing(&showing[0], &showing[1], &showing[2], &showing[3], &showing[4]);
        shown.show();
        QList<Row> more = rows;
        more.removeLast();
        growing.show(more);
        for (const auto& [t1, reading] : {std::pair{25.0, 9.0}, {77.0, 15.0}, {25.0, 24.0}}) {
            addRow(t1, reading, 40, false);
            more << rows.takeLast();
            growing.addRun(more);
        }
        plots.show(more);
        for (int p : {3, 4}) {
            QCustomPlot* a =
                p == 3 ? growing.temperaturesAgainstFlow() : growing.flowsAgainstFlow();
            QCustomPlot* b = p == 3 ? plots.temperaturesAgainstFlow() : plots.flowsAgainstFlow();
            QCOMPARE(a->graphCount(), b->graphCount());
            for (int g = 0; g < a->graphCount(); ++g) {
                QCOMPARE(a->graph(g)->name(), b->graph(g)->name());
                QCOMPARE(points(a->graph(g)).size(), points(b->graph(g)).size());
                for (int k = 0; k < points(a->graph(g)).size(); ++k) {
                    const QPointF pa = points(a->graph(g))[k], pb = points(b->graph(g))[k];
                    QVERIFY(pa == pb || (std::isnan(pa.y()) && std::isnan(pb.y())));
                }
            }
            QCOMPARE(a->xAxis->range(), b->xAxis->range());
            QCOMPARE(a->yAxis->range(), b->yAxis->range());
        }
        QCOMPARE(growing.deviations()->xAxis->range().upper, more.size() + 0.5);
    }

    // Runs not run again (no engine at hand): the stored results stand, and the numbers have
    // the window's decimals.
    void comparisonOfStoredResults() {
        QList<GroupSession> sessions;
        for (const QString& path : threeSessions()) {
            GroupSession s;
            QCOMPARE(readSessionFile(path, &s), QString());
            sessions << s;
        }
        const FixedText number = fixedText(QLocale::c());
        const QList<QStringList> runs = comparisonRows(sessions, number);
        QCOMPARE(runs.size(), 4);
        const QStringList header = comparisonHeader();
        // One T4 mark, the fresh run's: not the session table's mark of the stored run beside it.
        QCOMPARE(header.filter(QStringLiteral("sobrecalentamiento")).size(), 1);
        QCOMPARE(runs[0].size(), header.size());
        const auto cell = [&](int row, const QString& title) {
            return runs[row].value(header.indexOf(title));
        };
        QCOMPARE(
            (QStringList{cell(0, "Grupo"), cell(1, "Grupo"), cell(2, "Grupo"), cell(3, "Grupo")}),
            (QStringList{"Grupo 1", "Grupo 1", "Grupo 2", "(sin grupo: antigua.json)"}));
        QCOMPARE(cell(1, QStringLiteral("Nº")), QStringLiteral("2"));
        QCOMPARE(cell(0, QStringLiteral("T2 simulado (ºC)")), QStringLiteral("40.00"));
        QCOMPARE(cell(0, QStringLiteral("Mcond simulado (kg/s)")), QStringLiteral("0.0020000"));
        QCOMPARE(cell(0, QStringLiteral("ΔT2 (K)")), QStringLiteral("1.50"));
        QCOMPARE(cell(1, QStringLiteral("ΔT2 (K)")), QStringLiteral("-1.00"));
        QCOMPARE(cell(0, QStringLiteral("ΔMevap (%)")), QStringLiteral("2.5"));
        QCOMPARE(cell(2, QStringLiteral("ΔT4 (K)")), QStringLiteral("3.12"));
        QCOMPARE(cell(2, QStringLiteral("ΔMcond (%)")), QStringLiteral("-20.0"));
        QCOMPARE(cell(2, QStringLiteral("T4 medido (ºC)")), QStringLiteral("95.00"));
        QCOMPARE(cell(3, QStringLiteral("ΔT2 (K)")), QString());
        QCOMPARE(cell(0, QStringLiteral("Comprobación con el modelo")),
                 QStringLiteral("sin comprobar"));
        // The flow of 12 GPM at 25 ºC beside the reading.
        QCOMPARE(cell(0, QStringLiteral("Caudal (L/min)")), QStringLiteral("52.2"));
        QCOMPARE(cell(0, QStringLiteral("Caudal (kg/s)")), QStringLiteral("0.867"));

        const QStringList meanTitles = meansHeader();
        const QList<QStringList> means = meansRows(sessions, number);
        const auto mean = [&](int row, const char* title) {
            return means[row].value(meanTitles.indexOf(QString::fromUtf8(title)));
        };
        QCOMPARE(mean(0, "|ΔT2| medio (K)"), QStringLiteral("1.25"));
        QCOMPARE(mean(0, "n ΔT2"), QStringLiteral("2"));
        QCOMPARE(mean(0, "|ΔMevap| medio (%)"), QStringLiteral("2.5"));
        QCOMPARE(mean(0, "n ΔMevap"), QStringLiteral("1"));
        QCOMPARE(mean(0, "|ΔT4| medio (K)"), QString());
        QCOMPARE(mean(0, "n ΔT4"), QStringLiteral("0"));
        QCOMPARE(mean(0, "Ejecuciones"), QStringLiteral("2"));
        QCOMPARE(mean(1, "|ΔT4| medio (K)"), QStringLiteral("3.12"));
        QCOMPARE(mean(1, "|ΔMcond| medio (%)"), QStringLiteral("20.0"));
        QCOMPARE(mean(1, "Alumnos"), QStringLiteral("Ana, Luis"));
        QCOMPARE(mean(2, "|ΔT2| medio (K)"), QString());
    }

    // Every run is run again with the engine, and the comparison rests on what it gives now.
    // By hand (simulated now − measured):
    // Grupo A, honest: 33.59 − 33.09 = 0.50 K, 48.02 − 49.02 = −1.00 K: |ΔT2| 0.75 over 2;
    //          Mevap (0.0142822 − 0.014) / 0.014 = 2.0 % over 1.
    // Grupo B, T2 of its first run edited to 32.00 to match its measurement: 33.59 − 32 = 1.59 K,
    //          48.02 − 47.47 = 0.55 K: |ΔT2| 1.07 over 2 (0.28 from the file's values).
    // Grupo C: at 70 ºC T4 has no superheating, its measured 88 left out (11.21 K otherwise),
    //          72.56 − 72 = 0.56 K; the run at 20 ºC has no solution now: no numbers.
    // The same file named twice counts once, in the window and on the command line.
    void comparisonRunsEveryRunAgain() {
        const QString a =
            write("a.json",
                  groupFile("Grupo A",
                            {runEntry("25", "695.42", "12", at25, R"("T2": 33.09, "Mevap": 0.014)"),
                             runEntry("40", "695.42", "12", at40, R"("T2": 49.02)")}));
        QByteArray doctored = at25;
        doctored.replace("33.59", "32.00");
        const QString b =
            write("b.json",
                  groupFile("Grupo B", {runEntry("25", "695.42", "12", doctored, R"("T2": 32.00)"),
                                        runEntry("40", "695.42", "12", at40, R"("T2": 47.47)")}));
        const QString c =
            write("c.json",
                  groupFile("Grupo C", {runEntry("70", "740", "30", at70, R"("T2": 72, "T4": 88)"),
                                        runEntry("20", "740", "30", at70, R"("T2": 21)")}));
        const QString again = scratch_.filePath(QStringLiteral("../%1/a.json"))
                                  .arg(QFileInfo(scratch_.path()).fileName());

        ScriptedDialogs scripted;
        CompareWindow w;
        w.setDataDirectory(QStringLiteral(TERVAL_APP_DIR));
        QCOMPARE(w.addFiles({a, b, c, again}), QString());
        QVERIFY2(scripted.messages.isEmpty(), qPrintable(scripted.lastText()));
        QCOMPARE(w.sessions().size(), 3);

        QTableWidget* runs = control<QTableWidget>(w, "tblEjecuciones");
        QCOMPARE(runs->rowCount(), 6);
        const auto item = [](QTableWidget* t, int row, const QString& title) {
            for (int col = 0; col < t->columnCount(); ++col)
                if (t->horizontalHeaderItem(col)->text() == title)
                    return t->item(row, col);
            return static_cast<QTableWidgetItem*>(nullptr);
        };
        const auto cell = [&](int row, const char* title) {
            QTableWidgetItem* i = item(runs, row, QString::fromUtf8(title));
            return i ? i->text() : QStringLiteral("(no column)");
        };
        const struct {
            int row;
            const char* title;
            QString text;
        } cells[] = {
            {0, "Comprobación con el modelo", "coincide"},
            {0, "ΔT2 (K)", "0.50"},
            {0, "ΔMevap (%)", "2.0"},
            {1, "ΔT2 (K)", "-1.00"},
            {2, "Comprobación con el modelo",
             "difiere del archivo: T2 32.00 en el archivo, 33.59 ahora"},
            {2, "T2 simulado (ºC)", "33.59"},
            {2, "ΔT2 (K)", "1.59"},
            {4, "T4 simulado (ºC)", "99.21"},
            {4, "T4 medido (ºC)", "88.00"},
            {4, "ΔT4 (K)", ""},
            {4, "ΔT2 (K)", "0.56"},
            {4, "T4 sin sobrecalentamiento", "sí: no se compara con el T4 medido"},
            {5, "T2 simulado (ºC)", ""},
            {5, "T2 medido (ºC)", "21.00"},
            {5, "ΔT2 (K)", ""},
            {5, "T4 sin sobrecalentamiento", ""},
        };
        for (const auto& expected : cells)
            QVERIFY2(cell(expected.row, expected.title) == expected.text,
                     qPrintable(QStringLiteral("row %1, %2: %3")
                                    .arg(expected.row)
                                    .arg(QString::fromUtf8(expected.title),
                                         cell(expected.row, expected.title))));
        QVERIFY(cell(5, "Comprobación con el modelo")
                    .startsWith(QStringLiteral("el modelo no da resultados ahora (")));
        QVERIFY(item(runs, 4, QStringLiteral("T4 simulado (ºC)"))
                    ->toolTip()
                    .contains(QStringLiteral("no lo compare con el T4 medido")));

        QTableWidget* means = control<QTableWidget>(w, "tblMedias");
        QCOMPARE(means->rowCount(), 3);
        const auto mean = [&](int row, const char* title) {
            QTableWidgetItem* i = item(means, row, QString::fromUtf8(title));
            return i ? i->text() : QStringLiteral("(no column)");
        };
        const struct {
            int row;
            const char* title;
            const char* text;
        } expectedMeans[] = {
            {0, "|ΔT2| medio (K)", "0.75"},
            {0, "n ΔT2", "2"},
            {0, "|ΔMevap| medio (%)", "2.0"},
            {0, "n ΔMevap", "1"},
            {0, "Difieren del archivo", "0"},
            {1, "|ΔT2| medio (K)", "1.07"},
            {1, "n ΔT2", "2"},
            {1, "Difieren del archivo", "1"},
            {2, "|ΔT2| medio (K)", "0.56"},
            {2, "n ΔT2", "1"},
            {2, "|ΔT4| medio (K)", ""},
            {2, "n ΔT4", "0"},
            {2, "Sin resultados ahora", "1"},
        };
        for (const auto& expected : expectedMeans)
            QVERIFY2(mean(expected.row, expected.title) == QString::fromUtf8(expected.text),
                     qPrintable(QStringLiteral("means row %1, %2: %3")
                                    .arg(expected.row)
                                    .arg(QString::fromUtf8(expected.title),
                                         mean(expected.row, expected.title))));

        // The CSV and the command line: the same, the file named twice once.
        const QString csv = scratch_.filePath(QStringLiteral("rehecha.csv"));
        QCOMPARE(w.exportCsv(csv, run::CsvDialect::Point), QString());
        const QByteArray written = readAll(csv);
        QCOMPARE(written.count("\r\n"), 1 + 6 + 1 + 1 + 3);
        QVERIFY(written.contains(",0.75,2,"));
        QVERIFY(written.contains("difiere del archivo: T2 32.00 en el archivo"));
        QProcess estudio;
        estudio.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                      {"--comparar", a, b, c, again, "--csv", "punto"});
        QVERIFY(estudio.waitForFinished(60000));
        QCOMPARE(estudio.exitCode(), 0);
        QCOMPARE(estudio.readAllStandardOutput(), written);
        // Without an engine to run them again, no comparison.
        estudio.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                      {"--comparar", a, "--datos", scratch_.path()});
        QVERIFY(estudio.waitForFinished(60000));
        QCOMPARE(estudio.exitCode(), 1);
        QVERIFY(estudio.readAllStandardError().contains("kalvex"));
        QVERIFY(estudio.readAllStandardOutput().isEmpty());

        const QString pdf = scratch_.filePath(QStringLiteral("rehecha.pdf"));
        QCOMPARE(w.exportReport(pdf), QString());
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        // (The PDF's text writes "fi" as one sign.)
        for (const char* expected :
             {"1.07", "0.75", "32.00", "no se compara", "n ΔT2", "33.59", "88.00"})
            QVERIFY2(words.contains(QString::fromUtf8(expected)), expected);
    }

    // The comparison window's dialogs: several sessions chosen at once from the data directory,
    // the exports saved under the names the dialog suggests for today, in the form chosen from
    // the button's menu; a cancelled dialog changes nothing, a failed save says so.
    void comparisonDialogs() {
        const QStringList files = threeSessions();
        ScriptedDialogs scripted;
        CompareWindow w;
        w.setDataDirectory(QStringLiteral(TERVAL_APP_DIR));
        QPushButton* add = control<QPushButton>(w, "btnAnadir");
        scripted.chooseMany(files);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(scripted.fileRequests.size(), 1);
        const dialogs::FileRequest opened = scripted.lastFileRequest();
        QCOMPARE(opened.kind, dialogs::FileRequest::Kind::OpenMany);
        QCOMPARE(opened.parent, &w);
        QCOMPARE(opened.caption, QStringLiteral("Sesiones de los grupos"));
        QCOMPARE(opened.directory, QFileInfo(autosavePath()).absolutePath());
        QCOMPARE(opened.filter,
                 QStringLiteral("Sesiones de laboratorio (*.json);;Todos los archivos (*)"));
        QCOMPARE(w.sessions().size(), 3);
        QTest::mouseClick(add, Qt::LeftButton); // cancelled
        QCOMPARE(w.sessions().size(), 3);

        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QList<QAction*> forms =
            control<QPushButton>(w, "btnCsv")->menu()->actions(); // semicolons, then commas
        QCOMPARE(forms.size(), 2);
        const QString csv = scratch_.filePath(QStringLiteral("grupos.csv"));
        scripted.choose(csv);
        forms[1]->trigger();
        const dialogs::FileRequest savedCsv = scripted.lastFileRequest();
        QCOMPARE(savedCsv.kind, dialogs::FileRequest::Kind::Save);
        QCOMPARE(savedCsv.caption, QString());
        QCOMPARE(savedCsv.filter, QStringLiteral("Archivos CSV (*.csv)"));
        QCOMPARE(QFileInfo(savedCsv.directory).fileName(),
                 QStringLiteral("comparacion-sesiones-%1.csv").arg(today));
        QVERIFY(readAll(csv).startsWith("\xEF\xBB\xBFGrupo,N\xC2\xBA,"));
        scripted.choose(csv);
        forms[0]->trigger();
        QVERIFY(readAll(csv).startsWith("\xEF\xBB\xBFGrupo;N\xC2\xBA;"));

        const QString pdf = scratch_.filePath(QStringLiteral("grupos.pdf"));
        scripted.choose(pdf);
        QPushButton* report = control<QPushButton>(w, "btnPdf");
        QTest::mouseClick(report, Qt::LeftButton);
        const dialogs::FileRequest savedPdf = scripted.lastFileRequest();
        QCOMPARE(savedPdf.filter, QStringLiteral("Documentos PDF (*.pdf)"));
        QCOMPARE(QFileInfo(savedPdf.directory).fileName(),
                 QStringLiteral("comparacion-sesiones-%1.pdf").arg(today));
        QVERIFY(readAll(pdf).startsWith("%PDF"));
        QVERIFY2(scripted.messages.isEmpty(), qPrintable(scripted.lastText()));

        const QString nowhere = scratch_.filePath(QStringLiteral("no-existe/grupos.pdf"));
        scripted.choose(nowhere);
        QTest::mouseClick(report, Qt::LeftButton);
        QCOMPARE(scripted.messages.size(), 1);
        QCOMPARE(scripted.messages[0].title, QStringLiteral("AVISO"));
        QCOMPARE(scripted.fileRequests.size(), 6);
    }

    // The window and the command line read the files and never change them; a damaged one is
    // named and left out, the others compared.
    void filesOnlyRead() {
        const QStringList files = threeSessions();
        const QString damaged = write("rota.json", "{\"formato\": ");
        QList<QPair<QByteArray, QDateTime>> before;
        for (const QString& f : files)
            before << qMakePair(readAll(f), QFileInfo(f).lastModified());

        ScriptedDialogs scripted;
        CompareWindow w;
        w.setDataDirectory(QStringLiteral(TERVAL_APP_DIR));
        const QString problem = w.addFiles(files + QStringList{damaged});
        QVERIFY(problem.contains(QStringLiteral("rota.json")));
        QCOMPARE(scripted.messages.size(), 1);
        QCOMPARE(w.sessions().size(), 3);
        w.addFiles({files[0]}); // again: in its place, not twice
        QCOMPARE(control<QTableWidget>(w, "tblEjecuciones")->rowCount(), 4);
        QCOMPARE(control<QTableWidget>(w, "tblMedias")->rowCount(), 3);

        const QString csv = scratch_.filePath(QStringLiteral("comparacion.csv"));
        QCOMPARE(w.exportCsv(csv, run::CsvDialect::Point), QString());
        const QString pdf = scratch_.filePath(QStringLiteral("comparacion.pdf"));
        QCOMPARE(w.exportReport(pdf), QString());
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        // Means of what the engine gives now at 25 ºC and 12 GPM: T2 33.59, T4 109.86.
        for (const char* expected : {"Grupo 1", "Grupo 2", "Ana, Luis", "6.16", "14.86", "antigua"})
            QVERIFY2(words.contains(QString::fromUtf8(expected)), expected);
        // The condenser's solution stands whole in its narrow column, never "iterati" over "va".
        QVERIFY(words.contains(QStringLiteral("\niterativa\n")));

        QProcess estudio;
        estudio.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                      QStringList{"--comparar"} + files + QStringList{"--csv", "punto"});
        QVERIFY(estudio.waitForFinished(60000));
        QCOMPARE(estudio.exitCode(), 0);
        QCOMPARE(estudio.readAllStandardOutput(), readAll(csv));
        estudio.start(QStringLiteral(TERVAL_APP_DIR "/terval-estudio"),
                      {"--comparar", files[0], damaged});
        QVERIFY(estudio.waitForFinished(60000));
        QCOMPARE(estudio.exitCode(), 2);
        QVERIFY(estudio.readAllStandardError().contains("rota.json"));

        for (int i = 0; i < files.size(); ++i) {
            QCOMPARE(readAll(files[i]), before[i].first);
            QCOMPARE(QFileInfo(files[i]).lastModified(), before[i].second);
        }
    }

#ifdef Q_OS_UNIX
    // A file to compare that is a pipe nobody writes to, an endless device or a file beyond the
    // size limit is refused at once, naming the file and why, by the window and by
    // terval-estudio --comparar (read in a child first, so that a reader that waits fails here
    // instead of hanging).
    void filesThatCannotBeComparedAreRefusedAtOnce_data() {
        strange::addKinds();
    }
    void filesThatCannotBeComparedAreRefusedAtOnce() {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        QTemporaryDir files;
        const QString file = strange::make(strange::Kind(kind), files, QStringLiteral("g9.json"));
        QVERIFY(!file.isEmpty());
        const QString problem = QStringLiteral("No se pudo abrir el archivo %1: %2.")
                                    .arg(QDir::toNativeSeparators(file), reason);
        const std::optional<QString> read = strange::answerWithin(1000, [&file] {
            GroupSession session;
            return readSessionFile(file, &session);
        });
        QVERIFY2(read, "no answer within a second");
        QCOMPARE(*read, problem);

        ScriptedDialogs scripted;
        CompareWindow w;
        w.setDataDirectory(QStringLiteral(TERVAL_APP_DIR));
        const QString good = threeSessions().first();
        QVERIFY(w.addFiles({good, file}).contains(problem));
        QCOMPARE(scripted.messages.size(), 1);
        QCOMPARE(w.sessions().size(), 1);

        // As quickly as a file that does not exist, give or take a second.
        const QString estudio = QStringLiteral(TERVAL_APP_DIR "/terval-estudio");
        const strange::Run missing = strange::runWithin(
            60000, estudio, {"--comparar", good, files.filePath(QStringLiteral("no-hay.json"))});
        QCOMPARE(missing.exitCode, 2);
        const strange::Run refused = strange::runWithin(int(missing.milliseconds) + 1000, estudio,
                                                        {"--comparar", good, file});
        QCOMPARE(refused.exitCode, 2);
        QCOMPARE(QString::fromUtf8(refused.err),
                 QStringLiteral("terval-estudio: ") + problem + '\n');
    }
#endif

    // A new group's name is its file's name too: the dialog takes up to 60 characters, says so,
    // and refuses a longer name, or one whose file's name would be too long; a group that has
    // its file keeps its name.
    void groupNamesTheDialogTakes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("note");
        const QString limit = QStringLiteral("Hasta 60 caracteres.");
        QTest::newRow("60 characters") << QString(60, 'g') << true << limit;
        QTest::newRow("61 characters")
            << QString(61, 'g') << false
            << "El nombre del grupo tiene 61 caracteres; se admiten hasta 60.";
        QTest::newRow("60 characters between blanks, which do not count")
            << (QStringLiteral("  ") + QString(60, 'g') + QStringLiteral("  ")) << true << limit;
        QTest::newRow("60 accented letters, each one character")
            << QString(60, QChar(0xF1)) << true << limit;
        QTest::newRow("60 Greek letters: its file is named by their 240 hexadecimal digits")
            << QString(60, QChar(0x3B1)) << false
            << "Con este nombre el archivo de la sesión del grupo tendría un nombre demasiado "
               "largo para el sistema de archivos: acórtelo.";
        QTest::newRow("a known group's long name") << QString(61, 'k') << true << limit;
        QTest::newRow("empty") << QString() << false << limit;
    }
    void groupNamesTheDialogTakes() {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        QFETCH(QString, note);
        const Group known{QString(61, 'k'), {}};
        GroupDialog dialog({known}, Group{});
        control<QComboBox>(dialog, "cmbGrupo")->setCurrentText(name);
        QCOMPARE(control<QLabel>(dialog, "lblLimite")->text(), note);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QCOMPARE(buttons->button(QDialogButtonBox::Ok)->isEnabled(), taken);
    }

    // A group only the open practice names has no session yet: the note says it is the
    // practice's, and its students come along as a known group's do.
    void practiceGroupNotSaidToHaveASession() {
        GroupDialog dialog({Group{QStringLiteral("Grupo A"), {QStringLiteral("Ana")}},
                            Group{QStringLiteral("Grupo B"), {QStringLiteral("Eva")}}},
                           Group{}, nullptr, 1);
        auto* name = control<QComboBox>(dialog, "cmbGrupo");
        auto* note = control<QLabel>(dialog, "lblLimite");
        name->setCurrentText(QStringLiteral("grupo a"));
        QVERIFY(
            note->text().startsWith(QStringLiteral("Es el grupo «Grupo A», que ya tiene sesión")));
        name->setCurrentText(QStringLiteral("grupo b"));
        QCOMPARE(note->text(),
                 QStringLiteral("Es el grupo «Grupo B» de la práctica: se conserva su nombre, y "
                                "sus alumnos se muestran debajo para corregirlos."));
        QCOMPARE(dialog.group(), (Group{QStringLiteral("Grupo B"), {QStringLiteral("Eva")}}));
    }
};

QTEST_MAIN(TestGroups)
#include "tst_groups.moc"
