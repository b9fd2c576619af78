// Model functions, property lookup and results writer of the engine kalvex.
//
// Every quantity is a float. Inside a formula the arithmetic is done in double, in the order
// the formula is written, and the result is rounded to float when it is stored or returned.
// Temperatures are in ºC, pressures absolute in bar, lengths in m, mass flows in kg/s, heat
// flows in W, film coefficients in W/(m²·K); Reynolds numbers are plain numbers.
#ifndef KALVEX_FUNCIONES_H
#define KALVEX_FUNCIONES_H

#include "salidas.h"

#include <cstddef>
#include <cstdio>

// Global quantities of the run. Temperatures in ºC, pressures absolute in bar, nivel in m,
// Qrot in m³/s.
extern float T1, Tamb, Pamb, Pop, nivel, Qrot, TsatPamb, TsatOp, T2, T6, T4, T4cal;

// Units of the inputs and the results file: pressures are read and written in psig and mmHg and
// worked in bar.
constexpr double BAR_POR_PSI = 0.06896;  // 1 psi in bar
constexpr double MMHG_POR_BAR = 750.103; // 1 bar in mmHg

// Equipment, as the formulas use it: every one is a double there, and a float only where a
// float parameter takes it (PROM, DTMLI), written then as (float)L_COND or (float)L_EVAP.
// Tubes in each exchanger; 19 is exact in float too, so TWO3 and DTMLI, whose formulas take it
// as a float, multiply by the same number.
constexpr double N_TUBOS = 19;
constexpr double D_EXT = 0.0254;   // tube outside diameter, m
constexpr double D_INT = 0.02118;  // tube inside diameter, m
constexpr double L_COND = 1.12;    // condenser tube length, m
constexpr double L_EVAP = 1.47;    // evaporator tube length, m
constexpr double PI = 3.141592654; // π to ten significant digits, as the correlations use it
constexpr double G = 9.81;         // gravitational acceleration, m/s²
static_assert((float)L_COND == 1.12f && (float)L_EVAP == 1.47f, "the lengths as floats");

// Starts a run: the counts of lookups and passes at 0, no table checked yet.
void EMPEZAR_CORRIDA();

// Ends the run: one line "kalvex: <texto>" on standard error (texto is a printf format), then
// exit with the code.
[[noreturn]] void FALLO(int codigo, const char* texto, ...);
// The same, after the console text "Error al abrir el fichero" (no line end) on standard
// output: the report of a file that cannot be opened or created.
[[noreturn]] void FALLO_FICHERO(int codigo, const char* texto, ...);

#if !defined(_WIN32)
// Opens a file for reading if it is a regular file, never waiting on a named pipe: its
// descriptor; NO_SE_ABRE when it cannot be opened, NO_REGULAR when it is not a regular file
// (a named pipe, a directory, a device).
enum { NO_SE_ABRE = -1, NO_REGULAR = -2 };
int ABRIR_REGULAR(const char* nombre);
#endif

// The trace on standard output. TRAZA writes its format as printf does, for formats that hold
// only plain text and "%f" (each given a float or a double); the numbers through FORMATO_F.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void TRAZA(const char* formato, ...);
// The same for a line that the front ends read (traza.h): written even without the trace.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void TRAZA_LEIDA(const char* formato, ...);
// Set by the option --sin-traza: TRAZA writes nothing, nor does FALLO_FICHERO its console
// text; standard output holds only the lines of TRAZA_LEIDA.
extern bool sin_traza;
// While `callada` holds, TRAZA writes nothing: passes that only look for a value are not traced.
void CALLAR_TRAZA(bool callada);
// Writes v at s as printf's "%f" does (fixed notation, six decimals, the exact value correctly
// rounded, "nan" and "inf" with their sign), whatever the locale; at most LARGO_F_MAX
// characters, no NUL; returns their count.
const size_t LARGO_F_MAX = 320;
size_t FORMATO_F(char* s, double v);

