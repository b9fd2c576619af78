/*
 * Keeps a text box and a drawn float in step with a scroll bar that holds the reading. Moving the
 * bar, by hand or through setReading, emits valueChanged, and showReading derives the rest from
 * it.
 */
#include "Dialog.h"

#include "numbers.h"
#include "twips.h"
#include "ui_Dialog.h"

#include <QScreen>

Dialog::Dialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Dialog>()) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    ui->Image1->load(QStringLiteral(":/images/rotametro.svg"));
    ui->indicador->load(QStringLiteral(":/images/flotador.svg"));
    connect(ui->VSRota, &QScrollBar::valueChanged, this, &Dialog::showReading);
    connect(ui->OKButton, &QPushButton::clicked, this, &Dialog::accept);
    connect(ui->CancelButton, &QPushButton::clicked, this, &Dialog::reject);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// Defaulted here because unique_ptr needs the complete Ui::Dialog to delete it.
Dialog::~Dialog() = default;

// The scale is mirrored: reading 3 gives the bar's maximum, reading 30 gives maximum - 27.
void Dialog::setReading(int reading) {
    // The top end of the scroll bar is the highest reading.
    ui->VSRota->setValue(ui->VSRota->maximum() - reading + 3);
}

int Dialog::reading() const {
    return ui->VSRota->maximum() - ui->VSRota->value() + 3;
}

void Dialog::showReading() {
    ui->TextRota->setText(QString::number(reading()));
    const double shown = run::leadingNumber(ui->TextRota->text());
    // The float's top, in twips: 2895 at the lowest reading (3), 510 at the highest (30).
    const float top = static_cast<float>(3160 - shown * 2385 / 27);
    // Reading 12 gives 3160 - 1060 = 2100 twips; only the height changes.
    ui->indicador->move(ui->indicador->x(), twipsToPixels(top));
}

void Dialog::accept() {
    // Emitted before the base class closes the dialog, since closing also schedules its deletion.
    emit readingAccepted(ui->TextRota->text());
    QDialog::accept();
}
