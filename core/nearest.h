#pragma once

#include "core/runinput.h"
#include "core/scan.h"
#include "core/variable.h"

#include <optional>
#include <string>
#include <vector>

// Where the model answers near a run it did not answer: which values a search around the run
// tries, one input changed at a time, and the sentence of what they showed. What runs the
// engines (processes or workers, time limits) is the face's: it runs the values the search gives
// and tells it what each run told.
namespace core {

// The inputs that, changed alone, can give the condenser an answer: T1, the steam pressure
// (it sets the shell-side correlation) and the rotameter reading. The level and the method act
// on the evaporator only.
inline constexpr StudyVariable kConditionsNearby[] = {
    StudyVariable::Inlet, StudyVariable::Rotameter, StudyVariable::Pressure};

// Every value of an input's scale at its resolution, ascending: T1 from 20 to 97.8 ºC in
// tenths of a degree, shown in `unit` (the same temperatures whatever the unit: 68, 68.18 ...
// ºF), the pressure from 0.5 to 211 psig in half psig, the level from 1 to 147 cm and the
// rotameter reading from 3 to 30, in whole numbers.
std::vector<double> scaleValues(StudyVariable variable, TemperatureUnit unit);

// What a search around one refused run tried for one input, the others held at the run's:
// each value of the input's scale that was tried, and whether the model answered there.
struct Nearby {
    StudyVariable variable;
    ScanResult scan; // complete: the search of this input ended by itself
};

enum class Side { Below, Above };

// What the values tried tell of one side of the refused run's own value, at the resolution of
// the input's scale (values off the scale are not counted).
struct SideFinding {
    enum class Kind {
        NoValues,    // the scale has no value on this side
        Answers,     // `value` answers, and every value between it and the run's own was tried
                     // and did not
        NoneAnswers, // every value of the scale on this side was tried, and none answered
        CutShort,    // neither is known: every value from the run's own up to `value` (when
                     // one was tried) did not answer, the next was not tried
    };
    Kind kind = Kind::NoValues;
    std::optional<double> value;
};
SideFinding sideFinding(const RunInput& base, const Nearby& nearby, Side side);

// The sentence for the refused run's "AVISO": for each input, the nearest value below and above
// the run's own at which the model answers; that none does where every value of its scale was
// tried without an answer; where the search was cut short, how far it got. Only what the values
// tried show is said. Numbers written with the decimal separator `point`; empty when nothing
// was found (no input).
std::string nearbyText(const RunInput& base, const std::vector<Nearby>& found,
                       const std::string& point = ".");

// The time bound of a search around a refused run, unless set.
inline constexpr int kNearbyTimeLimitMs = 2000;

// The search around a run the model did not answer: for T1, the rotameter reading and the
// pressure in turn, each changed alone, the values of its scale from the run's own outwards on
// both sides, until one answers or the scale ends; all within one time bound (2 s unless set).
// The face keeps as many runs going as it has engines: it asks next() for that many, tells
// pointEnded() the end of each, asks next() for as many as are then wanted, and calls finish()
// once none is running (or the time is up).
struct NearbySearch {
    explicit NearbySearch(const RunInput& base = RunInput(), int timeLimitMs = kNearbyTimeLimitMs);

    // One side of one input: its values from the run's own outwards, how many were given to
    // the engines, and whether one of those answered (the values beyond it are not needed).
    struct Front {
        size_t input = 0; // in found
        Side side = Side::Below;
        std::vector<double> values;
        int next = 0;
        bool answered = false;

        bool needsMore() const { return !answered && next < int(values.size()); }
    };
    // One value given to the engines: its front and its value.
    struct Point {
        size_t front = 0;
        double value = 0;
    };

    RunInput base;
    int timeLimit = kNearbyTimeLimitMs;
    std::vector<Nearby> found; // one entry per input of kConditionsNearby
    std::vector<Front> fronts;
    std::vector<Point> points; // every value given, in order: the index is the point's
    int inFlight = 0;          // given and not yet ended

    // The time bound of the whole search, in milliseconds.
    int timeLimitMs() const;
    // The next `count` runs: each from the side that has had the fewest given so far, among the
    // sides that have neither answered nor ended; fewer (or none) when fewer are wanted.
    std::vector<RunInput> next(int count);
    // What the run of point `index` told. False when it tells nothing: then it is not counted
    // and gets no successor.
    bool pointEnded(size_t index, Told told);
    // The search has ended: each input whose search ended by itself is complete.
    void finish();
    // The sentence of nearbyText() for what was found.
    std::string text(const std::string& point = ".") const;
};

} // namespace core
