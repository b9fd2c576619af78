// terval-estudio: the parameter study from the command line. It runs the same study as the
// window "Estudio paramétrico" and writes its table as CSV.

#include "run/barometer.h"
#include "run/checks.h"
#include "run/export.h"
#include "run/flow.h"
#include "run/numbers.h"
#include "run/practice.h"
#include "run/rundir.h"
#include "run/stop.h"
#include "run/study.h"
#include "run/wholefile.h"
#include "session/sessioncompare.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Exit codes.
const int kDone = 0;     // the study ran and its table was written
const int kNotRun = 1;   // the data directory or the output file does not serve
const int kBadInput = 2; // a bad option or value
// By shell custom a program ended by signal 2, SIGINT, reports 128 + 2 = 130. The same code is
// given here after the other hooked signals too.
const int kStopped = 130;

// Printed as it stands by main, so the defaults in brackets are a second copy: 25, 25, 700, 10, 73
// and 12 must change together with the fallbacks in readBase, and the option names with
// addOptions.
const char* const kHelp =
    R"(Uso: terval-estudio --variable t1|presion|nivel|rotametro --desde A --hasta B
                      (--puntos N | --paso S) [opciones]
       terval-estudio --practica F [opciones]
       terval-estudio --comparar SESION.json... [--csv coma|punto] [--salida FICHERO]

Estudio paramétrico del simulador TERVAL: varía una condición de operación desde A
hasta B, ejecuta kalvex una vez por punto (tantos a la vez como núcleos tiene la
máquina) y escribe la tabla de resultados en CSV.

Estudio:
  --variable V      la condición que varía: t1 (temperatura de entrada del agua de
                    enfriamiento, en la unidad de --unidad), presion (psig), nivel (cm)
                    o rotametro (lectura de la escala: lecturas enteras, los valores
                    se redondean a ellas y se dice cuáles)
  --desde A         primer valor
  --hasta B         último valor
  --puntos N        N puntos igualmente espaciados de A a B (2 o más)
  --paso S          un punto cada S desde A hacia B, y B el último (si S no
                    divide el rango, el último intervalo es más corto)
                    (como mucho 500 puntos en total, contando los dos métodos)

Caso base (los valores de inicio de la ventana principal o el punto de diseño, o los de
la práctica de --practica; cada opción dada manda sobre ellos):
  --practica F      toma el caso base de las condiciones de la práctica F; sin --variable,
                    varía la de su "variar", sin --desde y --hasta, recorre su rango, y sin
                    --puntos ni --paso, los de su "estudio": --practica F sola hace el
                    estudio que pide la práctica. Un estudio fuera de sus rangos se rechaza
                    (salvo que la práctica permita salir de ellos)
  --t1 V            temperatura de entrada del agua de enfriamiento (25)
  --unidad C|K|F    unidad de --t1 y de la variable t1 (C)
  --tamb V          temperatura ambiente, ºC (25)
  --barometro V     lectura del barómetro, mmHg (700); se corrige como en la ventana
                    principal, con temperatura.txt y latitud.txt
  --presion V       presión de operación, psig (10)
  --nivel V         nivel de los tubos, cm (73)
  --rotametro V     lectura del rotámetro (12)
  --metodo M        nueva, bibliografica o ambos (nueva)

Comparación de sesiones:
  --comparar F...   en lugar de un estudio, compara los archivos de sesión de laboratorio
                    F... (uno por grupo; un archivo nombrado dos veces cuenta una): ejecuta
                    de nuevo con kalvex las entradas de cada ejecución, y escribe en CSV
                    cada ejecución de cada grupo (las condiciones, los valores simulados que
                    da ahora el modelo y los medidos, las desviaciones, si el archivo tenía
                    otros resultados o el modelo ya no da ninguno, y si T4 es la temperatura
                    de saturación, que no se compara) y, tras una línea vacía, la desviación
                    absoluta media de cada grupo por magnitud con su número de valores (n).
                    Los archivos solo se leen.

