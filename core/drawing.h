#pragma once

// The moving parts of the unit's drawings, as both faces draw them: the pressure gauge's
// needle, the float of the small rotameter on the main window's button, the liquid in the
// evaporator tubes and the float of the rotameter dialog. Places and sizes are in twips, as the
// forms are designed; each face turns them into its own pixels.
namespace core {

// The pressure gauge's dial reads 0 to gaugeFullScale psig over 270 degrees, from bottom left
// through the top to bottom right; a pressure outside it puts the needle at its nearer end.
inline constexpr double gaugeFullScale = 250;
// The needle's turn from its rest at 0 psig, degrees clockwise.
double needleAngle(double psig);

// How far the button's float stands above its place at the lowest reading of the rotameter's
// scale, in the picture's units: 33 at the highest. A reading outside the scale puts the float
// at its nearer end.
double floatRise(double reading);

// The liquid in the evaporator tubes at this level (cm): it rises from the bottom of the tubes,
// 2820 twips high when they are full. The main window computes it in single precision.
struct TubesLiquid {
    float top;
    float height;
};
TubesLiquid tubesLiquid(double level);

// The rotameter dialog's float: its top in twips at a reading (2895 at the lowest, 510 at the
// highest), and the whole reading nearest to a top.
double rotameterFloatTop(double reading);
double rotameterReadingAt(double top);

} // namespace core
