#include "engine.h"

#include "archivos.h"
#include "salidas.h"
#include "traza.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace run {

namespace {

// The numbers at the start of one tab-separated line of the results file.
bool numbersOf(const QByteArray& line, int count, double* out) {
    int n = 0;
    for (const QByteArray& field : line.split('\t')) {
        const QByteArray f = field.trimmed();
        if (f.isEmpty())
            continue;
        if (n == count)
            break;
        bool ok = false;
        const double v = f.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        out[n++] = v;
    }
    return n == count;
}

// The engine's standard error, as readable text: UTF-8 when it is valid UTF-8, else Latin-1.
QString readableText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text.trimmed();
}

// What an exit code of the engine means to the student.
QString exitSentence(int code) {
    switch (code) {
    case SALIDA_PASS:
        return QStringLiteral("El programa de simulación no aceptó los datos de entrada "
                              "(PASS.txt).");
    case SALIDA_TABLA:
        return QStringLiteral("El programa de simulación no pudo leer una de sus tablas de "
                              "propiedades.");
    case SALIDA_PASADAS:
        return QStringLiteral("La simulación no convergió para estas condiciones.");
    case SALIDA_NO_NUMERO:
        return QStringLiteral("La simulación no dio un resultado numérico válido para estas "
                              "condiciones.");
    case SALIDA_RESULTADOS:
        return QStringLiteral("El programa de simulación no pudo escribir el fichero de "
                              "resultados (resultados.txt).");
    case SALIDA_SIN_SOLUCION:
        return QStringLiteral(
            "El modelo de la unidad no tiene solución física para estas condiciones; no es un "
            "fallo del programa. Para qué condiciones responde el modelo lo explican el README y "
            "el manual (Ayuda > Manual del simulador, «¿Cuándo responde el modelo?»).");
    default:
        return QStringLiteral("El programa de simulación terminó con el código de error %1.")
            .arg(code);
    }
}

} // namespace

QString solutionName(Solution solution) {
    return solution == Solution::Direct ? QStringLiteral("directa") : QStringLiteral("iterativa");
}

std::optional<Solution> solutionNamed(const QString& name) {
    for (Solution s : {Solution::Iterative, Solution::Direct})
        if (name == solutionName(s))
            return s;
    return std::nullopt;
}

QString t4WithoutSuperheatingNote() {
    // In lines of a tooltip's width.
    return QStringLiteral("T4 es aquí la temperatura de saturación a la presión ambiente:\n"
                          "el modelo no encontró sobrecalentamiento del vapor en este punto\n"
                          "(la ecuación de la sección de sobrecalentamiento no tiene solución\n"
                          "por debajo de la temperatura de la pared interior de los tubos).");
}

QString readResults(const QString& path, Results* results, Echo* echo) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("El programa de simulación terminó, pero no se encontró el fichero "
                              "de resultados (resultados.txt).");
    const QList<QByteArray> lines = file.readAll().split('\n');
    double inputs[4], ambient[2], temperatures[5], flows[2];
    const bool complete = lines.size() >= 11 && numbersOf(lines[2], 4, inputs) &&
                          numbersOf(lines[4], 2, ambient) && numbersOf(lines[8], 5, temperatures) &&
                          numbersOf(lines[10], 2, flows);
    if (!complete)
        return QStringLiteral("El fichero de resultados (resultados.txt) está incompleto o no "
                              "tiene la forma esperada.");
    *results = {temperatures[0], temperatures[1], temperatures[2], temperatures[3],
                temperatures[4], flows[0],        flows[1],        Solution::Iterative};
    if (echo)
        *echo = {inputs[0], inputs[1], inputs[2], inputs[3], ambient[0], ambient[1]};
    return QString();
}

bool echoes(const Echo& echo, const RunInput& sent) {
    // The engine holds its inputs as floats and writes them rounded to 3 or 2 decimals: one
    // unit of the last decimal covers both.
    auto same = [](double written, double value, int decimals) {
        return std::fabs(written - value) <= std::pow(10.0, -decimals);
    };
    return same(echo.pressure, sent.pressure, 3) && same(echo.level, sent.level, 3) &&
           same(echo.t1Celsius, inletCelsius(sent), 2) && same(echo.rotameter, sent.rotameter, 3) &&
           same(echo.tamb, sent.tamb, 2) && same(echo.pamb, sent.pamb, 2);
}

QString RunOutcome::reason() const {
    switch (outcome) {
    case Outcome::Ok:
        return QStringLiteral("ok");
    case Outcome::NotStarted:
        return QStringLiteral("no se pudo iniciar");
    case Outcome::TimedOut:
        return QStringLiteral("tiempo agotado");
    case Outcome::Cancelled:
        return QStringLiteral("cancelado");
    case Outcome::Crashed:
        return QStringLiteral("terminó de forma anormal");
    case Outcome::BadResults:
        return QStringLiteral("resultados incompletos");
    case Outcome::Foreign:
        return QStringLiteral("resultados de otros datos");
    case Outcome::Failed:
        break;
    }
    switch (exitCode) {
    case SALIDA_PASS:
        return QStringLiteral("datos no válidos");
    case SALIDA_TABLA:
        return QStringLiteral("error en una tabla");
    case SALIDA_PASADAS:
        return QStringLiteral("no converge");
    case SALIDA_NO_NUMERO:
        return QStringLiteral("sin valor numérico");
    case SALIDA_RESULTADOS:
        return QStringLiteral("no se pudo escribir resultados");
    case SALIDA_SIN_SOLUCION:
        return QStringLiteral("sin solución física");
    default:
        return QStringLiteral("error %1").arg(exitCode);
    }
}