Salida:
  --csv coma        campos separados por punto y coma, coma decimal (por defecto)
  --csv punto       campos separados por comas, punto decimal
  --salida FICHERO  escribe la tabla en FICHERO (por defecto, la salida estándar)
  --datos DIR       directorio con kalvex, sus tablas y las tablas de corrección
                    (por defecto, el directorio del programa)
  --help            muestra esta ayuda
  --version         muestra la versión

Columnas: 1-8 los ocho valores de PASS.txt del punto (T1 tal como se envía, temperatura
ambiente, presión ambiente corregida, presión, nivel, rotámetro, método 1/0, código de
unidad de T1), 9-13 T2 a T6 en ºC, 14-15 los dos flujos másicos de resultados.txt (kg/s),
16 el estado ("ok" o el motivo en palabras), 17-18 el caudal de agua de enfriamiento
que indica la lectura (L/min y kg/s), 19 la solución del condensador ("iterativa" o
"directa"), 20 "sí" cuando T4 es la temperatura de saturación a la presión ambiente por no
haber sobrecalentamiento ("no" si no); un punto sin resultados deja vacías 9-15, 19 y 20.
Los números se admiten con coma o con punto decimal.

Códigos de salida: 0 el estudio se ejecutó y se escribió su tabla (aunque algún punto no
tenga solución); 1 faltan kalvex o las tablas en el directorio de datos, o no se pudo
escribir la salida; 2 una opción o un valor no válidos; 130 interrumpido.
)";

// One line on standard error.
int fail(int code, QString text) {
    // Messages from the libraries may span several lines; they are folded into one. Standard error
    // keeps them out of a CSV that goes to standard output. The code is handed back so that
    // callers can write "return fail(...)"; main also uses it just to print a note and ignores the
    // code.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "terval-estudio: %s\n", text.simplified().toLocal8Bit().constData());
    return code;
}

// Everything the command line asks for.
struct Request {
    // Empty without --practica; readBase, readRange and main test it before they take defaults or
    // limits from it.
    std::optional<run::Practice> practice;
    // Filled in stages: readBase sets the base case and the methods, readRange the variable, its
    // ends and the step or points, and main the corrected pressure base.pamb last.
    run::StudyPlan plan;
    // The reading as given, in mmHg. The engine input is not this value but the corrected one main
    // puts in plan.base.pamb.
    double barometer = 700;
    run::CsvDialect dialect = run::CsvDialect::Comma;
    // Empty means standard output.
    QString output;
    QString dataDirectory;
};

// The value of a numeric option, or why it is not one.
std::optional<double> number(const QCommandLineParser& parser, const QString& name,
                             double defaultValue, QString* problem) {
    // An option not given yields the default and leaves *problem alone, so an empty result always
    // comes with a message in *problem.
    if (!parser.isSet(name))
        return defaultValue;
    const QString text = parser.value(name);
    const std::optional<double> value = run::parseNumber(text);
    if (!value)
        *problem = QStringLiteral("--%1 no es un número: \"%2\"").arg(name, text);
    return value;
}

// The value of an option that takes one of a few words; -1 with *problem set when it is none.
int choice(const QCommandLineParser& parser, const QString& name, const QStringList& words,
           int defaultIndex, QString* problem) {
    // The default index is returned unchecked, so the caller must pass one that is valid for its
    // own table.
    if (!parser.isSet(name))
        return defaultIndex;
    // The value is trimmed and lowered but the words are not, so the list must be in lower case: "
    // T1 " finds "t1", while a listed "T1" could never be found.
    const int index = words.indexOf(parser.value(name).trimmed().toLower());
    if (index < 0)
        *problem = QStringLiteral("--%1 admite %2, no \"%3\"")
                       .arg(name, words.join(QStringLiteral(", ")), parser.value(name));
    return index;
}

