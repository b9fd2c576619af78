#pragma once

// Shared by the front-end tests: a temporary start directory, watched message boxes and beeps,
// and access to the window's controls by their names.

#include "Form1.h"
#include "alerts.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

// Every message box and beep of the window, recorded instead of shown.
struct Alerts {
    struct Message {
        QMessageBox::Icon icon;
        QString title, text;
    };
    QList<Message> messages;
    int beeps = 0;
    // Boxes that offer something, and the answer they get.
    QList<Message> offers;
    bool takeOffers = true;

    Alerts() {
        alerts::setMessageHook(
            [this](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) {
                messages.append({icon, title, text});
            });
        alerts::setBeepHook([this] { ++beeps; });
        alerts::setOfferHook([this](QWidget*, const QString& title, const QString& text) {
            offers.append({QMessageBox::Information, title, text});
            return takeOffers;
        });
    }
    ~Alerts() {
        alerts::setMessageHook({});
        alerts::setBeepHook({});
        alerts::setOfferHook({});
    }
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
};

// A fresh directory made the current one, holding copies of the given files; the window
// created while it exists takes it as its start directory.
class StartDirectory {
public:
    explicit StartDirectory(const QStringList& files = fixtureTables()) {
        previous_ = QDir::currentPath();
        for (const QString& f : files)
            QFile::copy(f, dir_.filePath(QFileInfo(f).fileName()));
        QDir::setCurrent(dir_.path());
    }
    ~StartDirectory() { QDir::setCurrent(previous_); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    QString path() const { return dir_.path(); }

    static QStringList fixtureTables() {
        const QString fixtures = QStringLiteral(TERVAL_SOURCE_DIR "/tests/frontend/fixtures/");
        return {fixtures + "temperatura.txt", fixtures + "latitud.txt"};
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};

template <class T> T* control(QWidget& window, const char* name) {
    T* c = window.findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control named %s", name);
    return c;
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The main window loaded in a fresh start directory, shown, with its alerts recorded.
struct OpenWindow {
    explicit OpenWindow(const QStringList& files = StartDirectory::fixtureTables()) : dir(files) {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the window was not exposed");
    }
    StartDirectory dir;
    Alerts alerts;
    Form1 window;
};

// Base of the window tests: one window at a time, reached through dir, alerts and w.
class WindowTest : public QObject {
protected:
    void openWindow(const QStringList& files = StartDirectory::fixtureTables()) {
        closeWindow();
        window_ = std::make_unique<OpenWindow>(files);
        dir = &window_->dir;
        alerts = &window_->alerts;
        w = &window_->window;
    }
    void closeWindow() {
        window_.reset();
        dir = nullptr;
        alerts = nullptr;
        w = nullptr;
    }

    StartDirectory* dir = nullptr;
    Alerts* alerts = nullptr;
    Form1* w = nullptr;

private:
    std::unique_ptr<OpenWindow> window_;
};
