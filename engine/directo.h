// The condenser stage solved directly: its third attempt, after the two iterative ones.
//
// The stage's four relations (wall, length, T6, T2) are solved as equations, with the same
// model functions and tables as the loops, by bracketing: an unstable fixed point of the loops
// cannot lead it astray. Temperatures in ºC, the length in m, the vapour flow in kg/s.
#ifndef KALVEX_DIRECTO_H
#define KALVEX_DIRECTO_H

struct SolucionDirecta {
    bool hallada; // a physical solution: T1 < T2, T6 < TsatPamb; 0 < Lsat <= 1.12; Ti < Twc <
                  // TsatPamb; everything finite
    float T2, T6, Lsat, Twc, Ti, mevap;
    // What the loops would test at the solution, each formula's new value less the value put
    // in: TWOC - Twc, LSAT - Lsat, TT6 - T6, TT2 - T2.
    double dif_Twc, dif_Lsat, dif_T6, dif_T2;
};

// Looks for every physical solution of the condenser's relations at the run's conditions
// (the globals T1, Qrot, Pamb, Pop, TsatPamb) and returns the one with the lowest T6: where
// there are two, a short and a long condensing length, the loops find the first wherever they
// converge. Prints nothing; leaves the globals T2 and T6 at the solution when there is one.
SolucionDirecta CONDENSADOR_DIRECTO();

// The log-mean of two temperature differences of one sign, K; NaN when they are not of one sign.
double LMTD(double a, double b);

#endif
