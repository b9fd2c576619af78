/*
 * Opens the desktop's system-information viewer as a separate process, and shows a message box
 * when none could be started. showSysInfo() asks startSysInfoTool(), which gets a path from the
 * registry on Windows or from a PATH lookup elsewhere and hands it to startDetached(). The lookup
 * passes through one hook shared by the whole process, so a replacement stays in force until the
 * setter is called again.
 */
#include "main/sysinfo.h"

#include "common/application.h"
#include "common/dialogs.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <utility>

namespace {

// The static inside the function is built at the first call, so the hook is ready whichever caller
// comes first; the reference lets the setter replace it in place.
ExecutableFinder& executableFinder() {
    static ExecutableFinder finder;
    return finder;
}

#ifndef Q_OS_WIN
QString findExecutable(const QString& name) {
    if (executableFinder())
        return executableFinder()(name);
    return QStandardPaths::findExecutable(name);
}
#endif

bool startDetached(const QString& program) {
    // The path goes as the program with a separate, empty argument list, so blanks in it do not
    // split it.
    return !program.isEmpty() && QProcess::startDetached(program, QStringList());
}

#ifdef Q_OS_WIN
// A text value of HKEY_LOCAL_MACHINE; an empty text when the key or the value is missing.
QString machineRegistryText(const QString& key, const QString& name) {
    QSettings settings(QStringLiteral("HKEY_LOCAL_MACHINE\\") + key, QSettings::NativeFormat);
    return settings.value(name).toString();
}
#endif

} // namespace

QStringList sysInfoToolNames() {
    return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
            QStringLiteral("lshw-gtk"), QStringLiteral("gnome-system-monitor")};
}

bool startSysInfoTool() {
#ifdef Q_OS_WIN
    const QString tool = machineRegistryText(
        QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"));
    // A failed start of the named tool does not go on to the second value.
    if (!tool.isEmpty())
        return startDetached(tool);
    const QString folder = machineRegistryText(
        QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"));
    if (folder.isEmpty())
        return false;
    const QString file = folder + QStringLiteral("\\MSINFO32.EXE");
    return QFileInfo(file).isFile() && startDetached(file);
#else
    for (const QString& name : sysInfoToolNames()) {
        const QString path = findExecutable(name);
        // The first viewer found settles the result: if hardinfo2 is found but does not start,
        // hardinfo is not tried and the caller gets false.
        if (!path.isEmpty())
            return startDetached(path);
    }
    return false;
#endif
}

void showSysInfo(QWidget* parent) {
    if (startSysInfoTool())
        return;
    dialogs::message(parent, QMessageBox::NoIcon, QString::fromUtf8(applicationTitle),
                     QString::fromUtf8(sysInfoUnavailableText));
}

ExecutableFinder setExecutableFinder(ExecutableFinder finder) {
    return std::exchange(executableFinder(), std::move(finder));
}
