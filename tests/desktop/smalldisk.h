#pragma once

// A disk that fills up for real: a small memory file system mounted on a fresh folder for as
// long as a SmallDisk lives. Mounting needs root; elsewhere mounted() is false and the test
// skips.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

class SmallDisk {
public:
    explicit SmallDisk(const QString& size) {
#ifdef Q_OS_UNIX
        mounted_ = dir_.isValid() && ::geteuid() == 0 &&
                   QProcess::execute(QStringLiteral("mount"),
                                     {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                      QStringLiteral("-o"), QStringLiteral("size=") + size,
                                      QStringLiteral("tmpfs"), dir_.path()}) == 0;
#endif
    }
    ~SmallDisk() {
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {dir_.path()});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const {
        return mounted_;
    }
    QString path() const {
        return dir_.path();
    }
    QString filePath(const QString& name) const {
        return dir_.filePath(name);
    }

    // Fills the disk with the file "relleno" until only `room` bytes are left.
    void fill(qint64 room = 0) const {
        QFile filler(filePath(QStringLiteral("relleno")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        while (filler.write(QByteArray(1024, 'r')) > 0) {
        }
        filler.resize(filler.size() - room);
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// While it lives, the folder of temporary files is `path`.
class TemporaryFilesIn {
public:
    explicit TemporaryFilesIn(const QString& path)
        : set_(qEnvironmentVariableIsSet("TMPDIR")), earlier_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TemporaryFilesIn() {
        if (set_)
            qputenv("TMPDIR", earlier_);
        else
            qunsetenv("TMPDIR");
    }
    TemporaryFilesIn(const TemporaryFilesIn&) = delete;
    TemporaryFilesIn& operator=(const TemporaryFilesIn&) = delete;

private:
    bool set_;
    QByteArray earlier_;
};
