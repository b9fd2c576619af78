#include "main/dialog.h"
#include "main/drawing.h"
#include "main/fittext.h"
#include "run/numbers.h"
#include "windowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QXmlStreamReader>
#include <QtTest>
#include <cmath>

namespace {

// The font sizes of the texts of an SVG picture, with the texts.
QList<std::pair<QString, double>> svgTextSizes(const QByteArray& svg) {
    QList<std::pair<QString, double>> sizes;
    QXmlStreamReader xml(svg);
    QList<double> inherited{0};
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView size = xml.attributes().value(QStringLiteral("font-size"));
            inherited.append(size.isEmpty() ? inherited.last() : size.toDouble());
            if (xml.name() == QStringLiteral("text")) {
                const double textSize = inherited.last();
                sizes.append({xml.readElementText(), textSize});
                inherited.removeLast();
            }
        } else if (xml.isEndElement()) {
            inherited.removeLast();
        }
    }
    return sizes;
}

// The top row of the icon's pixels that are clearly red: the float of the small rotameter.
int floatTop(const QIcon& icon) {
    const QImage image = icon.pixmap(QSize(24, 67)).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && c.red() > 150 && c.green() < 110 && c.blue() < 110)
                return y;
        }
    return -1;
}

} // namespace

// The main window's drawing: boxes that hold their values, texts at the desktop's normal size
// inside the drawing, and the instruments showing the state of the unit.
class TestDrawing : public WindowTest {
    Q_OBJECT

    QLabel* label(const char* name) { return control<QLabel>(*w, name); }
    QLineEdit* box(const char* name) { return control<QLineEdit>(*w, name); }
    double normalPointSize() const { return QApplication::font().pointSizeF(); }

private slots:
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    // The widest value each result box can get, in each unit: shown whole, inside the box.
    void resultBoxesHoldTheirWidestValues() {
        const QStringList temperatures = {QStringLiteral("473.15"),  // 200 ºC in K
                                          QStringLiteral("391.982"), // 199.99 ºC in ºF
                                          QStringLiteral("229.784"), // 109.88 ºC in ºF
                                          QStringLiteral("199.99"), QStringLiteral("293.15")};
        const QStringList flows = {QStringLiteral("0.0123456"), QStringLiteral("0.000123456"),
                                   QStringLiteral("1.23456")};
        const QList<std::pair<const char*, QStringList>> boxes = {
            {"lblT2", temperatures}, {"lblT3", temperatures}, {"lblT4", temperatures},
            {"lblT5", temperatures}, {"lblT6", temperatures}, {"lblFlujoEvap", flows},
            {"lblFlujoCond", flows}};
        for (const auto& [name, values] : boxes) {
            QLabel* result = label(name);
            for (const QString& value : values) {
                showFitted(result, value);
                const QString where = QStringLiteral("%1: %2").arg(name, value);
                QCOMPARE(result->text(), value);
                QVERIFY2(result->toolTip().isEmpty(), qPrintable(where));
                // The text, in the box's own font, within the box's border.
                QVERIFY2(QFontMetrics(result->font()).horizontalAdvance(value) <=
                             result->width() - 2,
                         qPrintable(where));
            }
        }
    }

    // The window's stylesheet is in force: a result box is drawn dark with its light digits'
    // background, an input box white. (A stylesheet that Qt cannot parse is dropped whole,
    // without a word, and the window falls back to plain grey boxes.)
    void styleSheetIsInForce() {
        const QList<std::pair<const char*, QColor>> boxes = {{"lblT2", QColor(20, 38, 28)},
                                                             {"lblFlujoCond", QColor(20, 38, 28)},
                                                             {"TextPress", QColor(Qt::white)}};
        for (const auto& [name, background] : boxes) {
            QWidget* widget = w->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(widget, name);
            const QImage image = widget->grab().toImage();
            QCOMPARE(image.pixelColor(3, image.height() / 2).rgb(), background.rgb());
        }
    }

    // A value wider than any result (a failed guard elsewhere) is rounded, never cut.
    void anOverlongResultIsRoundedWithTheWholeValueInTheTooltip() {
        QLabel* result = label("lblT3");
        showFitted(result, QStringLiteral("1234.56789"));
        QCOMPARE(result->toolTip(), QStringLiteral("1234.56789"));
        QVERIFY(QStringLiteral("1234.56789").startsWith(result->text().left(4)));
        QVERIFY(std::fabs(run::leadingNumber(result->text()) - 1234.56789) < 0.05);
        QVERIFY(QFontMetrics(result->font()).horizontalAdvance(result->text()) <=
                result->width() - 2);
    }

