#pragma once
// Whether the burn series of a grain run describe a burn: the rule the calculation tab
// judges a grain run by, and the optimisation panel the run on a nozzle it sized.
class RocketVariables;

enum class BurnFault {
    None,
    NoResult, // fewer than two burn points, or series shorter than the points
    Unbalanced, // no point burnt, or one with burning area and no balanced chamber before the end
    FiguresOutOfRange, // a figure of a burning point not finite or not physical, or times not ascending
};

// The burn ends with the last point that has burning area and a balanced chamber (a
// chamber pressure other than 0); the points after it are the burnout, whose series stay
// empty. Before it every point must have balanced, its chamber pressure in the range of a
// real chamber and its burn rate above 0, and the times must be finite and ascending.
// With `figures`, the other series of a run with outputs are judged too at the burning
// points: chamber temperature above 200 K, mass flow and c* above 0, thrust, specific
// impulse and CE finite (a negative thrust of an over-expanded nozzle is a result).
BurnFault judgeBurnSeries(const RocketVariables& run, bool figures = true);