// First of the four readers main calls in turn. They share one signature and one convention: an
// empty string is success, any other text is the problem to report with kBadInput.
QString readPracticeFile(const QCommandLineParser& parser, Request* request) {
    if (!parser.isSet(QStringLiteral("practica")))
        return QString();
    const QString path = parser.value(QStringLiteral("practica"));
    // Read into a local first, so that request->practice is set only by a file that was read
    // without a problem.
    run::Practice practice;
    const QString problem = run::readPractice(path, &practice);
    if (!problem.isEmpty())
        return QStringLiteral("la práctica %1 no se puede usar: %2")
            .arg(QDir::toNativeSeparators(path), problem);
    request->practice = practice;
    return QString();
}

// Builds the base case from three layers: an option on the command line wins over the practice's
// condition, and that over the built-in value. With a practice that gives level 60, --nivel 50
// yields 50, no option yields 60, and a practice silent on the level yields 73.
QString readBase(const QCommandLineParser& parser, Request* request) {
    QString problem;
    run::RunInput& base = request->plan.base;
    run::Conditions given;
    if (request->practice)
        given = request->practice->conditions;
    // Built in the order of kTemperatureUnits, so that the index choice returns also selects the
    // unit there. Lowered because choice lowers what the user typed.
    QStringList letters;
    for (run::TemperatureUnit unit : run::kTemperatureUnits)
        letters << run::unitLetter(unit).toLower();
    const run::TemperatureUnit givenUnit = given.unit.value_or(run::TemperatureUnit::Celsius);
    const int unit = choice(parser, QStringLiteral("unidad"), letters,
                            letters.indexOf(run::unitLetter(givenUnit).toLower()), &problem);
    if (unit < 0)
        return problem;
    base.unit = run::kTemperatureUnits[unit];
    const QString newWord = run::methodWord(run::Method::NewCorrelation);
    const QString literatureWord = run::methodWord(run::Method::Literature);
    // The words and the methods array below run in parallel, and an entry added to one needs its
    // partner in the other. The accented spelling is a fourth word, index 3, and leads to the same
    // method as index 1. A practice can only preset index 0 or 1; both methods together must be
    // asked for with "ambos".
    const int method =
        choice(parser, QStringLiteral("metodo"),
               {newWord, literatureWord, QStringLiteral("ambos"), QStringLiteral("bibliográfica")},
               given.method == run::Method::Literature ? 1 : 0, &problem);
    if (method < 0)
        return problem;
    const run::StudyMethods methods[] = {run::StudyMethods::New, run::StudyMethods::Literature,
                                         run::StudyMethods::Both, run::StudyMethods::Literature};
    request->plan.methods = methods[method];
    // A base case holds a single method, so a study of both leaves NewCorrelation here and
    // plan.methods carries the real choice.
    base.method = request->plan.methods == run::StudyMethods::Literature
                      ? run::Method::Literature
                      : run::Method::NewCorrelation;
    // One row per numeric option: its name, the fallback already resolved between practice and
    // built-in value, and where the result goes.
    struct Field {
        const char* name;
        double defaultValue;
        double* target;
    } fields[] = {{"t1", given.t1.value_or(25), &base.t1},
                  {"tamb", given.tamb.value_or(25), &base.tamb},
                  {"barometro", given.barometer.value_or(700), &request->barometer},
                  {"presion", given.pressure.value_or(10), &base.pressure},
                  {"nivel", given.level.value_or(73), &base.level},
                  {"rotametro", given.rotameter.value_or(12), &base.rotameter}};
    for (const Field& f : fields) {
        // The first bad value ends the reading. The targets filled before it do no harm, since
        // main then exits without using the request.
        const std::optional<double> v =
            number(parser, QString::fromLatin1(f.name), f.defaultValue, &problem);
        if (!v)
            return problem;
        *f.target = *v;
    }
    return QString();
}

