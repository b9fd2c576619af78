#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Dialog;
}

// The rotameter dialog: the reading is set on a drawn rotameter with the scroll bar beside it.
// It deletes itself when it closes, so every opening starts afresh at the lowest reading.
class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(QWidget* parent = nullptr);
    ~Dialog() override;

signals:
    // "Aceptar" was pressed with this reading (GPM) in the box.
    void readingAccepted(const QString& reading);

private:
    void showReading(int position);
    void accept() override;

    std::unique_ptr<Ui::Dialog> ui;
};
