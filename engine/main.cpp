// kalvex: one simulation of the evaporator-condenser unit, from PASS.txt to resultados.txt.
//
// Reads PASS.txt from the working directory, solves the condenser and then the evaporator by
// nested fixed-point iterations over the property tables, prints a trace of every iteration
// on standard output and writes resultados.txt. Exit codes: see funciones.h.
#include "funciones.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>

// Run values that pass from stage to stage.
static float VT1, VPamb, VPop, Vnivel, VQrot;
static int newc, VT1CKF;
static float PTi, CLsat;       // condenser guesses
static float PTwo, PTwi, PLse; // evaporator guesses
static float Pmevap, Pmconde, PTwical;

// Reads an integer field as "%d" does (blanks, an optional sign, digits), but a value beyond
// the range of an int is held as INT_MAX or -INT_MAX instead of being cut down to its low bits:
// any code but the few that mean something stays a code that means nothing. False when there
// is no integer.
static bool LEER_ENTERO(std::FILE* f, int& v) {
    int c;
    do {
        c = std::getc(f);
    } while (c != EOF && std::isspace(c));
    bool negativo = c == '-';
    if (c == '-' || c == '+') {
        c = std::getc(f);
    }
    if (c == EOF || !std::isdigit(c)) {
        return false;
    }
    long long n = 0;
    for (; c != EOF && std::isdigit(c); c = std::getc(f)) {
        if (n <= INT_MAX) {
            n = n * 10 + (c - '0');
        }
    }
    if (c != EOF) {
        std::ungetc(c, f);
    }
    if (n > INT_MAX) {
        n = INT_MAX;
    }
    v = negativo ? -(int)n : (int)n;
    return true;
}

static void LEER_PASS() {
    std::FILE* f = std::fopen("PASS.txt", "r");
    if (f == nullptr) {
        std::printf("Error al abrir el fichero");
        FALLO(SALIDA_PASS, "no se puede abrir PASS.txt.");
    }
    int leidos = std::fscanf(f, "%f%f%f%f%f%f", &VT1, &Tamb, &VPamb, &VPop, &Vnivel, &VQrot);
    if (leidos == 6 && LEER_ENTERO(f, newc) && LEER_ENTERO(f, VT1CKF)) {
        leidos = 8;
    }
    std::fclose(f);
    if (leidos != 8) {
        std::printf("Error al abrir el fichero");
        FALLO(SALIDA_PASS, "PASS.txt no contiene los ocho valores de entrada.");
    }
    // "nan", "inf" or a value beyond the range of a float would be carried into the results
    // file as it stands, or end the run as a condenser without a solution.
    const float leido[] = {VT1, Tamb, VPamb, VPop, Vnivel, VQrot};
    for (float v : leido) {
        if (!std::isfinite(v)) {
            std::printf("Error al abrir el fichero");
            FALLO(SALIDA_PASS, "PASS.txt tiene un valor que no es un numero finito.");
        }
    }
}

// Pass bounds of the condenser: of one run of a loop, and of all loops of one attempt.
static const int PASADAS_LAZO_C = 5000;
static const int PASADAS_INTENTO_C = 300000;
// The length loop of the second attempt gives up sooner: its failure is not the attempt's.
static const int PASADAS_LSAT_2 = 500;
static int pasadas_intento; // passes of all condenser loops in the current attempt

enum { TERMINA, REPITE, NO_NUMERO, TOPE };

// The end-of-pass test of the condenser's loops: TERMINA once |dif| < tol, NO_NUMERO when dif is
// not a number, TOPE when a pass bound is reached, REPITE otherwise. With `sin_prueba` the pass
// is only counted: the loop goes on whatever dif is.
static int PRUEBA(double dif, double tol, int& pasadas, bool sin_prueba = false) {
    ++pasadas;
    ++pasadas_intento;
    if (!sin_prueba) {
        if (std::isnan(dif)) {
            return NO_NUMERO;
        }
        if (!(std::fabs(dif) >= tol)) {
            return TERMINA;
        }
    }
    if (pasadas >= PASADAS_LAZO_C || pasadas_intento >= PASADAS_INTENTO_C) {
        return TOPE;
    }
    return REPITE;
}

