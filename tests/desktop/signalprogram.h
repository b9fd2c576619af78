#pragma once

#include <QProcess>

#include <signal.h>

// Sends `signal` to the program `program` started, and to nothing else. A program that has
// ended has no process id (0), and a signal to 0 would reach every process of the group, the
// test runner and the tests beside this one among them. Whether it was sent.
inline bool signalProgram(const QProcess& program, int signal) {
    const qint64 pid = program.processId();
    return pid > 0 && ::kill(pid_t(pid), signal) == 0;
}