// Settles what varies, between which ends and in how many points. It must run after readBase,
// because the practice's range and step are converted to plan.base.unit.
QString readRange(const QCommandLineParser& parser, Request* request) {
    QString problem;
    run::StudyPlan& plan = request->plan;
    // The enum's number serves as an index into the word list below and is cast back afterwards,
    // so StudyVariable must keep the order t1, presion, nivel, rotametro. -1 stands for no
    // practice or a practice that names no variable.
    const int asked = request->practice && request->practice->vary
                          ? static_cast<int>(*request->practice->vary)
                          : -1;
    if (!parser.isSet(QStringLiteral("variable")) && asked < 0)
        return QStringLiteral("falta --variable (t1, presion, nivel o rotametro)");
    // When asked is -1 the test above has made sure --variable was given, so the default is not
    // used then; max merely keeps it a valid index.
    const int variable = choice(parser, QStringLiteral("variable"),
                                {QStringLiteral("t1"), QStringLiteral("presion"),
                                 QStringLiteral("nivel"), QStringLiteral("rotametro")},
                                std::max(asked, 0), &problem);
    if (variable < 0)
        return problem;
    plan.variable = static_cast<run::StudyVariable>(variable);
    // The practice's range of the variable, when it gives one, stands for both ends.
    const std::optional<run::PracticeRange> range =
        request->practice
            ? run::practiceStudyRange(*request->practice, plan.variable, plan.base.unit)
            : std::nullopt;
    // Each end is looked at by itself: with a practice range, --desde alone replaces the first
    // value and the last one still comes from the practice. Without a range both options are
    // required.
    for (const char* name : {"desde", "hasta"})
        if (!parser.isSet(QString::fromLatin1(name)) && !range)
            return QStringLiteral("falta --%1").arg(QString::fromLatin1(name));
    // The fallback 0 is never taken as a value: without a range the loop above has already
    // returned for a missing option.
    const std::optional<double> from =
        number(parser, QStringLiteral("desde"), range ? range->from : 0, &problem);
    const std::optional<double> to =
        number(parser, QStringLiteral("hasta"), range ? range->to : 0, &problem);
    // Both ends are parsed before this test, so when both are bad the message is the one for
    // --hasta, which was written last.
    if (!from || !to)
        return problem;
    plan.from = *from;
    plan.to = *to;
    const bool points = parser.isSet(QStringLiteral("puntos"));
    const bool step = parser.isSet(QStringLiteral("paso"));
    if (points && step)
        return QStringLiteral("indique --puntos N o --paso S (uno de los dos)");
    if (!points && !step) {
        // The study the practice asks for, when it asks for one of its variable.
        const run::Practice* practice = request->practice ? &*request->practice : nullptr;
        // The practice's step and points belong to its own variable. If --variable picks another
        // one, they are not borrowed and the user must give --puntos or --paso. An empty vary
        // equals no variable, so it fails this test as well.
        if (practice && practice->vary == plan.variable &&
            (practice->studyStep || practice->studyPoints)) {
            plan.step = run::practiceStudyStep(*practice, plan.base.unit);
            // A practice that fixes only a step leaves the plan's own point count as it was.
            plan.points = practice->studyPoints.value_or(plan.points);
            return QString();
        }
        return practice ? QStringLiteral("indique --puntos N o --paso S (la práctica no fija el "
                                         "paso ni los puntos de este estudio)")
                        : QStringLiteral("indique --puntos N o --paso S (uno de los dos)");
    }
    if (step) {
        // The default 0 is not reached, as --paso is known to be set here; an empty step therefore
        // means text that is no number, with the reason in problem.
        plan.step = number(parser, QStringLiteral("paso"), 0, &problem);
        return plan.step ? QString() : problem;
    }
    bool ok = false;
    // Only the form is tested here: "10.5" or "diez" fails, while "1" is a whole number and goes
    // on into the plan, which main passes to studyInputs for its verdict.
    plan.points = parser.value(QStringLiteral("puntos")).trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("--puntos no es un número entero: \"%1\"")
            .arg(parser.value(QStringLiteral("puntos")));
    return QString();
}

