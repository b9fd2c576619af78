// kalvex: one simulation of the evaporator-condenser unit, from PASS.txt to resultados.txt.
//
// Reads PASS.txt from the working directory, solves the condenser and then the evaporator by
// nested fixed-point iterations over the property tables, prints a trace of every iteration
// on standard output and writes resultados.txt. Exit codes: see salidas.h. The program's entry
// (kalvex.cpp) only calls KALVEX, so that the benchmark can link the same run.
#include "archivos.h"
#include "caudal.h"
#include "directo.h"
#include "funciones.h"
#include "rangos.h"
#include "traza.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#endif

// Run values that pass from stage to stage.
static float VT1, VPamb, VPop, Vnivel, VQrot;
static int newc, VT1CKF;
static float PTi, CLsat;       // condenser guesses
static float PTwo, PTwi, PLse; // evaporator guesses
static float Pmevap, Pmconde, PTwical;

// ---------------------------------------------------------------------------------------------
// PASS.txt
//
// Eight values separated by white space of any kind: six plain decimal numbers (a point as the
// decimal separator, an optional sign and exponent), then two plain integers; nothing but white
// space after the eighth. An error names the field and quotes what was read.

// What each field means, for the messages (plain ASCII, like every line on standard error).
static const char* const CAMPOS[8] = {
    "temperatura de entrada del agua de enfriamiento",
    "temperatura ambiente, C",
    "presion ambiente, mmHg",
    "presion de operacion, psig",
    "nivel del liquido en los tubos, cm",
    "lectura del rotametro",
    "metodo de calculo del evaporador",
    "unidad de la temperatura de entrada",
};

// A word of PASS.txt as read: its first LARGO_PALABRA characters and its whole length.
const int LARGO_PALABRA = 64;
static char palabras[8][LARGO_PALABRA + 1];
static int largos[8];

// Reads the next word (a run of characters that are not white space) of f into texto; false at
// the end of the file.
static bool LEER_PALABRA(std::FILE* f, char* texto, int& largo) {
    int c;
    do {
        c = std::getc(f);
    } while (c != EOF && std::isspace(c));
    largo = 0;
    for (; c != EOF && !std::isspace(c); c = std::getc(f)) {
        if (largo < LARGO_PALABRA) {
            texto[largo] = (char)c;
        }
        ++largo;
    }
    texto[largo < LARGO_PALABRA ? largo : LARGO_PALABRA] = '\0';
    return largo > 0;
}

// The word as it can be quoted on standard error: plain ASCII (any other byte as "?"), at most
// 40 characters, then "...".
static const char* CITA(const char* texto, int largo) {
    static char cita[48];
    int n = 0;
    for (; texto[n] != '\0' && n < 40; ++n) {
        unsigned char c = (unsigned char)texto[n];
        cita[n] = c >= 0x20 && c < 0x7F ? (char)c : '?';
    }
    if (largo > n) {
        std::snprintf(cita + n, sizeof cita - n, "...");
    } else {
        cita[n] = '\0';
    }
    return cita;
}

[[noreturn]] static void CAMPO_MALO(int i, const char* que) {
    FALLO(SALIDA_PASS, "el campo %d de PASS.txt (%s) %s: se leyo \"%s\".", i + 1, CAMPOS[i], que,
          CITA(palabras[i], largos[i]));
}

// A real field: a plain decimal number that a float holds.
static float REAL(int i) {
    const char* t = palabras[i];
    if (largos[i] > LARGO_PALABRA || !ES_DECIMAL(t, largos[i])) {
        CAMPO_MALO(i, std::strchr(t, ',') != nullptr
                          ? "tiene una coma; en PASS.txt el separador decimal es el punto"
                          : "no es un numero decimal");
    }
    float v = VALOR_DECIMAL(t);
    if (!std::isfinite(v)) {
        CAMPO_MALO(i, "es un numero demasiado grande");
    }
    return v;
}

// An integer field: an optional sign and digits. A value beyond the range of an int is held as
// INT_MAX or -INT_MAX: any code but the few that mean something stays a code that means nothing.
static int ENTERO(int i) {
    const char* t = palabras[i];
    int k = t[0] == '-' || t[0] == '+' ? 1 : 0;
    if (largos[i] > LARGO_PALABRA || largos[i] == k) {
        CAMPO_MALO(i, "no es un numero entero");
    }
    long long n = 0;
    for (int j = k; j < largos[i]; ++j) {
        if (!std::isdigit((unsigned char)t[j])) {
            CAMPO_MALO(i, std::strchr(t, ',') != nullptr || std::strchr(t, '.') != nullptr
                              ? "no es un numero entero (no lleva decimales)"
                              : "no es un numero entero");
        }
        if (n <= INT_MAX) {
            n = n * 10 + (t[j] - '0');
        }
    }
    if (n > INT_MAX) {
        n = INT_MAX;
    }
    return t[0] == '-' ? -(int)n : (int)n;
}

// Opens PASS.txt for reading. Only a regular file is read: opening a named pipe would wait for
// a writer, a device may never end.
static std::FILE* ABRIR_PASS() {
#if defined(_WIN32)
    std::FILE* f = std::fopen(ARCHIVO_PASS, "rb");
#else
    std::FILE* f = nullptr;
    int fd = ABRIR_REGULAR(ARCHIVO_PASS);
    if (fd == NO_REGULAR) {
        FALLO(SALIDA_PASS, "PASS.txt no es un fichero regular.");
    }
    if (fd >= 0) {
        f = fdopen(fd, "rb");
        if (f == nullptr) {
            close(fd);
        }
    }
#endif
    if (f == nullptr) {
        FALLO_FICHERO(SALIDA_PASS, "no se puede abrir PASS.txt.");
    }
    return f;
}

