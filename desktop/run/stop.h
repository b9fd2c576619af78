#pragma once

namespace run {

// The program's request to end, made when it is told to (Ctrl+C, a termination, the terminal
// closing): the waits that could last for ever, such as a write to a pipe whose reader reads
// nothing, give up once it is made. Work that ends by itself, such as a save to a file on the
// disk, is not cut short by it.

// Safe to call from a signal handler. Whether the request had been made already.
bool requestStop();
bool stopRequested();
// Takes the request back (a program that goes on after handling it, such as a test).
void withdrawStopRequest();

} // namespace run