// The end-of-pass test of every loop of the two solvers, and its pass bounds. Converging cases
// stay far below the bounds.
struct Topes {
    int lazo;  // passes of one loop between its start and its end
    int total; // passes of all loops of its group together
};
// The evaporator's loops; the group is the evaporator stage. A failure ends the run.
const Topes TOPES_EVAPORADOR = {2000, 8000};
// The condenser's loops; the group is one attempt. A failure ends the attempt.
const Topes TOPES_CONDENSADOR = {5000, 300000};
// The length loop of the condenser's second attempt gives up sooner: its failure is not the
// attempt's.
const int PASADAS_LSAT_2 = 500;

enum Prueba { TERMINA, REPITE, NO_NUMERO, TOPE_LAZO, TOPE_TOTAL };

// Counts one pass in `pasadas` (the loop's count, 0 when the loop starts) and in `total` (its
// group's count), then: NO_NUMERO when dif is not a number, TERMINA once |dif| < tol,
// TOPE_LAZO or TOPE_TOTAL when a count reaches its bound, REPITE otherwise. With `solo_contar`
// the pass is only counted and bounded: the loop goes on whatever dif is.
Prueba PRUEBA(double dif, double tol, int& pasadas, int& total, Topes topes,
              bool solo_contar = false);

extern int pasadas_evaporador; // passes of the evaporator's loops so far in this run
// The test of an evaporator loop: true while the loop repeats; ends the run, naming the loop
// `lazo`, when dif is not a number or a bound is reached.
bool SIGUE_EVAPORADOR(double dif, double tol, int& pasadas, const char* lazo);

// Property lookup: code 1 to 20, key in ºC (in bar for codes 1 and 2); the property in SI
// units. The first lookup of a run in a table reads that table (a regular file) whole, checks
// it and converts it into rows of floats; every lookup scans those rows from the top. A table
// changed or removed during a run is not seen by that run.
float BUSCAR(int bus, float temp);
extern long llamadas_buscar; // lookups so far in this run
// The mean of two temperatures, ºC: their sum, then halved.
float PROM(float T, float t);

// True when the n characters at s are one plain decimal number: an optional sign, digits with
// at most one point (one digit at least), an optional exponent: "e" or "E", an optional sign,
// digits. No hexadecimal form, no "inf" or "nan", no blanks.
bool ES_DECIMAL(const char* s, size_t n);

// The two conversions of numbers, each in one place. VALOR_DECIMAL: the value of a NUL-ended
// text that ES_DECIMAL accepts, correctly rounded to float (beyond the float range ±inf), as
// PASS.txt's fields and the table check read it. NUMERO_TABLA: the value of a table's number
// (the characters from ini to fin, which ES_DECIMAL accepts) as a lookup takes it, through
// LEER_REAL (real.h); false when it is beyond the float range or rounds to 0 without being 0.
float VALOR_DECIMAL(const char* texto);
bool NUMERO_TABLA(const char* ini, const char* fin, float& v);

// Condenser: 19 tubes 1.12 m long; vapour condenses inside over Lsat at TsatPamb and is then
// subcooled to T6; cooling water in the shell from T1 to T2, Ti at the zone boundary.
float QCOND();                     // heat taken up by the cooling water, W
float MEVAP(float qcond);          // vapour flow that qcond condenses and subcools to T6, kg/s
float QSEC(float mevap);           // heat given up by subcooling the condensate, W
float REOSESAT(float Ti, float T); // shell-side Reynolds number, viscosity at PROM(Ti, T)
float HOSEC(float Re, float Ti, float Tw, float Twof); // shell coefficient, subcooling zone
float HOC(float Re, float Ti, float Tw, float Twof);   // shell coefficient, whole condenser
float HISATC(float mevap, float Twi); // tube coefficient of the condensing zone, W/(m²·K)
float HISEC(float Re, float Lsat, float Twc, float Twf); // tube coefficient, subcooling zone
float HIBEC(float hisat, float Lsat, float hise);   // length-weighted tube coefficient, W/(m²·K)
float DTMLOSE(float qsec, float Lsat, float hosec); // shell film difference, subcooling, K
float DTMLO(float qcond, float ho);                 // shell film difference, whole condenser, K
// Tube film difference of the subcooling zone, K.
float DTMLISE(float qsec, float qcond, float qsat, float DTmlibc, float Twi);
float TWOC(float Ti, float DTmlose, float Twf, float Twc); // new wall temperature Twc, ºC
float TT6(float DTmlise, float Tc, float Tf);              // new tube outlet temperature T6, ºC
// New shell outlet temperature T2, ºC.
float TT2(float qsat, float qsec, float qcond, float DTmlo, float DTmlose, float Tc, float Ti);