// Reads only the options about output and data directory, with no need of a base case or range,
// which is why compareSessions can call it on a fresh Request.
QString readOutput(const QCommandLineParser& parser, Request* request) {
    QString problem;
    const int csv = choice(parser, QStringLiteral("csv"),
                           {QStringLiteral("coma"), QStringLiteral("punto")}, 0, &problem);
    if (csv < 0)
        return problem;
    request->dialect = csv == 0 ? run::CsvDialect::Comma : run::CsvDialect::Point;
    // An option not given has an empty value, which writeCsv takes as standard output.
    request->output = parser.value(QStringLiteral("salida"));
    // Absolute: each engine is started from a run directory of its own, where a relative path
    // would name nothing.
    request->dataDirectory =
        parser.isSet(QStringLiteral("datos"))
            ? QFileInfo(parser.value(QStringLiteral("datos"))).absoluteFilePath()
            : QCoreApplication::applicationDirPath();
    return QString();
}

// Runs in signal context, where Qt calls are not allowed, so it only raises the stop request. The
// normal code notices it by asking stopRequested. C linkage matches the handler type of the C
// signal functions.
extern "C" void onSignal(int) {
    run::requestStop();
}

// Ctrl+C, a termination and the closing of the terminal stop the engines and remove the run
// directories first. A call the signal interrupts is not resumed, so that a write to a full
// pipe gives up.
void stopOnSignals() {
#ifdef Q_OS_UNIX
    // Zeroed flags leave out SA_RESTART, so a blocked write returns with EINTR instead of starting
    // again. That is the reason for sigaction here, as signal may turn restarting on.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
#else
    // SIGHUP is a POSIX signal; elsewhere only the two that standard C defines are hooked.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
#endif
}

// Runs the points and returns when all have ended, or after an interrupt.
bool runStudy(const QList<run::RunInput>& inputs, run::Study* study) {
    QEventLoop loop;
    // Connected before the start, so that no end of the study goes unheard. This signal is the
    // only thing that quits the loop, so after a cancel the study must still emit it.
    QObject::connect(study, &run::Study::finished, &loop, &QEventLoop::quit);
    QTimer watch;
    // Carries the signal handler's request into the event loop, at most about 50 ms late. It fires
    // again on each tick while the loop runs, so cancel may be called several times for one
    // interrupt.
    QObject::connect(&watch, &QTimer::timeout, study, [study] {
        if (run::stopRequested())
            study->cancel();
    });
    watch.start(50);
    // The handlers are in place from the first line of main, so a stop may have been asked for
    // during the checks; then no engine is started.
    if (run::stopRequested())
        return false;
    study->start(inputs);
    // A study that ended inside start has already emitted finished, and a quit sent to a loop not
    // yet running is lost. Entering the loop then would wait forever.
    if (study->isRunning())
        loop.exec();
    // The request counts even if the last point ended at the same moment: main then reports an
    // interrupt and writes no table.
    return !run::stopRequested();
}

// A table not written because the program was asked to stop (a reader that reads nothing held
// the write up) is an interrupt like one during the study.
int writeCsv(const Request& request, const QByteArray& csv) {
    QString failure;
    if (request.output.isEmpty()) {
#ifdef Q_OS_WIN
        // The CSV carries its own CR LF line ends: no text-mode translation on the way out.
        _setmode(_fileno(stdout), _O_BINARY);
        // A short count or a failed flush both mean failure: fwrite may only have filled the
        // buffer, and a full disk or closed pipe can show up first in the flush.
        const bool written =
            std::fwrite(csv.constData(), 1, csv.size(), stdout) == size_t(csv.size()) &&
            std::fflush(stdout) == 0;
#else
        // writeAll goes straight to the descriptor, past the buffer of stdout, so whatever is
        // buffered must go out first to keep the order.
        const bool written = std::fflush(stdout) == 0 && run::writeAll(STDOUT_FILENO, csv) == 0;
#endif
        if (!written)
            failure = QStringLiteral("no se pudo escribir la tabla");
    } else {
        failure = run::saveFileWhole(request.output, csv);
    }
    // The stop request is consulted only after a failure. A table that was written in full gives
    // kDone even when a signal arrived meanwhile.
    if (failure.isEmpty())
        return kDone;
    return run::stopRequested() ? fail(kStopped, QStringLiteral("interrumpido"))
                                : fail(kNotRun, failure);
}

