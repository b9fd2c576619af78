#pragma once

class Form1;

// Wires the main window's menu entries for the tool windows (found by their names: mnuEstudio,
// mnuSesion, mnuComparar, mnuTraza, mnuManual) to those windows, so that the main window itself
// knows none of them. The program calls it once on its main window; tests may call it on theirs.
void connectToolWindows(Form1* form);