// One attempt of the condenser stage: finds T2, T6 and Pmevap by four nested loops. Every start
// value and every memory of the stage is set here. Returns false when the attempt fails: a
// wall temperature above the condensing temperature, a bisection whose midpoint is one of its
// ends, a pass bound, a loop ending on a value that is not a number, or an answer outside the
// physical range (T1 < T2, T6 < TsatPamb; 0 < CLsatcal <= 1.12; PTi < PTwccal < TsatPamb).
//
// Attempt 1 starts from T2 = T6 = 30. Attempt 2 starts just above the cooling-water inlet,
// tests the outer loop ten times finer, and there a wall temperature above the condensing
// temperature, a length that does not settle or is not a number only mark the length of that
// inner pass as failed: its T6cal and T2cal are not used, and the next inner pass takes T2 as
// too high. A stalled inner bisection then ends the inner loop, and the next outer pass takes
// T6 as too high.
static bool CONDENSADOR(int intento) {
    const bool segundo = intento == 2;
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
    float T2cal = 0, T6cal = 0;
    float T2a = 0; // the T2 that goes with Tcc; 0 until the outer loop first sets Tcc
    float bb = 0, cc = 0, ii = 0;
    // Bracket memories. A bisection may read Taa or Tcc before any pass has set them: they
    // start at the lowest value that can make sense, the cooling-water inlet T1 (the water
    // leaves warmer than it enters, and the condensate cannot be cooled below it). In the first
    // attempt Tbb and Tdd start at the highest, the condensing temperature TsatPamb; in the
    // second at 0 (they are always set there before they are read).
    float Taa = T1, Tbb = TsatPamb, Tcc = T1, Tdd = TsatPamb;
    if (segundo) {
        Tbb = 0;
        Tdd = 0;
    }
    bool hay_Tcc = false;         // Tcc has been set by the outer loop
    bool inner_estancado = false; // the inner loop of the last outer pass stalled
    const double tol_T2 = segundo ? 0.001 : 0.01;
    float CLsatcal = CLsat, PTwc = 0, PTwccal = 0, band, x, Twof = 0;
    float Pqcond, PReosec, Phosec, Pqsec = 0, PDTmlose = 0, Phisatc = 0, Pqsatc = 0;
    float PReic, Phisec, Phibec, PDTmlbc, PDTmlise, PReo, Phoc, PDTmlo;

    int pasadas_T2 = 0;
    for (;;) {
        if (ii != 0) {
            bool biseca = true;
            if (inner_estancado) {
                Tdd = T6;
                T6 = PROM(Tdd, Tcc);
                bb = 1;
                T2 = hay_Tcc ? T2a : Taa;
            } else if ((double)T2cal - T2 < 0) {
                Tcc = T6;
                T2a = T2;
                hay_Tcc = true;
                if (bb == 0) {
                    T6 = T6 + 0.3;
                    biseca = false;
                } else {
                    T6 = PROM(Tcc, Tdd);
                }
            } else {
                Tdd = T6;
                T6 = PROM(Tdd, Tcc);
                bb = 1;
                if (!segundo || hay_Tcc) {
                    T2 = T2a;
                }
            }
            if (biseca && (T6 == Tcc || T6 == Tdd)) {
                return false;
            }
        }
        ii = 0;
        cc = 0;
        inner_estancado = false;
        bool fallo_longitud = false; // the length of the last inner pass failed
        int pasadas_T6 = 0;
        for (;;) {
            ii = ii + 1;
            if (ii != 1) {
                double d = (double)T6cal - T6;
                bool biseca = true;
                if (fallo_longitud) {
                    Tbb = T2;
                    T2 = PROM(Taa, Tbb);
                    cc = 1;
                } else if (d > 0) {
                    Taa = T2;
                    if (cc == 0) {
                        T2 = T2 + (d > 10 ? 0.6 : d > 2.5 ? 0.2 : d > 0.7 ? 0.1 : 0.01);
                        biseca = false;
                    } else {
                        T2 = PROM(Taa, Tbb);
                    }
                } else {
                    Tbb = T2;
                    T2 = PROM(Taa, Tbb);
                    cc = 1;
                }
                if (biseca && (T2 == Taa || T2 == Tbb)) {
                    if (!segundo) {
                        return false;
                    }
                    inner_estancado = true;
                    break;
                }
            }
            fallo_longitud = false;
            std::printf(" T2= %f\n T6= %f\n Qrot= %f\n", T2, T6, Qrot);
            Pqcond = QCOND();
            std::printf("qcond= %f\n", Pqcond);
            Pmevap = MEVAP(Pqcond);
            std::printf("mevap= %f\n\n", Pmevap);

            CLsatcal = CLsat;
            PTwc = (float)((double)T2 + 1.5);
            PTwccal = PTwc;
            band = 0;
            x = 0;
            int pasadas_Lsat = 0;
            for (;;) {
                if (CLsatcal > 1.12) {
                    CLsat = PROM(1.12f, CLsat);
                } else {
                    CLsat = CLsatcal;
                }
                int pasadas_Twc = 0;
                for (;;) {
                    // A wall above the condensing temperature (or not a number) is no answer.
                    if (pasadas_Twc > 0 && !(PTwccal <= TsatPamb && PTwc <= TsatPamb)) {
                        if (!segundo) {
                            return false;
                        }
                        fallo_longitud = true;
                        break;
                    }
                    if (PTwccal < PTi) {
                        band = 1;
                    } else if (PTwccal > PTwc) {
                        band = 0;
                    }
                    if (band == 1) {
                        PTwc = PTwc + 0.4;
                    }
                    if (PTwccal > TsatPamb) {
                        x = 1;
                    } else if (PTwc > PTwccal) {
                        x = 0;
                    }
                    if (x == 1) {
                        PTwc = PTwc - 0.4;
                    } else if (band == 0) {
                        PTwc = PTwccal;
                    }
                    Twof = PROM(T1, T6);
                    std::printf("Twof= %f\t Twc= %f\n", Twof, PTwc);
                    PTi = (float)(((double)T2 - T1) / 1.12 * (1.12 - CLsat) + T1);
                    std::printf("Ti= %f\n", PTi);
                    PReosec = REOSESAT(PTi, T1);
                    std::printf("Reosec= %f\n", PReosec);
                    Phosec = HOSEC(PReosec, PTi, PTwc, Twof);
                    std::printf("Phosec= %f\n", Phosec);
                    Pqsec = QSEC(Pmevap);
                    std::printf("Qsec= %f\n", Pqsec);
                    PDTmlose = DTMLOSE(Pqsec, CLsat, Phosec);
                    std::printf("DTmlose= %f\n", PDTmlose);
                    PTwccal = TWOC(PTi, PDTmlose, Twof, PTwc);
                    std::printf("Twc cal= %f\n\n", PTwccal);
                    int r = PRUEBA((double)PTwccal - PTwc, 0.005, pasadas_Twc);
                    if (r == TERMINA) {
                        break;
                    }
                    if (r == NO_NUMERO && segundo) {
                        fallo_longitud = true;
                        break;
                    }
                    if (r != REPITE) {
                        return false;
                    }
                }
                std::printf("\tfin de iteracion de Twc\n\n");
                Phisatc = HISATC(Pmevap, PTwccal);
                std::printf("Hisatc=%f\n", Phisatc);
                Pqsatc = QSAT(Pmevap);
                std::printf("Qsatc=%f\n", Pqsatc);
                CLsatcal = LSAT(Pqsatc, Phisatc, PTwccal);
                std::printf("\tLsatSup=%f\tLsatcal=%f\n", CLsat, CLsatcal);
                if (segundo && (fallo_longitud || !(PTwccal > PTi && PTwccal < TsatPamb) ||
                                std::isnan(CLsatcal))) {
                    fallo_longitud = true;
                    break;
                }
                int r = PRUEBA((double)CLsat - CLsatcal, 0.0001, pasadas_Lsat);
                if (r == TERMINA) {
                    break;
                }
                if (segundo && r == REPITE && pasadas_Lsat >= PASADAS_LSAT_2) {
                    fallo_longitud = true;
                    break;
                }
                if (r != REPITE) {
                    return false;
                }
            }
            if (fallo_longitud) {
                CLsat = 0.001f;
                CLsatcal = 0.001f;
            }
            std::printf("\tfin de iteracion de Lsat\n");
            PReic = REI(Pmevap, T6);
            std::printf("Reic=%f\n", PReic);
            Phisec = HISEC(PReic, CLsatcal, PTwccal, Twof);
            std::printf("Phisec=%f\n", Phisec);
            Phibec = HIBEC(Phisatc, CLsatcal, Phisec);
            std::printf("Phibec=%f\n", Phibec);
            float q = QCOND();
            PDTmlbc = DTMLI(q, Phibec, 1.12f);
            std::printf("DTmlbc=%f\n", PDTmlbc);
            PDTmlise = DTMLISE(Pqsec, q, Pqsatc, PDTmlbc, PTwccal);
            std::printf("PDTmlise=%f\n", PDTmlise);
            T6cal = TT6(PDTmlise, PTwccal, Twof);
            std::printf("T6sup=%f\tT6cal=%f\n\n", T6, T6cal);
            PReo = REOSESAT(T2, T1);
            std::printf("Reo= %f\n", PReo);
            Phoc = HOC(PReo, T2, PTwc, Twof);
            std::printf("Phoc= %f\n", Phoc);
            PDTmlo = DTMLO(q, Phoc);
            std::printf("DTmlo=%f\n", PDTmlo);
            T2cal = TT2(Pqsatc, Pqsec, q, PDTmlo, PDTmlose, PTwccal, PTi);
            std::printf("\t\t\tT6sup=%f\tT6cal=%f\n", T6, T6cal);
            std::printf("\t\t\tT2sup=%f\tT2cal=%f\n", T2, T2cal);
            int r = PRUEBA((double)T6 - T6cal, 0.01, pasadas_T6, fallo_longitud);
            if (r == TERMINA) {
                break;
            }
            if (r != REPITE) {
                return false;
            }
        }
        int r = PRUEBA((double)T2 - T2cal, tol_T2, pasadas_T2, inner_estancado);
        if (r == TERMINA) {
            break;
        }
        if (r != REPITE) {
            return false;
        }
    }
    return T1 < T2 && T2 < TsatPamb && T1 < T6 && T6 < TsatPamb && 0 < CLsatcal &&
           CLsatcal <= 1.12f && PTi < PTwccal && PTwccal < TsatPamb && std::isfinite(T2cal) &&
           std::isfinite(T6cal) && std::isfinite(Pmevap);
}