    // The widest values the inputs take, at the ends of their ranges and in each unit.
    void inputBoxesHoldTheirWidestValues() {
        const QList<std::pair<const char*, QStringList>> inputs = {
            {"TextPress", {"211", "210.75", "0.5"}},
            {"TextNivel", {"147", "146.5", "1477"}},
            {"TextT1", {"97.84", "370.99", "293.15", "208.112", "68"}},
            {"TextTamb", {"34", "20.5"}},
            {"TextPamb", {"739.99", "680"}}};
        for (const auto& [name, values] : inputs) {
            QLineEdit* input = box(name);
            for (const QString& value : values)
                QVERIFY2(QFontMetrics(input->font()).horizontalAdvance(value) <= textRoom(input),
                         qPrintable(QStringLiteral("%1: %2").arg(name, value)));
        }
    }

    // The corrected barometer reading, as the correction writes it, at the ends of its range.
    void correctedBarometerFitsItsBox() {
        QLineEdit* corrected = box("TextPambc");
        for (const auto& [tamb, pamb] : QList<std::pair<const char*, const char*>>{
                 {"20", "680"}, {"34", "739.99"}, {"22.7", "692.3"}, {"33.3", "711.1"}}) {
            box("TextTamb")->setText(QString::fromLatin1(tamb));
            box("TextPamb")->setText(QString::fromLatin1(pamb));
            QTest::mouseClick(control<QPushButton>(*w, "Commpress"), Qt::LeftButton);
            QVERIFY(scripted->messages.isEmpty());
            const QString text = corrected->text();
            QVERIFY2(QFontMetrics(corrected->font()).horizontalAdvance(text) <= textRoom(corrected),
                     qPrintable(text));
        }
    }