QString RunOutcome::message() const {
    QString sentence;
    switch (outcome) {
    case Outcome::Ok:
        return QString();
    case Outcome::NotStarted:
        // engineMessage holds the program's path.
        return QStringLiteral("No se pudo iniciar el programa de simulación (%1).")
            .arg(engineMessage);
    case Outcome::TimedOut:
        sentence = QStringLiteral("La simulación no terminó en %1 segundos y se detuvo.")
                       .arg(timeLimitMs / 1000.0);
        break;
    case Outcome::Cancelled:
        sentence = QStringLiteral("La simulación se canceló.");
        break;
    case Outcome::Crashed:
        sentence = QStringLiteral("El programa de simulación terminó de forma anormal.");
        break;
    case Outcome::BadResults:
        sentence = QStringLiteral("El programa de simulación terminó sin dejar resultados "
                                  "completos (resultados.txt).");
        break;
    case Outcome::Foreign:
        return QStringLiteral("El fichero de resultados (resultados.txt) no corresponde a los "
                              "datos de esta simulación: otro programa ha escrito en el mismo "
                              "directorio a la vez. No se muestran sus números; pulse "
                              "CALCULAR!!!! de nuevo.");
    case Outcome::Failed:
        sentence = exitSentence(exitCode);
        // The engine's line for this case says nothing the sentence does not.
        if (exitCode == SALIDA_SIN_SOLUCION)
            return sentence;
        break;
    }
    // The engine's line says which field, table or loop; its program name adds nothing.
    QString detail = engineMessage;
    if (detail.startsWith(QLatin1String("kalvex: ")))
        detail.remove(0, 8);
    if (!detail.isEmpty())
        sentence += QStringLiteral("\n\nDetalle: ") + detail;
    return sentence;
}

QString enginePath(const QString& directory) {
    QString program = QDir::toNativeSeparators(directory);
    if (!program.endsWith(QDir::separator()))
        program += QDir::separator();
    program += QStringLiteral("kalvex");
#ifdef Q_OS_WIN
    program += QStringLiteral(".exe");
#endif
    return program;
}

namespace {

// The line of a condenser solved directly, looked for in the trace.
QByteArrayView directLine() {
    return QByteArrayView(TRAZA_CONDENSADOR_DIRECTO,
                          qsizetype(sizeof TRAZA_CONDENSADOR_DIRECTO) - 1);
}

} // namespace

// Reads the engine's standard output from a pipe of its own until the engine closes it (or it
// is told to stop), keeping only whether the line was in it.
struct EngineRun::TraceReader {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> direct{false};

#ifdef Q_OS_UNIX
    explicit TraceReader(int fd) {
        thread = std::thread([this, fd] {
            const QByteArrayView line = directLine();
            QByteArray buffer(1 << 16, Qt::Uninitialized);
            qsizetype kept = 0; // the end of the earlier piece, where the line may start
            bool seen = false;
            for (;;) {
                struct pollfd p = {fd, POLLIN, 0};
                const int ready = ::poll(&p, 1, 100);
                if (ready < 0 && errno != EINTR)
                    break;
                if (ready <= 0) {
                    if (stop)
                        break;
                    continue;
                }
                const ssize_t n = ::read(fd, buffer.data() + kept, size_t(buffer.size() - kept));
                if (n < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;
                if (n <= 0)
                    break;
                const qsizetype size = kept + n;
                if (!seen && QByteArrayView(buffer.constData(), size).contains(line))
                    seen = true;
                kept = std::min<qsizetype>(size, line.size() - 1);
                std::memmove(buffer.data(), buffer.constData() + size - kept, size_t(kept));
            }
            ::close(fd);
            direct = seen;
        });
    }
#endif
    ~TraceReader() {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
    TraceReader(const TraceReader&) = delete;
    TraceReader& operator=(const TraceReader&) = delete;
};

EngineRun::EngineRun(const QString& program, const QString& workingDirectory, QObject* parent)
    : QObject(parent), program_(program), directory_(workingDirectory) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!process_)
            return;
        timedOut_ = true;
        process_->kill();
    });
}

EngineRun::~EngineRun() {
    if (!process_)
        return;
    process_->disconnect(this);
    process_->kill();
    process_->waitForFinished(3000);
    delete process_;
    reader_.reset();
}

// Waits for the thread reading the trace to end (the engine has ended, so its pipe is closed)
// and takes what it found.
void EngineRun::endTraceReader() {
    if (!reader_)
        return;
    if (reader_->thread.joinable())
        reader_->thread.join();
    direct_ = reader_->direct;
    reader_.reset();
}

