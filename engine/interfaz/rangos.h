// The ranges of the operating conditions that the model describes, shared by the engine and
// the front end. A value is valid when it lies inside its range; "mayor que" bounds exclude
// their end, the others include it.
#ifndef KALVEX_RANGOS_H
#define KALVEX_RANGOS_H

// Cooling-water inlet temperature, ºC, both ends included.
const double RANGO_T1_MIN = 20.0;
const double RANGO_T1_MAX = 97.84;

// Operating pressure in the evaporator shell, psig: greater than 0, at most the highest
// pressure of the saturation table (15.54672 bar) less the highest barometer reading the
// front end corrects (740 mmHg), rounded down to a whole psig.
const double RANGO_PRESION_MAX = 211.0;

// Level in the evaporator tubes, cm: greater than 0, at most the tube length.
const double RANGO_NIVEL_MAX = 147.0;

// Rotameter reading, GPM (the rotameter's scale), both ends included.
const double RANGO_ROTAMETRO_MIN = 3.0;
const double RANGO_ROTAMETRO_MAX = 30.0;

// Ambient conditions as the engine accepts them, both ends included: pressure in mmHg,
// temperature in ºC. (The front end's barometer correction covers a narrower range.)
const double RANGO_PAMB_MIN = 400.0;
const double RANGO_PAMB_MAX = 800.0;
const double RANGO_TAMB_MIN = 0.0;
const double RANGO_TAMB_MAX = 50.0;

#endif
