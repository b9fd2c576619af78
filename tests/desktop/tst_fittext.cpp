/*
 * Checks how showFitted writes a text into a QLabel of known width: numbers lose decimals by
 * rounding, other texts are elided, and the full text goes to the tooltip when it is not shown
 * whole. The tests get their label from box(), so a case can state its width in characters. The
 * data rows are fed one by one to roundsToWhatFits. The last test reuses one label, because the
 * tooltip is state that outlives a call.
 */
#include "main/fittext.h"

#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

// Texts shown in a box too narrow for them: numbers rounded to what fits, never cut.
class TestFitText : public QObject {
    Q_OBJECT

    // A bordered box that holds exactly `chars` characters of its fixed-pitch font.
    static std::unique_ptr<QLabel> box(int chars) {
        auto label = std::make_unique<QLabel>();
        QFont font(QStringLiteral("monospace"));
        // The hint makes Qt look for another typewriter face where no "monospace" family exists;
        // with a proportional one the width below would not stand for a number of characters.
        font.setStyleHint(QFont::TypeWriter);
        font.setPointSize(9);
        label->setFont(font);
        label->setFrameStyle(QFrame::Box);
        // With the default indent a framed QLabel adds a margin of half an "x", which would take
        // room from the text.
        label->setIndent(0);
        const int width = QFontMetrics(font).horizontalAdvance(QString(chars, QLatin1Char('0')));
        label->resize(width + 2 * label->frameWidth(), 20);
        return label;
    }

private slots:
    void roundsToWhatFits_data() {
        QTest::addColumn<int>("chars");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << 7 << "229.784"
                              << "229.784";
        QTest::newRow("one decimal less") << 6 << "229.784"
                                          << "229.78";
        QTest::newRow("rounded up, not cut") << 5 << "229.786"
                                             << "229.8";
        // One decimal would give 100.0, five characters in a box of four; without its zero it is
        // 100.
        QTest::newRow("carry into the whole part") << 4 << "99.96"
                                                   << "100";
        QTest::newRow("trailing zeros dropped") << 5 << "473.1504"
                                                << "473.2";
        QTest::newRow("small flow") << 6 << "0.0123456"
                                    << "0.0123";
        QTest::newRow("comma separator") << 8 << "692,7034065"
                                         << "692,7034";
        QTest::newRow("negative") << 5 << "-17.7778"
                                  << "-17.8";
        QTest::newRow("no decimals fit") << 3 << "391.946"
                                         << "392";
    }
    void roundsToWhatFits() {
        QFETCH(int, chars);
        QFETCH(QString, full);
        QFETCH(QString, shown);
        auto label = box(chars);
        showFitted(label.get(), full);
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->toolTip(), shown == full ? QString() : full);
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <=
                label->contentsRect().width());
    }

    // What is not a number, or a whole part that does not fit, is elided and never cut silently.
    void elidesWhatCannotBeRounded() {
        auto label = box(4);
        // 12345 has no decimals to give up for a box of four characters, and the other text is no
        // number.
        for (const QString& full : {QStringLiteral("12345"), QStringLiteral("Caudal alto")}) {
            showFitted(label.get(), full);
            QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(label->text()));
            QCOMPARE(label->toolTip(), full);
        }
    }

    // A text that fits clears the tooltip of an earlier one.
    void fittingTextClearsTheTooltip() {
        auto label = box(4);
        showFitted(label.get(), QStringLiteral("229.784"));
        QVERIFY(!label->toolTip().isEmpty());
        showFitted(label.get(), QStringLiteral("30"));
        QCOMPARE(label->text(), QStringLiteral("30"));
        QVERIFY(label->toolTip().isEmpty());
        // An empty text goes through the same call and must replace the 30.
        showFitted(label.get(), QString());
        QVERIFY(label->text().isEmpty());
    }
};

QTEST_MAIN(TestFitText)
#include "tst_fittext.moc"
