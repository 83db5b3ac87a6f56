#pragma once
// The rules a nozzle must meet for a run to compute its stations, in one place: the
// nozzle tab's checks of its fields (so that the tab never draws or saves a nozzle that
// every run refuses), its computation of a contour, and the run's loader of a stored or
// "Current" nozzle all ask here. The ranges themselves are core/physical_limits.h.
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

namespace nozzle {

// Lengths typed in the form's unit (a comb_units index: 0 mm, 1 cm, 2 dm, 3 m), judged
// in metres; a unit the conversion does not know judges the numbers as metres. The rules
// are worded in the form's unit.
class FormLengths {
public:
    explicit FormLengths(int unitIndex);

    // Entrance, throat and exit diameters: each is the diameter of a station, from
    // 1 micrometre to 1 km (false for NaN).
    bool diameterFits(double value) const;
    // Axial length of a side, typed or derived from its angle: above 0, and its far end,
    // a station, at most 1 km from the throat.
    bool sideFits(double value) const;
    // Fillet radii have no range of their own: a fillet of any size that the side checks
    // let through is judged by the stations it gives (usableStations).

    QString diameterRule() const;
    QString sideRule() const;

private:
    double metres(double value) const;
    QString shown(double metresValue) const;
    int16_t unit_;
};

// The stations of a contour in SI, as a run takes them.
struct StationsSI {
    std::vector<double> x, A;
    double throatDiameter = 0.0, throatCurvatureRadius = 0.0;
};

// Stations and throat data in `unitIndex`, converted to SI, when a run can use them: at
// least two stations, each with its area; the throat diameter from 1 micrometre to 1 km
// and the throat curvature radius finite and not negative; every x finite, within 1 km
// of the throat and none nearer the entrance than the one before; every area with an
// equivalent diameter of 1 micrometre to 1 km; and the throat (the station nearest
// x = 0, where a run puts it) narrower than every other station, since a station as
// narrow as the throat must be sonic too and has no subsonic or supersonic state of its
// own. Nothing otherwise, and the first of these rules the stations break, as the user
// reads it (in metres), in `brokenRule` when it is given.
std::optional<StationsSI> usableStations(const std::vector<double>& x, const std::vector<double>& A,
                                         double throatDiameter, double throatCurvatureRadius, int unitIndex,
                                         QString* brokenRule = nullptr);

} // namespace nozzle
