/*
 * Reads the Num Lock state from the platform: the key's toggle bit on Windows, LED brightness
 * files elsewhere.
 */
#include "main/numlock.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>

std::optional<bool> numLockOn() {
    // The low bit is the toggle; the high bit tells whether the key is held down.
    return (GetKeyState(VK_NUMLOCK) & 1) != 0;
}

#else
#include <QDir>
#include <QFile>

// Linux exposes each keyboard's lock lights as LED devices named "<input>::numlock".
std::optional<bool> numLockOn() {
    const QDir leds(QStringLiteral("/sys/class/leds"));
    const QStringList names = leds.entryList({QStringLiteral("*::numlock")}, QDir::Dirs);
    std::optional<bool> state;
    for (const QString& name : names) {
        QFile f(leds.filePath(name + QStringLiteral("/brightness")));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const int brightness = f.readAll().trimmed().toInt(&ok);
        if (!ok)
            continue;
        // One lit keyboard gives true; without a readable number the state stays empty.
        state = state.value_or(false) || brightness > 0;
    }
    return state;
}
#endif
