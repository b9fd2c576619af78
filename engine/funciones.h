// Model functions, property lookup and results writer of the engine kalvex.
//
// Every quantity is a float. Inside a formula the arithmetic is done in double, in the order
// the formula is written, and the result is rounded to float when it is stored or returned.
#ifndef KALVEX_FUNCIONES_H
#define KALVEX_FUNCIONES_H

#include "salidas.h"

// Global quantities of the run. Temperatures in ºC, pressures absolute in bar, nivel in m,
// Qrot in m³/s.
extern float T1, Tamb, Pamb, Pop, nivel, Qrot, TsatPamb, TsatOp, T2, T6, T4, T4cal;

// Ends the run: one line "kalvex: <texto>" on standard error (texto is a printf format), then
// exit with the code.
[[noreturn]] void FALLO(int codigo, const char* texto, ...);

// Pass bounds of the evaporator's loops: of one loop between its start and its end, and of all
// loops of the evaporator stage together. Converging cases stay far below both. (The condenser
// has bounds and a loop test of its own, in main: its failures end an attempt, not the run.)
const int PASADAS_LAZO = 2000;
const int PASADAS_CORRIDA = 8000;
extern int pasadas_corrida; // passes of the evaporator's loops so far in this run

// The test at the end of one pass of a "repeat ... until" loop of the evaporator: true while
// |dif| >= tol. Counts the pass in `pasadas` (the loop's own count, 0 when the loop starts) and
// in the run's count, and ends the run when a bound is reached or when dif is not a number;
// `lazo` names the loop in the message.
bool REPETIR(double dif, double tol, int& pasadas, const char* lazo);

// Property lookup: code 1 to 20, key in ºC (in bar for codes 1 and 2). Opens, scans and closes
// its table at every call.
float BUSCAR(int bus, float temp);
extern long llamadas_buscar; // lookups so far in this run
float PROM(float T, float t);

// Condenser.
float QCOND();
float MEVAP(float qcond);
float QSEC(float mevap);
float REOSESAT(float Ti, float T);
float HOSEC(float Re, float Ti, float Tw, float Twof);
float HOC(float Re, float Ti, float Tw, float Twof);
float HISATC(float mevap, float Twi);
float HISEC(float Re, float Lsat, float Twc, float Twf);
float HIBEC(float hisat, float Lsat, float hise);
float DTMLOSE(float qsec, float Lsat, float hosec);
float DTMLO(float qcond, float ho);
float DTMLISE(float qsec, float qcond, float qsat, float DTmlibc, float Twi);
float TWOC(float Ti, float DTmlose, float Twf, float Twc);
float TT6(float DTmlise, float Tc, float Tf);
float TT2(float qsat, float qsec, float qcond, float DTmlo, float DTmlose, float Tc, float Ti);

// Evaporator (QSAT, LSAT, REI and DTMLI serve the condenser too).
float MCONDE(float qevap);
float HO(float mconde, float Two);
float TWO3(float qevap, float ho);
float TWI4(float Twi, float Two, float qevap);
float REI(float mevap, float T);
float QSAT(float mevap);
float HISAT(float Twi);
float LSAT(float qsat, float hisat, float Twi);
float QSE(float mevap, float T16);
float DTMLSEI(float Twi);
float HISEE(float Re, float Lse, float Twi, float T);
float LSE(float qse, float hise, float DTmlsei);
float HIBE(float hise, float hisat, float hsc, float Lse, float Lsat);
float HNEWCOEF(float Twi, float Re);
float DTMLI(float qevap, float hibe, float Li);
float DTMLSCI(float qevap, float qse, float qsat, float qsc, float DTmli, float DTmlsei, float Twi);
float TT4(float Twi, float DTmlsci);

// Writes resultados.txt (Windows-1252, CR LF line ends) in the current directory.
void IMPRIMIR(float T3, float T5, float mc, float me, float VQr);

#endif