    // Every box and its caption lies on the drawing; the ambient and method panels and the
    // run button lie beside it.
    void everyBoxIsOnTheDrawing() {
        const QRect drawing = control<QWidget>(*w, "inter")->geometry();
        const QStringList beside = {"Frame1", "Frame2", "ComaCalcular"};
        for (QWidget* c : w->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->objectName() == QStringLiteral("inter"))
                continue;
            if (beside.contains(c->objectName()))
                QVERIFY2(!drawing.intersects(c->geometry()), qPrintable(c->objectName()));
            else
                QVERIFY2(drawing.contains(c->geometry()), qPrintable(c->objectName()));
        }
    }

    // Texts at least at the desktop's normal size, each caption whole inside its label.
    void textsAreLegibleAndWhole() {
        for (QWidget* c : w->centralWidget()->findChildren<QWidget*>()) {
            if (!qobject_cast<QLabel*>(c) && !qobject_cast<QLineEdit*>(c) &&
                !qobject_cast<QListWidget*>(c) && !qobject_cast<QComboBox*>(c) &&
                !qobject_cast<QRadioButton*>(c) && !qobject_cast<QPushButton*>(c))
                continue;
            QVERIFY2(QFontInfo(c->font()).pointSizeF() >= normalPointSize() - 0.01,
                     qPrintable(c->objectName()));
            auto* caption = qobject_cast<QLabel*>(c);
            if (!caption || caption->text().isEmpty())
                continue;
            const QRect room = caption->contentsRect();
            const QFontMetrics metrics(caption->font());
            if (caption->wordWrap()) {
                QVERIFY2(caption->heightForWidth(caption->width()) <= caption->height(),
                         qPrintable(caption->objectName()));
                for (const QString& word : caption->text().split(QLatin1Char(' ')))
                    QVERIFY2(metrics.horizontalAdvance(word) <= room.width(),
                             qPrintable(caption->objectName()));
            } else {
                QVERIFY2(metrics.horizontalAdvance(caption->text()) <= room.width(),
                         qPrintable(caption->objectName()));
            }
        }
        for (QRadioButton* option : w->findChildren<QRadioButton*>())
            QVERIFY2(option->width() >= option->sizeHint().width(),
                     qPrintable(option->objectName()));
    }

    // Thermometers TI-1 to TI-6 tagged inside their bubbles, the title block's lines inside
    // its frame, every text of the drawing shown at least at the normal size.
    void drawingTagsAndTitle() {
        const QByteArray svg = unitDrawing(0);
        QSvgRenderer drawing(svg);
        QVERIFY(drawing.isValid());
        for (int n = 1; n <= 6; ++n) {
            const QString tag = QStringLiteral("tag%1").arg(n);
            QVERIFY2(drawing.elementExists(tag), qPrintable(tag));
            QVERIFY2(drawing.boundsOnElement(QStringLiteral("burbuja%1").arg(n))
                         .contains(drawing.boundsOnElement(tag)),
                     qPrintable(tag));
        }
        const QRectF titleBlock = drawing.boundsOnElement(QStringLiteral("cajetin"));
        for (const char* line : {"titulo1", "titulo2", "titulo3"})
            QVERIFY2(titleBlock.contains(drawing.boundsOnElement(QString::fromLatin1(line))), line);

        const QWidget* picture = control<QWidget>(*w, "inter");
        const double scale = picture->width() / drawing.viewBoxF().width();
        QVERIFY(std::fabs(picture->height() / drawing.viewBoxF().height() - scale) < 0.005);
        const int normalPixels = QFontInfo(QApplication::font()).pixelSize();
        QStringList tags;
        for (const auto& [text, size] : svgTextSizes(svg)) {
            if (text.startsWith(QStringLiteral("TI-")))
                tags << text;
            // The steam trap's "T" is a symbol, not a text to read.
            if (text != QStringLiteral("T"))
                QVERIFY2(size * scale >= normalPixels - 0.5, qPrintable(text));
        }
        QCOMPARE(tags, QStringList({"TI-1", "TI-2", "TI-3", "TI-4", "TI-5", "TI-6"}));
    }

    // The gauge's needle follows the pressure typed, within its dial.
    void gaugeShowsThePressureTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("angle");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("mid scale") << "125" << 135.0;
        QTest::newRow("highest pressure") << "211" << 227.88;
        QTest::newRow("beyond the dial") << "300" << 270.0;
        QTest::newRow("negative") << "-5" << 0.0;
    }
    void gaugeShowsThePressureTyped() {
        QFETCH(QString, typed);
        QFETCH(double, angle);
        box("TextPress")->setText(typed);
        QSvgRenderer* drawing = control<QSvgWidget>(*w, "inter")->renderer();
        const QTransform turn = drawing->transformForElement(QStringLiteral("aguja"));
        // The needle turns about the dial's centre; its rest points to the bottom left.
        const QPointF tip = turn.map(QPointF(95.05, 136.95)) - turn.map(QPointF(100, 132));
        const double turned =
            std::fmod(std::atan2(tip.x(), -tip.y()) * 180 / M_PI - 225 + 720, 360.0);
        QVERIFY2(std::fabs(turned - angle) < 0.5 || (angle == 0 && std::fabs(turned - 360) < 0.5),
                 qPrintable(QString::number(turned)));
    }

    // The small rotameter of the drawing shows the reading in force; the dialog's tube keeps
    // clear of its title bar and its scale is legible.
    void rotameterShowsTheReadingInForce() {
        auto* button = control<QPushButton>(*w, "CommandRot");
        const int atRest = floatTop(button->icon());
        QVERIFY(atRest > 0);
        QList<int> tops;
        for (const int reading : {12, 30}) {
            QTest::mouseClick(button, Qt::LeftButton);
            auto* dialog = control<Dialog>(*w, "Dialog");
            dialog->setReading(reading);
            QTest::mouseClick(control<QPushButton>(*w, "OKButton"), Qt::LeftButton);
            QTRY_VERIFY(!w->findChild<Dialog*>(QStringLiteral("Dialog")));
            tops << floatTop(button->icon());
        }
        QVERIFY2(tops[1] < tops[0] && tops[0] < atRest,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(atRest).arg(tops[0]).arg(tops[1])));

        QTest::mouseClick(button, Qt::LeftButton);
        auto* tube = control<QSvgWidget>(*w, "Image1");
        const QImage picture = tube->grab().toImage();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < picture.width(); ++x)
                QVERIFY2(picture.pixelColor(x, y) == picture.pixelColor(0, 0),
                         qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
        QFile scale(QStringLiteral(":/images/rotametro.svg"));
        QVERIFY(scale.open(QIODevice::ReadOnly));
        const double pixelsPerUnit = tube->width() / tube->renderer()->viewBoxF().width();
        for (const auto& [text, size] : svgTextSizes(scale.readAll()))
            if (text != QStringLiteral("GPM")) // the maker's mark on the bottom cap
                QVERIFY2(size * pixelsPerUnit >= QFontInfo(QApplication::font()).pixelSize() - 0.5,
                         qPrintable(text));
    }
};

QTEST_MAIN(TestDrawing)
#include "tst_drawing.moc"