// The evaporator stage: finds T4 and Pmconde, by the new correlation when newc is 1 and by the
// literature equations otherwise.
static void EVAPORADOR() {
    T4cal = 0;
    int b = 0;
    // Bracket memories of T4. Ta is read unset only when TsatPamb is 0 or below; it then holds
    // T4's start value. Tb starts at the heating-steam temperature, which T4 cannot pass.
    float Ta = T4, Tb = TsatOp;
    float Pqsc, Pqevap, PTwocal, Pho, Pqsateva, Pqse, PReSat, Phibe, Phisat, PLsat, PLsecal;
    float PReSE, Phisee = 0, PReSC, Phisce, PDTmlsei = 0, PDTmli, PDTmlsc;

    int pasadas_T4 = 0;
    do {
        if (T4 > T4cal) {
            Ta = T4;
            if (b == 0) {
                T4 = T4 + 0.2;
            } else {
                T4 = PROM(Ta, Tb);
            }
        } else {
            Tb = T4;
            T4 = PROM(Ta, Tb);
            b = 1;
        }
        if (T4 > TsatPamb) {
            Pqsc =
                (float)((double)BUSCAR(3, PROM(T4, TsatPamb)) * Pmevap * ((double)T4 - TsatPamb));
        } else {
            Pqsc = 0;
        }
        Pqevap = (float)(((double)BUSCAR(4, PROM(TsatPamb, T1)) * ((double)TsatPamb - T1) +
                          BUSCAR(2, Pamb)) *
                             Pmevap +
                         Pqsc);
        std::printf("T4= %f\n\n\n", T4);
        std::printf("TsatPamb= %f\n", TsatPamb);
        std::printf("Cpl= %f\n", BUSCAR(4, PROM(TsatPamb, T1)));
        std::printf("Cpg= %f\n", BUSCAR(3, PROM(T4, TsatPamb)));
        std::printf("Qevap= %f\n\n", Pqevap);
        std::printf("Hfg Pop= %f\n", BUSCAR(2, Pop));
        Pmconde = MCONDE(Pqevap);
        std::printf("Mconde= %f\n\n", Pmconde);

        std::printf("inicio de iteracion de Two\n\n");
        PTwocal = PTwo;
        int pasadas_Two = 0;
        do {
            PTwo = PTwocal;
            std::printf("Twosup= %f\n", PTwo);
            Pho = HO(Pmconde, PTwo);
            std::printf("Ho= %f\n", Pho);
            PTwocal = TWO3(Pqevap, Pho);
            std::printf("Twocal= %f\n", PTwocal);
        } while (REPETIR((double)PTwo - PTwocal, 0.0001, pasadas_Two, "Two"));

        std::printf("\ninicio de iteracion de Twi\n\n");
        PTwical = PTwi;
        int pasadas_Twi = 0;
        do {
            PTwi = PTwical;
            std::printf("Twi SUP= %f\n", PTwi);
            PTwical = TWI4(PTwi, PTwocal, Pqevap);
            std::printf("Twical= %f\n", PTwical);
        } while (REPETIR((double)PTwi - PTwical, 0.0001, pasadas_Twi, "Twi"));
        std::printf("\nfin de iteracion de Twi\n\n");

        Pqsateva = QSAT(Pmevap);
        std::printf("Qsat= %f\n", Pqsateva);
        Pqse = QSE(Pmevap, T1);
        std::printf("Qse= %f\n", Pqse);
        std::printf("Qsc= %f\n", Pqsc);

        if (newc == 1) {
            PReSat = REI(Pmevap, TsatPamb);
            std::printf("Reisat= %f\n", PReSat);
            Phibe = HNEWCOEF(PTwical, PReSat);
            std::printf("Hibe= %f\n", Phibe);
            PDTmlsei = DTMLSEI(PTwical);
            std::printf("DTmlsei= %f\n", PDTmlsei);
        } else {
            Phisat = HISAT(PTwical);
            std::printf("Hisat= %f\n", Phisat);
            PLsat = LSAT(Pqsateva, Phisat, PTwical);
            std::printf("Lsat= %f\n", PLsat);
            std::printf("\ninicio de iteracion de Lse\n\n");
            PLsecal = PLse;
            int pasadas_Lse = 0;
            do {
                PLse = PLsecal;
                std::printf("Lse sup= %f\n", PLse);
                PReSE = REI(Pmevap, T1);
                std::printf("ReiSE= %f\n", PReSE);
                Phisee = HISEE(PReSE, PLse, PTwical, T1);
                std::printf("hiSE= %f\n", Phisee);
                PDTmlsei = DTMLSEI(PTwical);
                std::printf("DTmlsei= %f\n", PDTmlsei);
                PLsecal = LSE(Pqse, Phisee, PDTmlsei);
                std::printf("Lse cal= %f\n\n", PLsecal);
            } while (REPETIR((double)PLse - PLsecal, 0.0001, pasadas_Lse, "Lse"));
            std::printf("\nfin de iteracion de Lse\n");
            PReSC = REI(Pmevap, T4);
            std::printf("ReiSC= %f\n", PReSC);
            Phisce = HISEE(PReSC, (float)(1.47 - PLse - PLsat), PTwical, T4);
            std::printf("hiSC= %f\n", Phisce);
            Phibe = HIBE(Phisee, Phisat, Phisce, PLsecal, PLsat);
            std::printf("hibe= %f\n", Phibe);
        }
        PDTmli = DTMLI(Pqevap, Phibe, 1.47f);
        std::printf("DTmli= %f\n", PDTmli);
        PDTmlsc = DTMLSCI(Pqevap, Pqse, Pqsateva, Pqsc, PDTmli, PDTmlsei, PTwical);
        std::printf("DTmlsc= %f\n", PDTmlsc);
        T4cal = TT4(PTwi, PDTmlsc);
        std::printf("T4cal= %f\n", T4cal);
    } while (REPETIR((double)T4 - T4cal, 0.01, pasadas_T4, "T4") && PTwical > T4);
}

