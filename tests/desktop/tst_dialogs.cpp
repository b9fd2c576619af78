#include "common/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QtTest>

// The platform's own message boxes, shown for real: what the user reads in them.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // A long text is wrapped within the box's usual width, however long the pieces it has
    // without a blank, and every character of it is shown.
    void longTextsAreWrapped_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a number of 309 digits")
            << QStringLiteral("«condiciones.presion» vale %1: La presión de entrada debe ser "
                              "mayor que 0 psig y no pasar de 211 psig.")
                   .arg(QString(309, QLatin1Char('9')));
        QString path;
        for (int i = 0; i < 12; ++i)
            path += QStringLiteral("/carpeta_de_la_asignatura_%1").arg(i);
        QTest::newRow("a path without blanks")
            << QStringLiteral("No se pudo guardar el archivo %1/sesion-laboratorio.json: no cabe "
                              "en el disco (está lleno).")
                   .arg(path);
        QTest::newRow("a long sentence")
            << QStringLiteral("La práctica pide la lectura del rotámetro entre 3 y 10 GPM; ")
                   .repeated(8);
    }
    void longTextsAreWrapped() {
        QFETCH(QString, text);
        int width = 0;
        QString shown;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            width = box->width();
            shown = box->text();
            box->accept();
        });
        look.start(10);
        dialogs::warning(nullptr, text);
        const int screen = QApplication::primaryScreen()->availableGeometry().width();
        QVERIFY2(width > 0 && width <= std::min(screen / 2, 500) + 100,
                 qPrintable(QStringLiteral("%1 px on a screen of %2").arg(width).arg(screen)));
        QCOMPARE(shown.remove(QChar(0x200B)), text);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
