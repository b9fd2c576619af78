#pragma once

#include <QDialog>
#include <memory>
#include <optional>

namespace Ui {
class Dialog;
}

// The rotameter dialog: the reading is set on a drawn rotameter with the scroll bar beside it,
// or typed into its box. The arrow keys move it by the scroll bar's small change, Page Up and
// Page Down by its large change, the mouse wheel by one small change per notch. It deletes
// itself when it closes; it opens at the lowest reading unless told the reading in force.
class Dialog : public QDialog {
    Q_OBJECT
public:
    explicit Dialog(QWidget* parent = nullptr);
    ~Dialog() override;

    // Puts the box, the scroll bar and the float at this reading (GPM, 3 to 30; a reading
    // outside the scale stops at its end).
    void setReading(double reading);
    // The reading the box holds; none while its text is not a number of the scale.
    std::optional<double> reading() const { return reading_; }

signals:
    // "Aceptar" was pressed with this reading (GPM).
    void readingAccepted(double reading);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void barMoved(int position);
    void textTyped(const QString& text);
    // Puts the scroll bar and the float at this reading.
    void showOnScale(double reading);
    void accept() override;

    std::unique_ptr<Ui::Dialog> ui;
    std::optional<double> reading_;
    int wheelTurn_ = 0; // eighths of a degree the wheel turned short of a whole notch
};