static void RESULTADOS() {
    std::printf("mconde= %f\tmevap= %f\n", Pmconde, Pmevap);
    std::printf("T2= %f\tT6= %f\n", T2, T6);
    if (T4 > PTwical) {
        T4 = TsatPamb;
    }
    if (!std::isfinite(T2) || !std::isfinite(T4) || !std::isfinite(T6) || !std::isfinite(Pmevap) ||
        !std::isfinite(Pmconde)) {
        FALLO(SALIDA_NO_NUMERO, "la corrida no da resultados finitos.");
    }
    IMPRIMIR(TsatPamb, TsatPamb, Pmconde, Pmevap, VQrot);
}

int main() {
    pasadas_corrida = 0;
    llamadas_buscar = 0;
    T1 = 28.9f;
    LEER_PASS();
    Qrot = (float)(((double)VQrot * 1.171 - 0.2806) * 0.00379 / 60);
    Pamb = (float)(VPamb / 750.103);
    nivel = (float)(Vnivel / 100.0);
    Pop = (float)(Pamb + VPop * 0.06896);
    if (VT1CKF == 1) {
        T1 = (float)(VT1 - 273.15);
    } else if (VT1CKF == 2) {
        T1 = VT1;
    } else if (VT1CKF == 3) {
        T1 = (float)(((double)VT1 - 32) * 5 / 9);
    }
    TsatPamb = BUSCAR(1, Pamb);
    TsatOp = BUSCAR(1, Pop);
    T4 = TsatPamb;
    PTwo = (float)((double)TsatOp - 1);
    PTwi = (float)((double)PTwo - 4);
    PLse = 0.85f;

    std::printf("***************************\n**CALCULO DEL CONDENSADOR**\n"
                "***************************\n");
    if (!CONDENSADOR(1)) {
        std::printf("\nSe calcula de nuevo el condensador desde otros valores de partida\n\n");
        if (!CONDENSADOR(2)) {
            FALLO(SALIDA_SIN_SOLUCION,
                  "el condensador no tiene solucion fisica para estas condiciones.");
        }
    }
    std::printf("**************************\n* CALCULO DEL EVAPORADOR *\n"
                "**************************\n");
    EVAPORADOR();
    if (!std::isfinite(T4cal) || !std::isfinite(PTwical)) {
        FALLO(SALIDA_NO_NUMERO, "el evaporador no da resultados finitos.");
    }
    RESULTADOS();
    return SALIDA_BIEN;
}
