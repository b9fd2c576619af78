/*
 * Cleans and cuts pasted or dropped text before inserting it. Cleaning comes first, so characters
 * that are left out do not use up room.
 */
#include "common/plaintextbox.h"

#include <QMimeData>
#include <QTextCursor>
#include <algorithm>

namespace {

// The text as the box takes it: "\n" for every line end, no other control character.
QString plainText(QString text) {
    // Pairs go first, or each would become two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\n') &&
               c != QLatin1Char('\t');
    });
    return text;
}

} // namespace

PlainTextBox::PlainTextBox(QWidget* parent) : QPlainTextEdit(parent) {}

bool PlainTextBox::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText();
}

void PlainTextBox::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !canInsertFromMimeData(source))
        return;
    QTextCursor cursor = textCursor();
    // characterCount includes the final paragraph mark, hence the -1, and the selection will be
    // replaced, so it does not count. With 32760 characters, 10 of them selected, 32750 are kept
    // and the room is 17.
    const int kept =
        int(document()->characterCount()) - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    const int room = std::max(0, maximumLength - kept);
    QString text = plainText(source->text());
    if (text.size() > room) {
        text.truncate(room);
        // Never half of a surrogate pair.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    // insertText would delete the selection even with nothing to put in its place.
    if (text.isEmpty())
        return;
    cursor.insertText(text);
    // textCursor() gave a copy, so the box must be handed the moved cursor.
    setTextCursor(cursor);
    ensureCursorVisible();
}