// Reads the eight fields, each checked as it is converted, and what follows them.
static void LEER_PASS() {
    std::FILE* f = ABRIR_PASS();
    int n = 0;
    while (n < 8 && LEER_PALABRA(f, palabras[n], largos[n])) {
        ++n;
    }
    char resto[LARGO_PALABRA + 1];
    int largo_resto = 0;
    bool hay_resto = n == 8 && LEER_PALABRA(f, resto, largo_resto);
    bool error = std::ferror(f) != 0;
    std::fclose(f);
    if (error) {
        FALLO(SALIDA_PASS, "no se puede leer PASS.txt.");
    }
    if (n < 8) {
        FALLO(SALIDA_PASS,
              "PASS.txt termina antes del campo %d (%s): tiene %d de sus ocho valores.", n + 1,
              CAMPOS[n], n);
    }
    VT1 = REAL(0);
    Tamb = REAL(1);
    VPamb = REAL(2);
    VPop = REAL(3);
    Vnivel = REAL(4);
    VQrot = REAL(5);
    newc = ENTERO(6);
    VT1CKF = ENTERO(7);
    if (hay_resto) {
        FALLO(SALIDA_PASS, "PASS.txt sigue despues de su octavo valor: se leyo \"%s\".",
              CITA(resto, largo_resto));
    }
    if (VT1CKF < 1 || VT1CKF > 3) {
        CAMPO_MALO(7, "no es 1 (K), 2 (C) ni 3 (F)");
    }
}

// A field out of its range: `rango` says it, with its ends a and b.
[[noreturn]] static void FUERA(int i, const char* rango, double a, double b) {
    char que[128];
    std::snprintf(que, sizeof que, rango, a, b);
    CAMPO_MALO(i, que);
}

// The ranges of the operating conditions that the model describes, after conversion.
static void COMPROBAR_RANGOS() {
    // T1's range is compared in the unit of field 1, its ends rounded to float as the field is:
    // an inlet written at an end of the range in K or ºF lies inside it, as it does in ºC.
    double min = RANGO_T1_MIN, max = RANGO_T1_MAX;
    if (VT1CKF == 1) {
        min = min + 273.15;
        max = max + 273.15;
    } else if (VT1CKF == 3) {
        min = min * 9 / 5 + 32;
        max = max * 9 / 5 + 32;
    }
    if (!(VT1 >= (float)min && VT1 <= (float)max)) {
        static const char* const UNIDADES[4] = {"", "K", "C", "F"};
        FALLO(SALIDA_PASS,
              "el campo 1 de PASS.txt (%s) da %.2f C; debe estar entre %g y %g C: se leyo "
              "\"%s\" en %s.",
              CAMPOS[0], T1, RANGO_T1_MIN, RANGO_T1_MAX, CITA(palabras[0], largos[0]),
              UNIDADES[VT1CKF]);
    }
    if (!(Tamb >= RANGO_TAMB_MIN && Tamb <= RANGO_TAMB_MAX)) {
        FUERA(1, "debe estar entre %g y %g C", RANGO_TAMB_MIN, RANGO_TAMB_MAX);
    }
    if (!(VPamb >= RANGO_PAMB_MIN && VPamb <= RANGO_PAMB_MAX)) {
        FUERA(2, "debe estar entre %g y %g mmHg", RANGO_PAMB_MIN, RANGO_PAMB_MAX);
    }
    if (!(VPop > 0 && VPop <= RANGO_PRESION_MAX)) {
        FUERA(3, "debe ser mayor que %g y no pasar de %g psig", 0, RANGO_PRESION_MAX);
    }
    if (!(Vnivel > 0 && Vnivel <= RANGO_NIVEL_MAX)) {
        FUERA(4, "debe ser mayor que %g y no pasar de %g cm, el largo de los tubos", 0,
              RANGO_NIVEL_MAX);
    }
    if (!(VQrot >= RANGO_ROTAMETRO_MIN && VQrot <= RANGO_ROTAMETRO_MAX)) {
        FUERA(5, "debe estar entre %g y %g, la escala del rotametro", RANGO_ROTAMETRO_MIN,
              RANGO_ROTAMETRO_MAX);
    }
}

// ---------------------------------------------------------------------------------------------
// Condenser stage
//
// One attempt finds T2, T6 and Pmevap by four nested loops: the outer loop moves T6 until T2cal
// matches T2, the inner loop moves T2 until T6cal matches T6, and each inner pass holds a loop
// on the length of the condensing zone CLsat, whose passes each hold a loop on the wall
// temperature PTwc. The values the loops share live here, for one attempt.
//
// Attempt 1 starts from T2 = T6 = 30. Attempt 2 starts just above the cooling-water inlet,
// tests the outer loop ten times finer, and there a wall temperature above the condensing
// temperature, a length that does not settle or is not a number only mark the length of that
// inner pass as failed: its T6cal and T2cal are not used, and the next inner pass takes T2 as
// too high. A stalled inner bisection then ends the inner loop, and the next outer pass takes
// T6 as too high.

