// The rotameter's calibration: how the engine turns the rotameter reading (field 6 of PASS.txt,
// a mark on the rotameter's scale) into the cooling-water flow, and where the water density the
// mass flow needs stands in the tables. Shared by the engine and the front end, which shows the
// same flow beside the reading.
#ifndef KALVEX_CAUDAL_H
#define KALVEX_CAUDAL_H

// True gallons per minute = reading × ROTAMETRO_PENDIENTE − ROTAMETRO_ORDENADA.
inline constexpr double ROTAMETRO_PENDIENTE = 1.171;
inline constexpr double ROTAMETRO_ORDENADA = 0.2806;
// Cubic metres in a gallon, as the calibration takes it.
inline constexpr double M3_POR_GALON = 0.00379;

// The cooling-water flow `Qrot`, m³/s = (reading × 1.171 − 0.2806) × 0.00379 / 60; the engine
// keeps it in single precision.
inline double CAUDAL_ROTAMETRO(double lectura) {
    return (lectura * ROTAMETRO_PENDIENTE - ROTAMETRO_ORDENADA) * M3_POR_GALON / 60;
}

// The liquid density the engine takes at T1 (property code 6): bd.txt, rows of BD_ANCHO
// numbers, the temperature (ºC) in column 1 and the density (kg/m³) in column
// BD_COLUMNA_DENSIDAD, interpolated linearly between the two rows around T1 (the first two or
// the last two rows outside the table).
inline constexpr int BD_ANCHO = 6;
inline constexpr int BD_COLUMNA_DENSIDAD = 2;

#endif