// Evaporator: 19 tubes 1.47 m long; steam at Pop condenses on them; water inside is heated from
// T1 to TsatPamb over Lse, boils over Lsat, and the vapour is superheated to T4. QSAT, LSAT, REI
// and DTMLI serve the condenser too.
float MCONDE(float qevap);                      // heating steam condensed on the tubes, kg/s
float HO(float mconde, float Two);              // coefficient of the condensing steam, W/(m²·K)
float TWO3(float qevap, float ho);              // new outside wall temperature Two, ºC
float TWI4(float Twi, float Two, float qevap);  // new inside wall temperature Twi, ºC
float REI(float mevap, float T);                // tube-side Reynolds number, viscosity chosen by T
float QSAT(float mevap);                        // heat of evaporating mevap at Pamb, W
float HISAT(float Twi);                         // boiling coefficient (literature), W/(m²·K)
float LSAT(float qsat, float hisat, float Twi); // length of the boiling (condensing) zone, m
float QSE(float mevap, float T16);              // heat of preheating from T16 to TsatPamb, W
float DTMLSEI(float Twi);                       // log-mean difference of the preheating, K
float HISEE(float Re, float Lse, float Twi, float T); // single-phase coefficient, W/(m²·K)
float LSE(float qse, float hise, float DTmlsei);      // new preheating length Lse, m
// Length-weighted tube coefficient of the three sections, W/(m²·K).
float HIBE(float hise, float hisat, float hsc, float Lse, float Lsat);
float HNEWCOEF(float Twi, float Re); // tube coefficient by the new correlation, W/(m²·K)
float DTMLI(float qevap, float hibe, float Li); // tube log-mean difference, tubes Li long, K
// Log-mean difference of the superheating section, K.
float DTMLSCI(float qevap, float qse, float qsat, float qsc, float DTmli, float DTmlsei, float Twi);
float TT4(float Twi, float DTmlsci); // new tube outlet temperature T4, ºC; prints T4 first

// One run of kalvex, with the program's arguments (any argument shows the usage and runs
// nothing); returns its exit code, or ends the process with it on a failure. In main.cpp.
int KALVEX(int argc, char** argv);

// Removes a resultados.txt left by an earlier run; ends the run when one stays.
void BORRAR_RESULTADOS();

// Writes resultados.txt (Windows-1252, CR LF line ends) in the current directory, through a
// temporary file renamed into place: a reader never sees part of it.
void IMPRIMIR(float T3, float T5, float mc, float me, float VQr);

// Creates that temporary file in the current directory and opens it for writing. `nombre`
// holds ARCHIVO_RESULTADOS_NUEVO on entry and the name of the file made on return: its six X
// replaced by the last six base-62 digits (0-9, A-Z, a-z, the lowest first) of a number that
// `azar` gives. The file is made only where nothing stands under that name, so that a link
// planted there is never followed; on a name taken, another number and another name, 100 in
// all. Null when no file was made (nombre then as on entry).
std::FILE* CREAR_NUEVO(char* nombre, unsigned long long (*azar)());

#endif