static bool segundo;        // the second attempt
static double tol_T2;       // tolerance of the outer loop
static int pasadas_intento; // passes of all condenser loops in the current attempt
static float T2cal, T6cal;
static float T2a; // the T2 that goes with Tcc; 0 until the outer loop first sets Tcc
static float bb, cc, ii;
static float Taa, Tbb, Tcc, Tdd; // bracket memories of T2 (Taa, Tbb) and of T6 (Tcc, Tdd)
static bool hay_Tcc;             // Tcc has been set by the outer loop
static bool inner_estancado;     // the inner loop of the last outer pass stalled
static bool fallo_longitud;      // the length of the current inner pass failed
static float CLsatcal, PTwc, PTwccal, band, x, Twof;
static float Pqcond, Pqsec, PDTmlose, Phisatc, Pqsatc;

// The start values of an attempt and of every memory of the stage.
static void INICIO_CONDENSADOR(int intento) {
    segundo = intento == 2;
    tol_T2 = segundo ? 0.001 : 0.01;
    pasadas_intento = 0;
    if (segundo) {
        T2 = (float)((double)T1 + 0.5);
        T6 = (float)((double)T1 + 0.001);
    } else {
        T2 = 30;
        T6 = 30;
    }
    PTi = (float)((double)T2 - 2);
    CLsat = 0.001f;
    T2cal = 0;
    T6cal = 0;
    T2a = 0;
    bb = 0;
    cc = 0;
    ii = 0;
    // A bisection may read Taa or Tcc before any pass has set them: they start at the lowest
    // value that can make sense, the cooling-water inlet T1 (the water leaves warmer than it
    // enters, and the condensate cannot be cooled below it). In the first attempt Tbb and Tdd
    // start at the highest, the condensing temperature TsatPamb; in the second at 0 (they are
    // always set there before they are read).
    Taa = T1;
    Tcc = T1;
    Tbb = segundo ? 0 : TsatPamb;
    Tdd = segundo ? 0 : TsatPamb;
    hay_Tcc = false;
    inner_estancado = false;
    fallo_longitud = false;
    CLsatcal = CLsat;
    PTwc = 0;
    PTwccal = 0;
    Twof = 0;
    Pqsec = 0;
    PDTmlose = 0;
    Phisatc = 0;
    Pqsatc = 0;
}

// A condenser loop's test: TERMINA, REPITE or a failure of the attempt.
static Prueba PRUEBA_C(double dif, double tol, int& pasadas, bool solo_contar = false) {
    return PRUEBA(dif, tol, pasadas, pasadas_intento, TOPES_CONDENSADOR, solo_contar);
}

// One pass of the wall-temperature loop: moves PTwc by the flags band and x, then computes the
// subcooling zone and a new PTwccal.
static void PASADA_TWC() {
    if (PTwccal < PTi) {
        band = 1;
    } else if (PTwccal > PTwc) {
        band = 0;
    }
    if (band == 1) {
        PTwc = (float)(PTwc + 0.4);
    }
    if (PTwccal > TsatPamb) {
        x = 1;
    } else if (PTwc > PTwccal) {
        x = 0;
    }
    if (x == 1) {
        PTwc = (float)(PTwc - 0.4);
    } else if (band == 0) {
        PTwc = PTwccal;
    }
    Twof = PROM(T1, T6);
    TRAZA("Twof= %f\t Twc= %f\n", Twof, PTwc);
    // The water's temperature rise shared out linearly along the tube: PTi at the zone boundary.
    PTi = (float)(((double)T2 - T1) / L_COND * (L_COND - CLsat) + T1);
    TRAZA("Ti= %f\n", PTi);
    float PReosec = REOSESAT(PTi, T1);
    TRAZA("Reosec= %f\n", PReosec);
    float Phosec = HOSEC(PReosec, PTi, PTwc, Twof);
    TRAZA("Phosec= %f\n", Phosec);
    Pqsec = QSEC(Pmevap);
    TRAZA("Qsec= %f\n", Pqsec);
    PDTmlose = DTMLOSE(Pqsec, CLsat, Phosec);
    TRAZA("DTmlose= %f\n", PDTmlose);
    PTwccal = TWOC(PTi, PDTmlose, Twof, PTwc);
    TRAZA("Twc cal= %f\n\n", PTwccal);
}

// The wall-temperature loop, until |PTwccal - PTwc| < 0.005. False when the attempt fails.
static bool LAZO_TWC() {
    int pasadas_Twc = 0;
    for (;;) {
        // A wall above the condensing temperature (or not a number) is no answer.
        if (pasadas_Twc > 0 && !(PTwccal <= TsatPamb && PTwc <= TsatPamb)) {
            fallo_longitud = true;
            return segundo;
        }
        PASADA_TWC();
        Prueba r = PRUEBA_C((double)PTwccal - PTwc, 0.005, pasadas_Twc);
        if (r == TERMINA) {
            return true;
        }
        if (r == NO_NUMERO && segundo) {
            fallo_longitud = true;
            return true;
        }
        if (r != REPITE) {
            return false;
        }
    }
}

