#include "engine.h"

#include "archivos.h"
#include "salidas.h"
#include "traza.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <atomic>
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

// The engine's standard error, as readable text: UTF-8 when it is valid UTF-8, else Latin-1.
QString readableText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Latin-1 has a character for every byte, so the second decoding always gives some text.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text.trimmed();
}

} // namespace

QString solutionName(Solution solution) {
    return QString::fromStdString(core::solutionName(solution));
}

std::optional<Solution> solutionNamed(const QString& name) {
    return core::solutionNamed(name.toStdString());
}

QString t4WithoutSuperheatingNote() {
    return QString::fromStdString(core::t4WithoutSuperheatingNote());
}

SolutionText solutionText(const Results& results) {
    const core::SolutionText said = core::solutionText(results);
    return {QString::fromStdString(said.text), QString::fromStdString(said.tooltip)};
}

QString readResults(const QString& path, Results* results, Echo* echo) {
    QFile file(path);
    std::optional<std::string> contents;
    if (file.open(QIODevice::ReadOnly))
        contents = file.readAll().toStdString();
    return QString::fromStdString(core::readResults(contents, results, echo));
}

core::RunOutcome toCore(const RunOutcome& outcome) {
    return {outcome.outcome, outcome.exitCode, outcome.engineMessage.toStdString(),
            outcome.timeLimitMs, outcome.results};
}

RunOutcome fromCore(const core::RunOutcome& outcome) {
    return {outcome.outcome, outcome.exitCode, QString::fromStdString(outcome.engineMessage),
            outcome.timeLimitMs, outcome.results};
}

QString RunOutcome::reason() const {
    return QString::fromStdString(core::outcomeReason(toCore(*this)));
}

QString RunOutcome::message() const {
    return QString::fromStdString(core::outcomeMessage(toCore(*this)));
}

QString enginePath(const QString& directory) {
    QString program = QDir::toNativeSeparators(directory);
    // A root directory already ends in a separator, which must not be doubled.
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
        // Set before the kill: the process then ends as a crash, and this flag lets
        // processFinished() tell the two apart. The outcome is reported from there, not from the
        // timer.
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
    // As with the time limit, the flag is set first and the report comes when the process has
    // really ended.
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
    core::EngineEnd end;
    end.cancelled = cancelled_;
    end.timedOut = timedOut_;
    end.crashed = status == QProcess::CrashExit;
    end.exitCode = exitCode;
    end.engineMessage = readableText(process_->readAllStandardError()).toStdString();
    end.timeLimitMs = timeLimitMs_;
    end.direct = direct_;
    if (!cancelled_ && !timedOut_ && !end.crashed && exitCode == SALIDA_BIEN) {
        QFile file(QDir(directory_).filePath(QString::fromLatin1(ARCHIVO_RESULTADOS)));
        if (file.open(QIODevice::ReadOnly))
            end.results = file.readAll().toStdString();
    }
    const RunOutcome outcome = fromCore(core::outcomeOf(end, expected_));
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
