#pragma once

// Shared by the front-end tests: a temporary start directory, the window's dialogs scripted
// (scripteddialogs.h), and access to the window's controls by their names.

#include "main/form1.h"
#include "scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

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

    static QString fixture(const char* name) {
        return QStringLiteral(TERVAL_SOURCE_DIR "/tests/desktop/fixtures/") +
               QString::fromLatin1(name);
    }
    static QStringList fixtureTables() {
        return {fixture("temperatura.txt"), fixture("latitud.txt")};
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

// The results file the front-end tests share, as the engine wrote it for 25 ºC, 12 GPM, 10 psig,
// 73 cm, the new correlation (Windows-1252, CR LF line ends, 26 lines), with 695.42 mmHg: what
// the window sends for 700 mmHg at 25 ºC with the fixture tables.
inline QByteArray sampleResults() {
    return readAll(StartDirectory::fixture("resultados.txt"));
}
// What the seven result boxes show for it, temperatures in ºC: lblT2 to lblT6, lblFlujoEvap,
// lblFlujoCond, each with the decimals of the file.
inline QStringList sampleResultBoxes() {
    return {"33.59", "97.57", "109.82", "97.57", "30.00", "0.0142831", "0.0122331"};
}

// The main window loaded in a fresh start directory, shown, with its dialogs scripted: its
// message boxes recorded, its file dialogs answered from a queue.
struct OpenWindow {
    explicit OpenWindow(const QStringList& files = StartDirectory::fixtureTables()) : dir(files) {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("the window was not exposed");
    }
    StartDirectory dir;
    ScriptedDialogs scripted;
    Form1 window;
};

// Base of the window tests: one window at a time, reached through dir, scripted and w.
class WindowTest : public QObject {
protected:
    void openWindow(const QStringList& files = StartDirectory::fixtureTables()) {
        closeWindow();
        window_ = std::make_unique<OpenWindow>(files);
        dir = &window_->dir;
        scripted = &window_->scripted;
        w = &window_->window;
    }
    void closeWindow() {
        window_.reset();
        dir = nullptr;
        scripted = nullptr;
        w = nullptr;
    }

    // A stand-in for the engine: a shell script named kalvex in the start directory.
    void standInEngine(const QByteArray& body) {
        QFile f(dir->file(QStringLiteral("kalvex")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    // The stand-in's line that writes the shared results sample, its lines 3 and 5 echoing the
    // inputs of PASS.txt as the engine does.
    static QByteArray writesSampleResults() {
        return "awk 'NR == FNR { for (i = 1; i <= NF; i++) f[i] = $i; next }\n"
               "FNR == 3 { t = f[1]; u = f[8] + 0; if (u == 1) t -= 273.15; if (u == 3) t = (t - "
               "32) * 5 / 9\n"
               "  printf \"%.3f\\t\\t%.3f\\t\\t%.2f\\t\\t%.3f\\r\\n\", f[4], f[5], t, f[6]; next "
               "}\n"
               "FNR == 5 { printf \"%.2f\\t\\t%.2f\\r\\n\", f[2], f[3]; next }\n"
               "{ print }' PASS.txt '" +
               StartDirectory::fixture("resultados.txt").toLocal8Bit() + "' > resultados.txt";
    }
    // The sample as it is, whatever PASS.txt holds.
    static QByteArray copiesSampleResults() {
        return "cp '" + StartDirectory::fixture("resultados.txt").toLocal8Bit() +
               "' resultados.txt";
    }

    // Types a complete set of inputs over what the boxes hold: 10 psig, 73 cm, 25 ºC, rotameter
    // at 12 GPM.
    void enterInputs() {
        for (const auto& [name, text] : {std::pair{"TextPress", "10"}, std::pair{"TextNivel", "73"},
                                         std::pair{"TextT1", "25"}}) {
            QLineEdit* box = control<QLineEdit>(*w, name);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(text));
        }
        QTest::mouseClick(control<QPushButton>(*w, "CommandRot"), Qt::LeftButton);
        control<QScrollBar>(*w, "VSRota")->setValue(33 - 12);
        QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
        QCOMPARE(control<QLabel>(*w, "Label9")->text(), QStringLiteral("12 GPM"));
    }
    // Presses "CALCULAR!!!!" and waits for the run to end.
    void runAndWait() {
        auto* calculate = control<QPushButton>(*w, "ComaCalcular");
        QTest::mouseClick(calculate, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 60000);
        QVERIFY(calculate->isEnabled());
        QVERIFY(control<QPushButton>(*w, "Commpress")->isEnabled());
    }
    // A whole run whose stand-in engine answers with the shared sample.
    void runWithSampleResults() {
        standInEngine(writesSampleResults());
        enterInputs();
        runAndWait();
        QVERIFY2(scripted->messages.isEmpty(), qPrintable(scripted->lastText()));
    }
    // The texts of the seven result boxes: lblT2 to lblT6, lblFlujoEvap, lblFlujoCond.
    QStringList resultBoxes() {
        QStringList texts;
        for (const char* name :
             {"lblT2", "lblT3", "lblT4", "lblT5", "lblT6", "lblFlujoEvap", "lblFlujoCond"})
            texts << control<QLabel>(*w, name)->text();
        return texts;
    }

    StartDirectory* dir = nullptr;
    ScriptedDialogs* scripted = nullptr; // the window's dialogs
    Form1* w = nullptr;

private:
    std::unique_ptr<OpenWindow> window_;
};