// The length loop, until |CLsat - CLsatcal| < 0.0001. False when the attempt fails.
static bool LAZO_LSAT() {
    int pasadas_Lsat = 0;
    for (;;) {
        // A calculated length beyond the tube is not taken: the supposed one moves halfway to
        // the tube's end.
        if (CLsatcal > L_COND) {
            CLsat = PROM((float)L_COND, CLsat);
        } else {
            CLsat = CLsatcal;
        }
        if (!LAZO_TWC()) {
            return false;
        }
        TRAZA("\tfin de iteracion de Twc\n\n");
        Phisatc = HISATC(Pmevap, PTwccal);
        TRAZA("Hisatc=%f\n", Phisatc);
        Pqsatc = QSAT(Pmevap);
        TRAZA("Qsatc=%f\n", Pqsatc);
        CLsatcal = LSAT(Pqsatc, Phisatc, PTwccal);
        TRAZA("\tLsatSup=%f\tLsatcal=%f\n", CLsat, CLsatcal);
        if (segundo &&
            (fallo_longitud || !(PTwccal > PTi && PTwccal < TsatPamb) || std::isnan(CLsatcal))) {
            fallo_longitud = true;
            return true;
        }
        Prueba r = PRUEBA_C((double)CLsat - CLsatcal, 0.0001, pasadas_Lsat);
        if (r == TERMINA) {
            return true;
        }
        if (segundo && r == REPITE && pasadas_Lsat >= PASADAS_LSAT_2) {
            fallo_longitud = true;
            return true;
        }
        if (r != REPITE) {
            return false;
        }
    }
}

// One move of a "step, then bisect" search on X. While `sube` holds, X is taken as below its
// answer: `bajo` remembers it and X steps up by `paso` until the bracket has been found
// (`hallado`), then bisects; otherwise `alto` remembers X and X bisects. True when X bisected.
static bool MOVER(float& X, bool sube, bool hallado, double paso, float& bajo, float& alto) {
    if (sube) {
        bajo = X;
        if (!hallado) {
            X = (float)(X + paso);
            return false;
        }
    } else {
        alto = X;
    }
    X = PROM(bajo, alto);
    return true;
}

// The inner loop's move of T2 before a pass (every pass but the first of an outer pass). The
// step grows with the mismatch d = T6cal - T6; the thresholds are strict. False when the
// bisection stalls: its midpoint is one of its ends.
static bool MOVER_T2() {
    double d = (double)T6cal - T6;
    bool sube = !fallo_longitud && d > 0;
    double paso = d > 10 ? 0.6 : d > 2.5 ? 0.2 : d > 0.7 ? 0.1 : 0.01;
    bool biseca = MOVER(T2, sube, cc != 0, paso, Taa, Tbb);
    if (!sube) {
        cc = 1;
    }
    return !(biseca && (T2 == Taa || T2 == Tbb));
}

// The rest of an inner pass after the length loop: the subcooling zone's tube side gives T6cal,
// the whole condenser's shell side T2cal.
static void CIERRE_T6() {
    if (fallo_longitud) {
        CLsat = 0.001f;
        CLsatcal = 0.001f;
    }
    TRAZA("\tfin de iteracion de Lsat\n");
    float PReic = REI(Pmevap, T6);
    TRAZA("Reic=%f\n", PReic);
    float Phisec = HISEC(PReic, CLsatcal, PTwccal, Twof);
    TRAZA("Phisec=%f\n", Phisec);
    float Phibec = HIBEC(Phisatc, CLsatcal, Phisec);
    TRAZA("Phibec=%f\n", Phibec);
    float q = QCOND(); // equal to Pqcond: nothing it reads has changed
    float PDTmlbc = DTMLI(q, Phibec, (float)L_COND);
    TRAZA("DTmlbc=%f\n", PDTmlbc);
    float PDTmlise = DTMLISE(Pqsec, q, Pqsatc, PDTmlbc, PTwccal);
    TRAZA("PDTmlise=%f\n", PDTmlise);
    T6cal = TT6(PDTmlise, PTwccal, Twof);
    TRAZA("T6sup=%f\tT6cal=%f\n\n", T6, T6cal);
    float PReo = REOSESAT(T2, T1);
    TRAZA("Reo= %f\n", PReo);
    float Phoc = HOC(PReo, T2, PTwc, Twof);
    TRAZA("Phoc= %f\n", Phoc);
    float PDTmlo = DTMLO(q, Phoc);
    TRAZA("DTmlo=%f\n", PDTmlo);
    T2cal = TT2(Pqsatc, Pqsec, q, PDTmlo, PDTmlose, PTwccal, PTi);
    TRAZA("\t\t\tT6sup=%f\tT6cal=%f\n", T6, T6cal);
    TRAZA("\t\t\tT2sup=%f\tT2cal=%f\n", T2, T2cal);
}

// The inner loop, until |T6 - T6cal| < 0.01. False when the attempt fails; a stalled bisection
// in the second attempt ends the loop with inner_estancado set.
static bool LAZO_T6() {
    ii = 0;
    cc = 0;
    inner_estancado = false;
    fallo_longitud = false;
    int pasadas_T6 = 0;
    for (;;) {
        ii = ii + 1;
        if (ii != 1 && !MOVER_T2()) {
            inner_estancado = true;
            return segundo;
        }
        fallo_longitud = false;
        TRAZA(" T2= %f\n T6= %f\n Qrot= %f\n", T2, T6, Qrot);
        Pqcond = QCOND();
        TRAZA("qcond= %f\n", Pqcond);
        Pmevap = MEVAP(Pqcond);
        TRAZA("mevap= %f\n\n", Pmevap);
        CLsatcal = CLsat;
        PTwc = (float)((double)T2 + 1.5);
        PTwccal = PTwc;
        band = 0;
        x = 0;
        if (!LAZO_LSAT()) {
            return false;
        }
        CIERRE_T6();
        Prueba r = PRUEBA_C((double)T6 - T6cal, 0.01, pasadas_T6, fallo_longitud);
        if (r == TERMINA) {
            return true;
        }
        if (r != REPITE) {
            return false;
        }
    }
}

