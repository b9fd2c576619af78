#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Dialog;
}

// The rotameter dialog: the reading is set on a drawn rotameter with the scroll bar beside it.
// It deletes itself when it closes; it opens at the lowest reading unless told the reading in
// force.
class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(QWidget* parent = nullptr);
    ~Dialog() override;

    // Puts the scroll bar, the box and the float at this reading (GPM, 3 to 30; a reading
    // outside the scale stops at its end).
    void setReading(int reading);
    int reading() const;

signals:
    // "Aceptar" was pressed with this reading (GPM) in the box.
    void readingAccepted(const QString& reading);

private:
    void showReading();
    void accept() override;

    std::unique_ptr<Ui::Dialog> ui;
};
