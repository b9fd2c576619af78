#pragma once

#include "core/drawing.h"

#include <QByteArray>
#include <QIcon>

// The pictures of the main window that show the state of the unit at a glance.

// The unit's drawing with the pressure gauge's needle at this operating pressure (psig). The
// dial reads 0 to gaugeFullScale; a pressure outside it puts the needle at its nearer end.
QByteArray unitDrawing(double psig);
using core::gaugeFullScale;
using core::needleAngle;

// The small rotameter of the drawing with its float at this reading (GPM, 3 to 30; a reading
// outside the scale puts the float at its nearer end).
QByteArray rotameterDrawing(double reading);
QIcon rotameterIcon(double reading);
using core::floatRise;
