#pragma once

#include <QString>

class QLabel;
class QLineEdit;

// Shows fullText in box. When the text is wider than the box, a number is shown rounded to the
// most decimals that fit, and anything that still does not fit is elided; the whole text is
// then the box's tooltip. A box is never left showing a number with digits cut off.
void showFitted(QLabel* box, const QString& fullText);

// The text as it fits in width pixels of a box with the given label's font: fullText itself,
// or the number rounded, or elided.
QString fittedText(const QLabel* box, const QString& fullText, int width);

// The room a box leaves for its text, in pixels.
int textRoom(const QLabel* box);
int textRoom(const QLineEdit* box);
