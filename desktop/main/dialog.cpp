/*
 * Keeps a text box, a scroll bar and a drawn float at one rotameter reading. The bar, the wheel
 * and the stepping keys go through setReading(), which limits the value and rewrites the box;
 * typing goes through textTyped(), which leaves the box alone and may leave no reading at all.
 * Both end in showOnScale(). The reading held is what accept() hands on before the dialog closes.
 */
#include "main/dialog.h"

#include "common/dialogs.h"
#include "core/drawing.h"
#include "main/numerickeys.h"
#include "main/twips.h"
#include "rangos.h"
#include "run/checks.h"
#include "run/numbers.h"
#include "ui_dialog.h"

#include <QKeyEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// The scroll bar's top end is the highest reading: reading = maximum − position + lowest, the
// lowest the rotameter's scale mark that the checks take.
const int kLowestReading = static_cast<int>(RANGO_ROTAMETRO_MIN);

} // namespace

Dialog::Dialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Dialog>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    ui->Image1->load(QStringLiteral(":/images/rotametro.svg"));
    ui->indicador->load(QStringLiteral(":/images/flotador.svg"));
    reading_ = run::leadingNumber(ui->TextRota->text());
    connect(ui->VSRota, &QScrollBar::valueChanged, this, &Dialog::barMoved);
    // textEdited comes from the user's typing only, so the setText() in setReading() does not lead
    // back into textTyped().
    connect(ui->TextRota, &QLineEdit::textEdited, this, &Dialog::textTyped);
    connect(ui->OKButton, &QPushButton::clicked, this, &Dialog::accept);
    connect(ui->CancelButton, &QPushButton::clicked, this, &Dialog::reject);
    ui->TextRota->installEventFilter(this);
    ui->VSRota->installEventFilter(this);
    ui->TextRota->setFocus();
    ui->TextRota->selectAll();
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// Defined here because the unique_ptr needs the complete Ui::Dialog to delete it.
Dialog::~Dialog() = default;

void Dialog::setReading(double reading) {
    reading = std::clamp(reading, double(kLowestReading),
                         double(ui->VSRota->maximum() - ui->VSRota->minimum() + kLowestReading));
    reading_ = reading;
    ui->TextRota->setText(run::shownNumber(reading, QLocale()));
    showOnScale(reading);
}

void Dialog::barMoved(int position) {
    // The bar's top is the highest reading: with positions 0 to 27 and a lowest reading of 3,
    // position 0 gives 30 and position 27 gives 3.
    setReading(ui->VSRota->maximum() - position + kLowestReading);
}

void Dialog::textTyped(const QString& text) {
    // The box holds what was typed; the bar and the float follow a reading of the scale.
    const std::optional<double> typed = run::parseNumber(text);
    // The bar and the float stay where they were, and with no reading held accept() refuses to
    // close.
    if (!typed || !run::rotameterProblem(*typed).isEmpty()) {
        reading_.reset();
        return;
    }
    reading_ = *typed;
    showOnScale(*typed);
}

void Dialog::showOnScale(double reading) {
    // The bar at the nearest whole reading, without its move setting the reading again.
    const QSignalBlocker quiet(ui->VSRota);
    // With a maximum of 27 and a lowest reading of 3, a typed 12.4 puts the bar at 27 - 12 + 3 =
    // 18, while the float goes to 12.4 itself. Without the blocker, barMoved() would turn the
    // typed 12.4 into 12.
    ui->VSRota->setValue(ui->VSRota->maximum() - static_cast<int>(std::lround(reading)) +
                         kLowestReading);
    const float top = static_cast<float>(core::rotameterFloatTop(reading));
    ui->indicador->move(ui->indicador->x(), twipsToPixels(top));
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    QScrollBar* bar = ui->VSRota;
    if (event->type() == QEvent::Wheel) {
        // One small change per notch, up for a higher reading, whatever the desktop's number
        // of lines per notch.
        wheelTurn_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A notch is 120 units. Two turns of 60 make one notch, and a turn of -150 makes one notch
        // down and keeps -30 for the next event.
        const int notches = wheelTurn_ / QWheelEvent::DefaultDeltasPerStep;
        wheelTurn_ -= notches * QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0)
            setReading(reading_.value_or(kLowestReading) + notches * bar->singleStep());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int step = [&] {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
                return bar->singleStep();
            case Qt::Key_Down:
                return -bar->singleStep();
            case Qt::Key_PageUp:
                return bar->pageStep();
            case Qt::Key_PageDown:
                return -bar->pageStep();
            default:
                return 0;
            }
        }();
        if (step != 0) {
            // Keys step from the nearest whole reading, so 12.4 with a step of 1 goes up to 13;
            // the wheel above keeps the fraction and gives 13.4.
            setReading(std::round(reading_.value_or(kLowestReading)) + step);
            // Setting the text dropped the selection; with it back, the next digit typed replaces
            // the whole number.
            if (watched == ui->TextRota)
                ui->TextRota->selectAll();
            return true;
        }
    }
    if (watched == ui->TextRota && refusedKeystroke(event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void Dialog::accept() {
    if (!reading_) {
        dialogs::warning(this, run::rotameterTextProblem(ui->TextRota->text()));
        ui->TextRota->setFocus();
        return;
    }
    emit readingAccepted(*reading_);
    QDialog::accept();
}
