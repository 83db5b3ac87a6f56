#pragma once
// Whether a finished run is a result. A run is kept only when every figure that its
// summary, its table and its plots show is finite and physical; anything else is a failed
// run with a code that the Critical Errors menu explains.
#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <nlohmann/json_fwd.hpp>

class Mixture;
class RocketVariables;

namespace calc {

enum class RunFault {
    None,
    NoResult, // the record lacks what the views read (too few stations or burn samples)
    FiguresOutOfRange, // ODE06: a figure not finite or outside its physical range
    UnbalancedBurnPoint, // ODE07: a burning point of a grain without a balanced pressure
};

// Judges the figures of a run whose solver reported success, after its summary
// (computeSummary). Chamber pressure (the nozzle's and the one shown) in (1 Pa, 1e10 Pa),
// chamber temperature above 200 K, mass flow and c* above 0, thrust, specific impulse
// and CE finite (a negative thrust of an over-expanded nozzle is a result).
//   Pressure run: every station's pressure, temperature and density finite and above 0,
//   every other station figure, mole fraction and chamber figure that the run computed
//   finite.
//   Grain run: burn time finite and above 0; at every point of the burn the nine burn
//   series finite, the chamber pressure balanced (a point that never balanced keeps 0)
//   and in range, the temperature, mass flow, c* and burn rate as above, the times
//   ascending. The burn ends with the last point that has burning area and a balanced
//   chamber; the points after it are the burnout (their series stay empty). A run in
//   which no point burnt is an unbalanced grain.
RunFault judgeRunFigures(const RocketVariables& run);

// A kept run whose thrust is negative: the summary's, or, for a grain run, that of any
// point of the burn. Its exit pressure lies so far below ambient that the pressure term
// outweighs the jet; the ideal expansion it reports would separate in a real nozzle, which
// the run's warning (ODE09) says while its figures stay.
bool negativeThrust(const RocketVariables& run);

// The code of a fault (a mask of flagsODE): ODE05, ODE06 or ODE07; 0 for None.
uint32_t faultCode(RunFault fault);

// The first station after the throat of a pressure run that lies above the chamber's
// pressure or temperature, or -1. Every flow from the chamber has the chamber's
// stagnation state, so such a station belongs to no flow of this nozzle.
int stationAboveChamber(const RocketVariables& run);

// What a failed run leaves behind for its box.
struct FailedRun {
    bool converged = true; // false: the run ended on a non-converged equilibrium (SP10)
    const RocketVariables* record = nullptr; // the run's record, as far as it was written
    const Mixture* mixture = nullptr; // the run's mixture: its reactants and last failed solve
    // The condensed products of the species database, made of the propellant's elements,
    // that the propellant does not select (unselectedCondensedProducts).
    std::vector<std::string> unselectedCondensed;
};

// The names of the condensed entries of `speciesDoc` (Species.json) made only of the
// mixture's elements that are not among its products, in the document's key order.
std::vector<std::string> unselectedCondensedProducts(const Mixture& m, const nlohmann::json& speciesDoc);

// The informative text of the box of a failed run: what failed, naming the species or
// reactant and the temperature or value involved (for stations that form no flow, ODE10,
// the station, its x and area ratio and the figure that broke), then what to do. Reads the flag words
// as they stand; the code's own explanation (the menu's advice) where nothing more
// particular is known.
QString failedRunExplanation(const FailedRun& run);

} // namespace calc