// The outer loop's move of T6 before a pass (every outer pass but the first). False when the
// bisection stalls.
static bool MOVER_T6() {
    bool sube = !inner_estancado && (double)T2cal - T2 < 0;
    bool biseca = MOVER(T6, sube, bb != 0, 0.3, Tcc, Tdd);
    if (sube) {
        T2a = T2;
        hay_Tcc = true;
    } else {
        bb = 1;
        if (inner_estancado) {
            T2 = hay_Tcc ? T2a : Taa;
        } else if (!segundo || hay_Tcc) {
            T2 = T2a;
        }
    }
    return !(biseca && (T6 == Tcc || T6 == Tdd));
}

// One attempt of the condenser stage. False when it fails: a wall temperature above the
// condensing temperature, a bisection whose midpoint is one of its ends, a pass bound, a loop
// ending on a value that is not a number, or an answer outside the physical range
// (T1 < T2, T6 < TsatPamb; 0 < CLsatcal <= 1.12; PTi < PTwccal < TsatPamb).
static bool CONDENSADOR(int intento) {
    INICIO_CONDENSADOR(intento);
    int pasadas_T2 = 0;
    for (;;) {
        if (ii != 0 && !MOVER_T6()) {
            return false;
        }
        if (!LAZO_T6()) {
            return false;
        }
        Prueba r = PRUEBA_C((double)T2 - T2cal, tol_T2, pasadas_T2, inner_estancado);
        if (r == TERMINA) {
            break;
        }
        if (r != REPITE) {
            return false;
        }
    }
    return T1 < T2 && T2 < TsatPamb && T1 < T6 && T6 < TsatPamb && 0 < CLsatcal &&
           CLsatcal <= L_COND && PTi < PTwccal && PTwccal < TsatPamb && std::isfinite(T2cal) &&
           std::isfinite(T6cal) && std::isfinite(Pmevap);
}

// The third attempt, when the loops of both have failed: the stage's equations solved
// directly (directo.h). Its answer, or that there is none, ends the trace of the stage.
static void TERCER_INTENTO() {
    SolucionDirecta d = CONDENSADOR_DIRECTO();
    if (!d.hallada) {
        TRAZA("\nEl condensador no tiene solucion fisica: sus ecuaciones, resueltas "
              "directamente, no tienen ninguna para estas condiciones.\n");
        FALLO(SALIDA_SIN_SOLUCION,
              "el condensador no tiene solucion fisica para estas condiciones.");
    }
    T2 = d.T2;
    T6 = d.T6;
    Pmevap = d.mevap;
    TRAZA("\n");
    // The line the front ends look for: written with the option --sin-traza too.
    TRAZA_LEIDA(TRAZA_CONDENSADOR_DIRECTO); // plain text: no conversion in it
    TRAZA_LEIDA("T2= %f\tT6= %f\tLsat= %f\tTwc= %f\tTi= %f\tmevap= %f\n", T2, T6, d.Lsat, d.Twc,
                d.Ti, Pmevap);
    TRAZA("Diferencias de los lazos en la solucion: Twc= %f\tLsat= %f\tT6= %f\tT2= %f\n\n",
          d.dif_Twc, d.dif_Lsat, d.dif_T6, d.dif_T2);
}

// ---------------------------------------------------------------------------------------------
// Evaporator stage
//
// One loop on T4 holds a loop on the outer wall temperature PTwo, one on the inner wall
// temperature PTwi and, for the literature equations, one on the preheating length PLse. The
// values a pass computes and the next steps use live here.

static float Pqsc, Pqevap, PTwocal, Pqsateva, Pqse, Phibe, PDTmlsei, PDTmlsc;

// The outer-wall loop, until |PTwo - PTwocal| < 0.0001, from where the last pass left PTwo.
static void LAZO_TWO() {
    TRAZA("inicio de iteracion de Two\n\n");
    PTwocal = PTwo;
    int pasadas_Two = 0;
    do {
        PTwo = PTwocal;
        TRAZA("Twosup= %f\n", PTwo);
        float Pho = HO(Pmconde, PTwo);
        TRAZA("Ho= %f\n", Pho);
        PTwocal = TWO3(Pqevap, Pho);
        TRAZA("Twocal= %f\n", PTwocal);
    } while (SIGUE_EVAPORADOR((double)PTwo - PTwocal, 0.0001, pasadas_Two, "Two"));
}

// The inner-wall loop, until |PTwi - PTwical| < 0.0001.
static void LAZO_TWI() {
    TRAZA("\ninicio de iteracion de Twi\n\n");
    PTwical = PTwi;
    int pasadas_Twi = 0;
    do {
        PTwi = PTwical;
        TRAZA("Twi SUP= %f\n", PTwi);
        PTwical = TWI4(PTwi, PTwocal, Pqevap);
        TRAZA("Twical= %f\n", PTwical);
    } while (SIGUE_EVAPORADOR((double)PTwi - PTwical, 0.0001, pasadas_Twi, "Twi"));
    TRAZA("\nfin de iteracion de Twi\n\n");
}

