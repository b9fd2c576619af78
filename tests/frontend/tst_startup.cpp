// Qt's own texts in Spanish, and the answers given before any window opens.
#include "startup.h"
#include "windowfixture.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The test runs under whatever locale the machine has; the texts must be Spanish all
        // the same.
        QVERIFY2(startup::installSpanishTranslations(qApp),
                 "qtbase_es.qm is not in Qt's translations directory");
    }

    void standardButtonsAreSpanish() {
        QMessageBox box(QMessageBox::Question, QStringLiteral("AVISO"), QStringLiteral("¿?"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Save);
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Cancelar"));
        QCOMPARE(box.button(QMessageBox::Save)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Guardar"));
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Aceptar"));
    }

    void fileDialogIsSpanish() {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const auto lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        QCOMPARE(lookIn->text().remove(QLatin1Char('&')), QStringLiteral("Ver en:"));
    }

    // The status bar's date is Spanish (day first) whatever the locale of the machine.
    void statusBarDateIsSpanish() {
        StartDirectory start;
        Form1 window;
        const auto date = window.findChild<QLabel*>(QStringLiteral("sbrFecha"));
        QVERIFY(date);
        const QDate today = QDate::currentDate();
        QCOMPARE(date->text(), QStringLiteral("%1/%2/%3")
                                   .arg(today.day())
                                   .arg(today.month())
                                   .arg(today.year() % 100, 2, 10, QLatin1Char('0')));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
