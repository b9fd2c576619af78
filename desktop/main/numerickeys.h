#pragma once

class QEvent;

// The keystroke rule of the window's numeric boxes: Backspace, "+", ",", "-", "." and the
// digits are typed; any other typed character (from the keyboard or composed by an input
// method) is refused with a beep. Keys that type nothing (arrows, Home, Delete, Tab), Ctrl+A
// and Enter are left to the box and the window. Returns true when the event is refused and
// must go no further.
bool refusedKeystroke(QEvent* event);