// The tube coefficient by the new correlation.
static void NUEVA_CORRELACION() {
    float PReSat = REI(Pmevap, TsatPamb);
    TRAZA("Reisat= %f\n", PReSat);
    Phibe = HNEWCOEF(PTwical, PReSat);
    TRAZA("Hibe= %f\n", Phibe);
    PDTmlsei = DTMLSEI(PTwical);
    TRAZA("DTmlsei= %f\n", PDTmlsei);
}

// The tube coefficient by the literature equations: boiling, then the preheating-length loop
// until |PLse - PLsecal| < 0.0001, then superheating, weighted by the sections' lengths.
static void ECUACIONES_BIBLIOGRAFICAS() {
    float Phisat = HISAT(PTwical);
    TRAZA("Hisat= %f\n", Phisat);
    float PLsat = LSAT(Pqsateva, Phisat, PTwical);
    TRAZA("Lsat= %f\n", PLsat);
    TRAZA("\ninicio de iteracion de Lse\n\n");
    float PLsecal = PLse, Phisee = 0;
    int pasadas_Lse = 0;
    do {
        PLse = PLsecal;
        TRAZA("Lse sup= %f\n", PLse);
        float PReSE = REI(Pmevap, T1);
        TRAZA("ReiSE= %f\n", PReSE);
        Phisee = HISEE(PReSE, PLse, PTwical, T1);
        TRAZA("hiSE= %f\n", Phisee);
        PDTmlsei = DTMLSEI(PTwical);
        TRAZA("DTmlsei= %f\n", PDTmlsei);
        PLsecal = LSE(Pqse, Phisee, PDTmlsei);
        TRAZA("Lse cal= %f\n\n", PLsecal);
    } while (SIGUE_EVAPORADOR((double)PLse - PLsecal, 0.0001, pasadas_Lse, "Lse"));
    TRAZA("\nfin de iteracion de Lse\n");
    float PReSC = REI(Pmevap, T4);
    TRAZA("ReiSC= %f\n", PReSC);
    // The superheating length with the supposed PLse; HIBE takes the calculated PLsecal.
    float Phisce = HISEE(PReSC, (float)(L_EVAP - PLse - PLsat), PTwical, T4);
    TRAZA("hiSC= %f\n", Phisce);
    Phibe = HIBE(Phisee, Phisat, Phisce, PLsecal, PLsat);
    TRAZA("hibe= %f\n", Phibe);
}

// The heats of a pass at the supposed T4, and the steam they condense in the shell.
static void CALORES_T4() {
    if (T4 > TsatPamb) {
        Pqsc = (float)((double)BUSCAR(3, PROM(T4, TsatPamb)) * Pmevap * ((double)T4 - TsatPamb));
    } else {
        Pqsc = 0;
    }
    Pqevap = (float)(((double)BUSCAR(4, PROM(TsatPamb, T1)) * ((double)TsatPamb - T1) +
                      BUSCAR(2, Pamb)) *
                         Pmevap +
                     Pqsc);
    TRAZA("T4= %f\n\n\n", T4);
    TRAZA("TsatPamb= %f\n", TsatPamb);
    TRAZA("Cpl= %f\n", BUSCAR(4, PROM(TsatPamb, T1)));
    TRAZA("Cpg= %f\n", BUSCAR(3, PROM(T4, TsatPamb)));
    TRAZA("Qevap= %f\n\n", Pqevap);
    TRAZA("Hfg Pop= %f\n", BUSCAR(2, Pop));
    Pmconde = MCONDE(Pqevap);
    TRAZA("Mconde= %f\n\n", Pmconde);
}

// One pass of the T4 loop at the supposed T4: the heats, the walls, the tube coefficient by the
// run's method, and T4cal from the superheating section.
static void PASADA_T4() {
    CALORES_T4();
    LAZO_TWO();
    LAZO_TWI();
    Pqsateva = QSAT(Pmevap);
    TRAZA("Qsat= %f\n", Pqsateva);
    Pqse = QSE(Pmevap, T1);
    TRAZA("Qse= %f\n", Pqse);
    TRAZA("Qsc= %f\n", Pqsc);
    if (newc == 1) {
        NUEVA_CORRELACION();
    } else {
        ECUACIONES_BIBLIOGRAFICAS();
    }
    float PDTmli = DTMLI(Pqevap, Phibe, (float)L_EVAP);
    TRAZA("DTmli= %f\n", PDTmli);
    PDTmlsc = DTMLSCI(Pqevap, Pqse, Pqsateva, Pqsc, PDTmli, PDTmlsei, PTwical);
    TRAZA("DTmlsc= %f\n", PDTmlsc);
    T4cal = TT4(PTwi, PDTmlsc);
    TRAZA("T4cal= %f\n", T4cal);
}

// The last T4 of the loop below the inner wall that the loop found above its T4cal; 0 when none.
static float T4_bajo;

// The evaporator stage: finds T4 and Pmconde, by the new correlation when newc is 1 and by the
// literature equations otherwise. The loop on T4 ends when T4 matches T4cal within 0.01 or has
// reached the calculated inner wall temperature.
static void EVAPORADOR() {
    T4cal = 0;
    int b = 0;
    // Bracket memories of T4. Ta is read unset only when TsatPamb is 0 or below; it then holds
    // T4's start value. Tb starts at the heating-steam temperature, which T4 cannot pass.
    float Ta = T4, Tb = TsatOp;
    PDTmlsei = 0;
    T4_bajo = 0;
    int pasadas_T4 = 0;
    do {
        bool sube = T4 > T4cal;
        MOVER(T4, sube, b != 0, 0.2, Ta, Tb);
        if (!sube) {
            b = 1;
        }
        PASADA_T4();
        if (T4 < PTwical && T4 > T4cal) {
            T4_bajo = T4;
        }
    } while (SIGUE_EVAPORADOR((double)T4 - T4cal, 0.01, pasadas_T4, "T4") && PTwical > T4);
}

