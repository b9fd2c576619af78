#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The message shown when no system-information tool can be started.
inline constexpr char sysInfoUnavailableText[] =
    "La información del sistema no está disponible en este momento";

// Outside Windows: the system-information viewers looked for on the PATH, in this order.
QStringList sysInfoToolNames();

// Starts the operating system's system-information tool, detached, without a shell. On Windows
// its path comes from the registry; elsewhere the first of sysInfoToolNames() found on the PATH
// is started. Returns false when no tool is found or its start fails.
bool startSysInfoTool();

// startSysInfoTool(), and the message "La información del sistema no está disponible en este
// momento" (caption "TERVAL SIMULATOR", OK only, no icon) when it returns false.
void showSysInfo(QWidget* parent);

// Test seam (the message box is one of dialogs.h). The setter returns the hook it replaces; an
// empty hook restores the default.
// The PATH lookup: the full path of an executable of that name, or an empty text.
using ExecutableFinder = std::function<QString(const QString& name)>;
ExecutableFinder setExecutableFinder(ExecutableFinder finder);
