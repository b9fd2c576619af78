/*
 * Tests the text an event would type, whether composed by an input method or sent by a key press,
 * against one character set; other event types pass untouched.
 */
#include "main/numerickeys.h"

#include "common/dialogs.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

namespace {

bool acceptedCharacter(QChar c) {
    return c == QLatin1Char('\b') || c == QLatin1Char('+') || c == QLatin1Char(',') ||
           c == QLatin1Char('-') || c == QLatin1Char('.') ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool refused(const QString& typed) {
    // One unaccepted character refuses the whole text; empty text passes, as when a composition
    // has committed nothing yet.
    if (std::all_of(typed.begin(), typed.end(), acceptedCharacter))
        return false;
    dialogs::beep();
    return true;
}

} // namespace

bool refusedKeystroke(QEvent* event) {
    if (event->type() == QEvent::InputMethod)
        return refused(static_cast<QInputMethodEvent*>(event)->commitString());
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // These keys can carry control characters as text, so they are let through before the
    // character test.
    if (text.isEmpty() || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
        key->key() == Qt::Key_Delete || key->key() == Qt::Key_Tab ||
        key->key() == Qt::Key_Backtab || key->matches(QKeySequence::SelectAll))
        return false;
    return refused(text);
}