// When the T4 loop ends above the inner wall temperature, it has stepped over the superheating
// section's relation, LMTD(Twi - TsatPamb, Twi - T4) = DTmlsc (what TT4 solves with the previous
// T4 inside the logarithm), whose root lies below the wall: there the log-mean falls to 0 while
// DTmlsc stays positive. That relation is solved directly, by halving between the loop's last
// T4 below the wall that lay above its T4cal (the log-mean above DTmlsc) and its T4 above the
// wall; every T4 tried is a pass of the loop from where the loop ended, untraced and uncounted.
// The answer is then traced as one more pass of the loop. Where DTmlsc is not positive below the
// wall the section conducts no heat and the relation has no root: T4 is then the boiling point
// TsatPamb, with no superheat in the heat balance and the steam flow that balance condenses.
static void T4_DIRECTO() {
    const float Two0 = PTwo, Twi0 = PTwi, Lse0 = PLse, T4_alto = T4;
    const int pasadas0 = pasadas_evaporador;
    // A pass at t4, from where the loop ended.
    auto pasada = [&](float t4, bool traza) {
        T4 = t4;
        PTwo = Two0;
        PTwi = Twi0;
        PLse = Lse0;
        CALLAR_TRAZA(!traza);
        PASADA_T4();
        CALLAR_TRAZA(false);
        pasadas_evaporador = pasadas0;
    };
    // After a pass: its T4 below the inner wall, and the relation there (the log-mean less
    // DTmlsc; positive on the boiling point's side of the root).
    auto debajo = [&]() { return T4 < PTwical && T4 < PTwi; };
    auto R4 = [&]() { return LMTD((double)PTwi - TsatPamb, (double)PTwi - T4) - PDTmlsc; };
    // What the trace's line of the answer shows of a pass: its inner wall, DTmlsc and relation.
    struct Vista {
        float Twi, DTmlsc;
        double f;
    };
    auto vista = [&]() { return Vista{PTwi, PDTmlsc, debajo() ? R4() : NAN}; };
    float lo = T4_bajo > TsatPamb ? T4_bajo : std::nextafter(TsatPamb, INFINITY);
    float hi = T4_alto;
    pasada(lo, false);
    Vista v_lo = vista(), v_hi = {0, 0, NAN};
    // The pass from where the loop ended can find the root at lo already.
    bool raiz = debajo() && v_lo.f <= 0;
    if (raiz) {
        v_hi = v_lo;
        hi = lo;
    } else if (debajo() && v_lo.f > 0) {
        for (;;) {
            float m = PROM(lo, hi);
            if (m == lo || m == hi) {
                break;
            }
            pasada(m, false);
            Vista v = vista();
            if (v.f > 0) {
                lo = m;
                v_lo = v;
            } else {
                hi = m;
                v_hi = v;
            }
        }
        // A root between the two floats, or, with T4 one float below the wall, between that
        // float and the wall, where the log-mean reaches 0 below DTmlsc.
        raiz = v_hi.f <= 0 || (std::isnan(v_hi.f) && v_lo.DTmlsc > 0);
    }
    if (raiz) {
        // Every pass starts from where the loop ended: the one at the answer shows what the
        // bisection's pass there showed.
        bool alto = v_hi.f <= 0 && -v_hi.f < v_lo.f;
        const Vista& v = alto ? v_hi : v_lo;
        TRAZA("\nT4 se resuelve directamente: T4= %f\tTwi= %f\tDTmlsc= %f\tLMTD= %f\n\n",
              alto ? hi : lo, v.Twi, v.DTmlsc, v.f + v.DTmlsc);
        pasada(alto ? hi : lo, true);
        return;
    }
    const double DTmlsc_lo = v_lo.DTmlsc;
    T4 = TsatPamb;
    CALLAR_TRAZA(true);
    CALORES_T4();
    CALLAR_TRAZA(false);
    TRAZA("\nT4 no tiene solucion por debajo de la pared interior (DTmlsc= %f): T4= TsatPamb= %f, "
          "sin sobrecalentamiento: Qevap= %f\tMconde= %f\n",
          DTmlsc_lo, T4, Pqevap, Pmconde);
}

// ---------------------------------------------------------------------------------------------
// Results

