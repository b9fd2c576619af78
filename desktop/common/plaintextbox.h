#pragma once

#include <QPlainTextEdit>

class QMimeData;

// The plain-text box the windows use wherever they take several lines of text. A paste or a
// drop inserts only the plain text of what is offered, with its line ends made "\n" and other
// control characters left out, and never more than the room left for it: a paste never makes
// the box hold more than `maximumLength` characters (as many as a line edit holds), which keeps
// a huge clipboard from freezing the window while it lays the text out. An offer without text
// inserts nothing (Qt's own insertion reads past the end of an empty list of formats).
class PlainTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maximumLength = 32767;

    explicit PlainTextBox(QWidget* parent = nullptr);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