// The result temperatures are asked for in Celsius whatever --unidad says, as the column list in
// the help promises; the unit option governs the input T1 only.
int writeTable(const Request& request, const run::Study& study) {
    return writeCsv(request,
                    run::studyCsv(study.points(), run::TemperatureUnit::Celsius, request.dialect));
}

// --comparar: the groups' sessions, read and never written, as one CSV.
int compareSessions(const QCommandLineParser& parser, Request* request) {
    // --comparar is a flag without a value, so the session files arrive as positional arguments.
    // The study path in main refuses those, hence the branch to here comes first.
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return fail(kBadInput, QStringLiteral("--comparar necesita uno o más archivos de sesión"));
    if (const QString problem = readOutput(parser, request); !problem.isEmpty())
        return fail(kBadInput, problem);
    // The flow's kg/s needs the water density of the data directory's tables.
    run::loadWaterDensity(request->dataDirectory);
    QList<session::GroupSession> sessions;
    // A file named twice is taken once, so that a group does not appear twice. The first file that
    // cannot be read ends the command before any run is repeated.
    for (const QString& file : session::distinctFiles(files)) {
        session::GroupSession read;
        if (const QString problem = session::readSessionFile(file, &read); !problem.isEmpty())
            return fail(kBadInput, problem);
        sessions << read;
    }
    // Every run's inputs run again: the comparison rests on what the engine gives now.
    const QString unchecked =
        session::recheckSessions(&sessions, request->dataDirectory, &run::stopRequested);
    // Asked before the problem text, because a recheck cut short by a signal should be reported as
    // an interrupt and not as an engine that does not serve.
    if (run::stopRequested())
        return fail(kStopped, QStringLiteral("interrumpido"));
    if (!unchecked.isEmpty())
        return fail(kNotRun, unchecked);
    return writeCsv(*request, session::comparisonCsv(sessions, request->dialect));
}

// The names here must match the strings the readers look up. Those in the loop take a value; the
// ones added singly are flags.
void addOptions(QCommandLineParser* parser) {
    for (const char* name :
         {"variable", "desde", "hasta", "puntos", "paso", "t1", "unidad", "tamb", "barometro",
          "presion", "nivel", "rotametro", "metodo", "csv", "salida", "datos", "practica"})
        parser->addOption(
            QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("valor")));
    // Added as a plain option, since main prints its own kHelp instead of a text generated by the
    // parser.
    parser->addOption(QCommandLineOption(QStringList{QStringLiteral("help"), QStringLiteral("h")}));
    parser->addOption(QCommandLineOption(QStringLiteral("comparar")));
    parser->addOption(QCommandLineOption(QStringLiteral("version")));
}

// Why the command line could not be parsed: an unknown option, or an option without its value
// (the parser names the option between quotes).
QString parseError(const QCommandLineParser& parser) {
    // Only the first unknown option is named.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("opción desconocida: --%1").arg(unknown.first());
    // The parser's sentence is not in the program's language, so just the quoted option is taken
    // from it: a text containing '--paso' becomes "falta el valor de --paso". Without a quoted
    // part the sentence is shown unchanged.
    const QRegularExpressionMatch quoted =
        QRegularExpression(QStringLiteral("'([^']+)'")).match(parser.errorText());
    return quoted.hasMatch() ? QStringLiteral("falta el valor de %1").arg(quoted.captured(1))
                             : parser.errorText();
}

