#include "main/editcommands.h"

#include <QClipboard>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QValidator>

namespace {

bool hasSelection(const QLineEdit* box) {
    return box && box->hasSelectedText();
}

// Puts the text on the clipboard; false when the clipboard did not take it.
bool putOnClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return clipboard->text() == text;
}

// Runs an edit of the box past its validator, which filters typing only.
template <typename Edit> void editUnfiltered(QLineEdit* box, Edit edit) {
    QPointer<const QValidator> validator = box->validator();
    box->setValidator(nullptr);
    edit();
    box->setValidator(validator);
}

// QLineEdit drops its selection when it loses the focus to another control; this filter lets
// the box handle the focus loss and then puts the selection back. The whole text that QLineEdit
// selects by itself when Tab enters the box is not the user's selection and is not kept.
class SelectionKeeper : public QObject {
public:
    explicit SelectionKeeper(QLineEdit* box) : QObject(box), box_(box) {
        connect(box, &QLineEdit::selectionChanged, this, [this] {
            if (!handling_)
                tabSelection_ = false;
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != box_ || handling_)
            return false;
        if (event->type() == QEvent::FocusIn) {
            const bool hadSelection = box_->hasSelectedText();
            handleInBox(event);
            tabSelection_ = !hadSelection && box_->hasSelectedText();
            return true;
        }
        if (event->type() != QEvent::FocusOut)
            return false;
        const int start = box_->selectionStart();
        const int length = box_->selectionLength();
        const bool caretAtStart = box_->cursorPosition() == start;
        handleInBox(event);
        const bool keep = !tabSelection_;
        tabSelection_ = false;
        if (keep && length > 0 && !box_->hasSelectedText()) {
            if (caretAtStart)
                box_->setSelection(start + length, -length);
            else
                box_->setSelection(start, length);
        }
        return true;
    }

private:
    void handleInBox(QEvent* event) {
        handling_ = true;
        static_cast<QObject*>(box_)->event(event);
        handling_ = false;
    }

    QLineEdit* box_;
    bool handling_ = false;
    // The selection is the one QLineEdit made when Tab entered the box, untouched since.
    bool tabSelection_ = false;
};

} // namespace

EditMenuState editMenuState(const EditBoxes& boxes) {
    EditMenuState state{false, false, false};
    if (const QClipboard* clipboard = QGuiApplication::clipboard()) {
        const QMimeData* data = clipboard->mimeData();
        state.paste = data && data->hasText();
    }
    state.cut = state.copy =
        hasSelection(boxes.press) || hasSelection(boxes.nivel) || hasSelection(boxes.t1);
    return state;
}

QLineEdit* editTarget(const EditBoxes& boxes) {
    if (hasSelection(boxes.press))
        return boxes.press;
    if (hasSelection(boxes.nivel))
        return boxes.nivel;
    return boxes.t1;
}

void cutText(const EditBoxes& boxes) {
    QLineEdit* box = editTarget(boxes);
    if (!box || !putOnClipboard(box->selectedText()))
        return;
    if (box->hasSelectedText())
        editUnfiltered(box, [box] { box->del(); });
}

void copyText(const EditBoxes& boxes) {
    if (QLineEdit* box = editTarget(boxes))
        putOnClipboard(box->selectedText());
}

void pasteText(const EditBoxes& boxes) {
    QLineEdit* box = editTarget(boxes);
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!box || !data || !data->hasText())
        return;
    const QString text = data->text();
    editUnfiltered(box, [box, &text] { box->insert(text); });
}

void keepSelectionOnFocusOut(QLineEdit* box) {
    if (box)
        box->installEventFilter(new SelectionKeeper(box));
}
