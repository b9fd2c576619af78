#pragma once

class QLineEdit;

// The three boxes the edit commands serve, in their order of precedence.
struct EditBoxes {
    QLineEdit* press; // TextPress
    QLineEdit* nivel; // TextNivel
    QLineEdit* t1;    // TextT1
};

// The enabled states of "Cortar", "&Copiar" and "Pegar", set when "&Edición" opens.
struct EditMenuState {
    bool cut;
    bool copy;
    bool paste;
};

// "Pegar" when the clipboard holds text; "Cortar" and "&Copiar" when one of the three boxes
// has a selection.
EditMenuState editMenuState(const EditBoxes& boxes);

// The box a command acts on: the first of TextPress and TextNivel with a selection, otherwise
// TextT1.
QLineEdit* editTarget(const EditBoxes& boxes);

// "Cortar": the target's selected text goes to the clipboard, then leaves the box. When the
// clipboard does not take the text, the box is left as it was.
void cutText(const EditBoxes& boxes);
// "&Copiar": the target's selected text goes to the clipboard.
void copyText(const EditBoxes& boxes);
// "Pegar": the clipboard's text replaces the target's selection, or goes in at its caret. The
// box's validator, if any, does not filter it; the box emits textChanged as for any change.
void pasteText(const EditBoxes& boxes);

// Makes the box keep its selection when it loses the focus; the whole-text selection that Tab
// makes on entering the box is not kept unless the user changed it. The filter handles the box's
// focus-in and focus-out itself, so install it before any other event filter of the box that
// watches focus-out events (filters installed later still see them).
void keepSelectionOnFocusOut(QLineEdit* box);