// The data directory must hold the engine and its tables, and the barometer's tables, which
// it reads into *tables.
QString checkData(const Request& request, run::CorrectionTables* tables) {
    const QString dir = request.dataDirectory;
    if (!QFileInfo(run::enginePath(dir)).isExecutable())
        return QStringLiteral("no se encuentra el programa de simulación kalvex en %1")
            .arg(QDir::toNativeSeparators(dir));
    // A trial run directory, made only to learn whether one can be set up from dir. It reports the
    // problem once, before the study, and goes away when this function returns.
    const run::RunDirectory probe(dir);
    if (!probe.error().isEmpty())
        return probe.error();
    // The water density for the flow's kg/s column; without it the column stays empty.
    run::loadWaterDensity(dir);
    // Returns the loader's own problem text, empty when the tables were read, so success here is
    // success of the whole check.
    return run::loadCorrectionTables(dir, tables);
}

} // namespace

// Goes from cheap checks to costly work: options, data directory, pressure correction, practice
// limits, list of points, and only then the engines. Each stage that fails returns its exit code
// at once, so no engine of the study starts on a bad request.
int main(int argc, char* argv[]) {
    stopOnSignals();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    // Makes "-puntos 5" mean --puntos; by default Qt would read it as a row of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOptions(&parser);
    // parse only reports, whereas process would print its own message and exit, bypassing fail and
    // the exit codes of this program.
    if (!parser.parse(app.arguments()))
        return fail(kBadInput, parseError(parser));
    // Answered before any required option or the data directory is looked at, so help and version
    // work on an incomplete installation.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(kHelp, stdout);
        return kDone;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("terval-estudio %d.%d.%d\n", TERVAL_VERSION_MAJOR, TERVAL_VERSION_MINOR,
                    TERVAL_VERSION_PATCH);
        return kDone;
    }
    Request request;
    if (parser.isSet(QStringLiteral("comparar")))
        return compareSessions(parser, &request);
    if (!parser.positionalArguments().isEmpty())
        return fail(kBadInput, QStringLiteral("argumento no esperado: \"%1\"")
                                   .arg(parser.positionalArguments().first()));
    // The base case before the range: a practice's range of T1 is read in the unit of T1.
    for (const auto& read : {readPracticeFile, readBase, readRange, readOutput}) {
        // The practice file comes first of all, as the next two readers take their defaults from
        // it. The loop stops at the first problem.
        const QString problem = read(parser, &request);
        if (!problem.isEmpty())
            return fail(kBadInput, problem);
    }
    run::CorrectionTables tables;
    // After the options, so that a mistyped value gives kBadInput even where the engine is missing
    // too.
    const QString missing = checkData(request, &tables);
    if (!missing.isEmpty())
        return fail(kNotRun, missing);
    const std::optional<double> pamb =
        run::correctedPressure(tables, request.plan.base.tamb, request.barometer);
    if (!pamb)
        return fail(kBadInput, run::correctionProblem(request.plan.base.tamb, request.barometer));
    // None of the four study variables changes the ambient temperature or the barometer, so one
    // corrected pressure serves all points. It has to be in the base before the practice check and
    // studyInputs receive the plan.
    request.plan.base.pamb = *pamb;
    // A study keeps to the practice's ranges, as a run of the window does.
    if (request.practice && !request.practice->mayLeaveRanges)
        if (const QString outside =
                run::practiceStudyProblem(*request.practice, request.plan, request.barometer);
            !outside.isEmpty())
            return fail(kBadInput, outside);
    // Turns the plan into one input per run. A plan that cannot be expanded is a bad option, not a
    // failed run.
    QList<run::RunInput> inputs;
    if (const QString problem = run::studyInputs(request.plan, QLocale::c(), &inputs);
        !problem.isEmpty())
        return fail(kBadInput, problem);
    // What the points differ in from the range asked for, said before they run.
    if (const QString note = run::studyValuesNote(request.plan, QLocale::c()); !note.isEmpty())
        fail(kDone, note);

    run::Study study(request.dataDirectory);
    // An interrupted study writes nothing, not even the points already finished, so a table that
    // exists is never a partial study.
    if (!runStudy(inputs, &study))
        return fail(kStopped, QStringLiteral("interrumpido"));
    // A point without a solution is a row with its reason in the state column, not an error: the
    // exit code depends only on whether the table was written.
    return writeTable(request, study);
}
