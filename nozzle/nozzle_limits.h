#pragma once
// The rules a nozzle must meet for a run to compute its stations, in one place: the
// nozzle tab's checks of its fields (so that the tab never draws or saves a nozzle that
// every run refuses), its computation of a contour, and the run's loader of a stored or
// "Current" nozzle all ask here. The ranges themselves are core/physical_limits.h.
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "core/form_lengths.h"
#include "core/refusal.h"

namespace nozzle {

// Lengths typed in the form's unit (a comb_units index), judged as core/form_lengths.h
// judges them, quietly for a unit the conversion does not know. The entrance, throat and
// exit diameters are each the diameter of a station: FormLengths::inRange. Fillet radii
// have no range of their own: a fillet of any size that the side checks let through is
// judged by the stations it gives (stationsRefusal).

// Axial length of a side, typed or derived from its angle: above 0, and its far end, a
// station, at most 1 km from the throat.
bool sideFits(const FormLengths& lengths, double value);

// The rules worded in the form's unit.
QString diameterRule(const FormLengths& lengths);
QString sideRule(const FormLengths& lengths);

// The stations of a contour in SI, as a run takes them.
struct StationsSI {
    std::vector<double> x, A;
    double throatDiameter = 0.0, throatCurvatureRadius = 0.0;
};

// Stations and throat data in `unitIndex`, converted to SI.
StationsSI stationsInSI(const std::vector<double>& x, const std::vector<double>& A, double throatDiameter,
                        double throatCurvatureRadius, int unitIndex);

// The throat as a run places it: the station nearest x = 0, the first of two as near; 0
// without stations. On stations rising in x, as every nozzle a run takes, it is also the
// first station after which x no longer nears 0.
uint32_t throatStation(const std::vector<double>& x);

// Whether a run can use stations in SI: at least two stations, each with its area; the
// throat diameter from 1 micrometre to 1 km and the throat curvature radius finite and
// not negative; every x finite, within 1 km of the throat and each nearer the exit than
// the one before (two stations at one x have no length between them); every area with
// an equivalent diameter of 1 micrometre to 1 km; and the throat (the station nearest
// x = 0, where a run puts it) narrower than every other station, since a station as
// narrow as the throat must be sonic too and has no subsonic or supersonic state of its
// own. Nothing when it can; otherwise "Incoherent values: the contour's stations cannot
// be computed" with the first of these rules the stations break, as the user reads it
// (in metres).
std::optional<Refusal> stationsRefusal(const StationsSI& stations);

} // namespace nozzle