// Only results a real unit can show are written: finite; both flows positive; the cooling
// water and the condensate warmed above the inlet but below the boiling point at ambient
// pressure; the vapour leaving the evaporator between that boiling point and the heating
// steam's.
static void COMPROBAR_RESULTADOS() {
    if (!std::isfinite(T2) || !std::isfinite(T4) || !std::isfinite(T6) || !std::isfinite(Pmevap) ||
        !std::isfinite(Pmconde)) {
        FALLO(SALIDA_NO_NUMERO, "la corrida no da resultados finitos.");
    }
    const char* que = nullptr;
    if (!(Pmevap > 0 && Pmconde > 0)) {
        que = "un caudal no es mayor que 0";
    } else if (!(T1 < T2 && T2 < TsatPamb)) {
        que = "T2 no esta entre T1 y TsatPamb";
    } else if (!(T1 < T6 && T6 < TsatPamb)) {
        que = "T6 no esta entre T1 y TsatPamb";
    } else if (!(TsatPamb <= T4 && T4 <= TsatOp)) {
        que = "T4 no esta entre TsatPamb y TsatOp";
    }
    if (que != nullptr) {
        FALLO(SALIDA_NO_NUMERO,
              "los resultados no son fisicos (%s): T1 %.2f, T2 %.2f, T4 %.2f, T6 %.2f, TsatPamb "
              "%.2f, TsatOp %.2f C; Mevap %g, Mcond %g kg/s.",
              que, T1, T2, T4, T6, TsatPamb, TsatOp, Pmconde, Pmevap);
    }
}

static void RESULTADOS() {
    TRAZA("mconde= %f\tmevap= %f\n", Pmconde, Pmevap);
    TRAZA("T2= %f\tT6= %f\n", T2, T6);
    COMPROBAR_RESULTADOS();
    IMPRIMIR(TsatPamb, TsatPamb, Pmconde, Pmevap, VQrot);
}

// ---------------------------------------------------------------------------------------------
// The run

static const char USO[] =
    "Uso: kalvex [--sin-traza]\n"
    "\n"
    "Simula una corrida de la unidad de evaporacion y condensacion. Lee del directorio\n"
    "actual PASS.txt (ocho valores: temperatura de entrada del agua; temperatura ambiente,\n"
    "C; presion ambiente, mmHg; presion de operacion, psig; nivel, cm; lectura del\n"
    "rotametro; metodo 1 o 0; unidad de la temperatura de entrada: 1 K, 2 C, 3 F) y las\n"
    "tablas bd.txt, bd2.txt, bd3.txt y bd4.txt. Escribe la traza de sus iteraciones en la\n"
    "salida estandar y los resultados en resultados.txt; borra al empezar el de una\n"
    "corrida anterior.\n"
    "\n"
    "  --sin-traza  no escribe la traza: en la salida estandar solo la linea que empieza\n"
    "               \"El condensador se resuelve directamente: \", cuando el condensador\n"
    "               se resuelve asi; resultados.txt, los codigos de salida y los\n"
    "               mensajes de error son los mismos\n"
    "  --help       muestra esta ayuda\n"
    "\n"
    "Codigos de salida:\n"
    "  0  resultados.txt escrito por esta corrida\n"
    "  2  PASS.txt falta o tiene un valor no valido o fuera de su rango\n"
    "  3  una tabla falta o no es valida\n"
    "  4  un lazo no converge en su numero maximo de pasadas\n"
    "  5  un valor que no es un numero, o resultados que no son fisicos\n"
    "  6  resultados.txt no se puede borrar, crear o escribir\n"
    "  7  el condensador no tiene solucion fisica para estas condiciones\n";

int KALVEX(int argc, char** argv) {
    sin_traza = argc == 2 && std::strcmp(argv[1], OPCION_SIN_TRAZA) == 0;
    if (argc > 1 && !sin_traza) {
        std::fputs(USO, stdout);
        if (std::strcmp(argv[1], "--help") == 0) {
            return SALIDA_BIEN;
        }
        const char* malo = std::strcmp(argv[1], OPCION_SIN_TRAZA) == 0 ? argv[2] : argv[1];
        FALLO(SALIDA_PASS, "kalvex no admite ese argumento: se leyo \"%s\".",
              CITA(malo, (int)std::strlen(malo)));
    }
    BORRAR_RESULTADOS();
    EMPEZAR_CORRIDA();
    LEER_PASS();
    Qrot = (float)CAUDAL_ROTAMETRO(VQrot);
    Pamb = (float)(VPamb / MMHG_POR_BAR);
    nivel = (float)(Vnivel / 100.0);
    Pop = (float)(Pamb + VPop * BAR_POR_PSI); // with Pamb as just stored
    if (VT1CKF == 1) {
        T1 = (float)(VT1 - 273.15);
    } else if (VT1CKF == 2) {
        T1 = VT1;
    } else if (VT1CKF == 3) {
        T1 = (float)(((double)VT1 - 32) * 5 / 9);
    }
    COMPROBAR_RANGOS();
    TsatPamb = BUSCAR(1, Pamb);
    TsatOp = BUSCAR(1, Pop);
    T4 = TsatPamb;
    PTwo = (float)((double)TsatOp - 1);
    PTwi = (float)((double)PTwo - 4);
    PLse = 0.85f;

    TRAZA("***************************\n**CALCULO DEL CONDENSADOR**\n"
          "***************************\n");
    if (!CONDENSADOR(1)) {
        TRAZA("\nSe calcula de nuevo el condensador desde otros valores de partida\n\n");
        if (!CONDENSADOR(2)) {
            TERCER_INTENTO();
        }
    }
    TRAZA("**************************\n* CALCULO DEL EVAPORADOR *\n"
          "**************************\n");
    EVAPORADOR();
    if (!std::isfinite(T4cal) || !std::isfinite(PTwical)) {
        FALLO(SALIDA_NO_NUMERO, "el evaporador no da resultados finitos.");
    }
    if (T4 > PTwical) {
        T4_DIRECTO();
    }
    RESULTADOS();
    return SALIDA_BIEN;
}