bool EngineRun::isRunning() const {
    return process_ != nullptr;
}

void EngineRun::start() {
    if (process_)
        return;
    timedOut_ = cancelled_ = direct_ = false;
    traceTail_.clear();
    process_ = new QProcess(this);
    process_->setProgram(program_);
    process_->setWorkingDirectory(directory_);
    process_->setStandardInputFile(QProcess::nullDevice());
    // The trace is not shown, only kept when asked for; otherwise the engine writes none, only
    // the line of a condenser solved directly, which is looked for. The engine's error line is
    // shown.
    if (!keepTrace_)
        process_->setArguments({QString::fromLatin1(OPCION_SIN_TRAZA)});
    int trace[2] = {-1, -1};
#ifdef Q_OS_UNIX
    if (!keepTrace_ && !ignoreTrace_ && ::pipe2(trace, O_CLOEXEC) != 0)
        trace[0] = trace[1] = -1;
#endif
    if (keepTrace_) {
        process_->setStandardOutputFile(QDir(directory_).filePath(QLatin1String(traceFileName)));
    } else if (ignoreTrace_) {
        process_->setStandardOutputFile(QProcess::nullDevice());
    } else if (trace[1] >= 0) {
#ifdef Q_OS_UNIX
        // The engine's standard output is the pipe's end, set in place of the null device
        // once the engine's process has its channels.
        process_->setStandardOutputFile(QProcess::nullDevice());
        const int end = trace[1];
        process_->setChildProcessModifier([end] { ::dup2(end, STDOUT_FILENO); });
#endif
    } else {
        connect(process_, &QProcess::readyReadStandardOutput, this, &EngineRun::readTrace);
    }
#ifdef Q_OS_WIN
    process_->setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* args) { args->flags |= CREATE_NO_WINDOW; });
#endif
    connect(process_, &QProcess::finished, this, &EngineRun::processFinished);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        RunOutcome outcome;
        outcome.outcome = Outcome::NotStarted;
        outcome.engineMessage = QDir::toNativeSeparators(program_);
        finish(outcome);
    });
    timer_.start(timeLimitMs_);
    process_->start();
#ifdef Q_OS_UNIX
    if (trace[1] >= 0) {
        // The engine has its copy (or never started): the pipe ends when the engine does.
        ::close(trace[1]);
        reader_ = std::make_unique<TraceReader>(trace[0]);
    }
#else
    Q_UNUSED(trace);
#endif
}

void EngineRun::cancel() {
    if (!process_)
        return;
    cancelled_ = true;
    process_->kill();
}

// The trace is not kept: only the line of a condenser solved directly is looked for, across the
// ends of the pieces it comes in.
void EngineRun::readTrace() {
    if (process_)
        lookForDirectLine(process_->readAllStandardOutput());
}

void EngineRun::lookForDirectLine(const QByteArray& piece) {
    const QByteArrayView line = directLine();
    traceTail_ += piece;
    if (!direct_ && traceTail_.contains(line))
        direct_ = true;
    if (traceTail_.size() >= line.size())
        traceTail_ = traceTail_.right(line.size() - 1);
}

void EngineRun::processFinished(int exitCode, QProcess::ExitStatus status) {
    if (keepTrace_) {
        // The trace kept in its file, read through in pieces.
        QFile trace(QDir(directory_).filePath(QLatin1String(traceFileName)));
        if (trace.open(QIODevice::ReadOnly))
            while (!direct_ && !trace.atEnd())
                lookForDirectLine(trace.read(1 << 20));
    } else if (reader_) {
        endTraceReader();
    } else {
        readTrace();
    }
    RunOutcome outcome;
    outcome.timeLimitMs = timeLimitMs_;
    outcome.engineMessage = readableText(process_->readAllStandardError());
    if (cancelled_) {
        outcome.outcome = Outcome::Cancelled;
    } else if (timedOut_) {
        outcome.outcome = Outcome::TimedOut;
    } else if (status == QProcess::CrashExit) {
        outcome.outcome = Outcome::Crashed;
    } else if (exitCode != SALIDA_BIEN) {
        outcome.outcome = Outcome::Failed;
        outcome.exitCode = exitCode;
    } else {
        outcome.exitCode = exitCode;
        Results results{};
        Echo echo{};
        const QString failure = readResults(
            QDir(directory_).filePath(QString::fromLatin1(ARCHIVO_RESULTADOS)), &results, &echo);
        if (!failure.isEmpty()) {
            outcome.outcome = Outcome::BadResults;
        } else if (expected_ && !echoes(echo, *expected_)) {
            outcome.outcome = Outcome::Foreign;
        } else {
            outcome.outcome = Outcome::Ok;
            results.solution = direct_ ? Solution::Direct : Solution::Iterative;
            outcome.results = results;
        }
    }
    finish(outcome);
}

void EngineRun::finish(RunOutcome outcome) {
    timer_.stop();
    endTraceReader();
    if (process_) {
        process_->disconnect(this);
        process_->deleteLater();
        process_ = nullptr;
    }
    emit finished(outcome);
}

} // namespace run
