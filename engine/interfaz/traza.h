// Lines of kalvex's trace (standard output) that the front end looks for.
#ifndef KALVEX_TRAZA_H
#define KALVEX_TRAZA_H

// Starts the line that gives the condenser's answer when both iterative attempts failed and the
// stage's equations were solved directly: "El condensador se resuelve directamente: T2= ...".
inline constexpr char TRAZA_CONDENSADOR_DIRECTO[] = "El condensador se resuelve directamente: ";

// The engine's one option: no trace, only the line above on standard output (when the condenser
// is solved directly), for the runs whose trace nobody reads.
inline constexpr char OPCION_SIN_TRAZA[] = "--sin-traza";

#endif
