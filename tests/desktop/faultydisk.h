#pragma once

// A disk that fails under the whole-file writer, for tests that cannot mount a full one: while
// a FaultyDisk lives, the writer's writes, syncs or closes fail as the chosen fault says.

#include "run/wholefile.h"

#include <cerrno>

class FaultyDisk {
public:
    enum Fault {
        FullAtWrite, // room for `room` bytes, then ENOSPC (a full disk that says so at once)
        FullAtSync,  // every write taken, ENOSPC when the file is synced (delayed allocation)
        FailsAtClose // EIO when the file is closed (as a network disk may report it)
    };
    explicit FaultyDisk(Fault fault, qint64 room = 0) : saved_(run::fileCalls()) {
        fault_() = fault;
        room_() = room;
        run::FileCalls& calls = run::fileCalls();
        calls.write = [](int fd, const char* data, qint64 size) -> qint64 {
            if (fault_() == FullAtWrite) {
                if (room_() <= 0) {
                    errno = ENOSPC;
                    return -1;
                }
                size = std::min(size, room_());
                room_() -= size;
            }
            return original().write(fd, data, size);
        };
        calls.sync = [](int fd) {
            if (fault_() == FullAtSync) {
                errno = ENOSPC;
                return -1;
            }
            return original().sync(fd);
        };
        calls.close = [](int fd) {
            const int closed = original().close(fd);
            if (fault_() == FailsAtClose) {
                errno = EIO;
                return -1;
            }
            return closed;
        };
        original() = saved_;
    }
    ~FaultyDisk() { run::fileCalls() = saved_; }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

private:
    static Fault& fault_() {
        static Fault f = FullAtWrite;
        return f;
    }
    static qint64& room_() {
        static qint64 r = 0;
        return r;
    }
    static run::FileCalls& original() {
        static run::FileCalls c = run::fileCalls();
        return c;
    }
    run::FileCalls saved_;
};
