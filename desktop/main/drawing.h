#pragma once

#include <QByteArray>
#include <QIcon>

// The pictures of the main window that show the state of the unit at a glance.

// The unit's drawing with the pressure gauge's needle at this operating pressure (psig). The
// dial reads 0 to gaugeFullScale; a pressure outside it puts the needle at its nearer end.
QByteArray unitDrawing(double psig);
inline constexpr double gaugeFullScale = 250;
// The needle's turn from its rest at 0 psig, degrees clockwise.
double needleAngle(double psig);

// The small rotameter of the drawing with its float at this reading (GPM, 3 to 30; a reading
// outside the scale puts the float at its nearer end).
QByteArray rotameterDrawing(double reading);
QIcon rotameterIcon(double reading);
// How far the float stands above its place at the lowest reading, in the picture's units.
double floatRise(double reading);
