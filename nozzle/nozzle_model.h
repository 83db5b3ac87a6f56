#pragma once
// The nozzle tab's model: the geometry checks of the conical and Bezier forms, in
// their order and with their messages, the values derived for the form (the length of
// a side given by its angle, the angle of a side given by its length), and the state
// of the last accepted nozzle. An accepted form replaces the current nozzle.
#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "core/refusal.h"
#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_store.h"

// The conical panel's field texts and check states, as the user left them.
struct ConicalForm {
    QString points; // line_points
    QString entrance, throat, exit; // diameters
    QString convergentAngle, convergentLength; // degrees / length
    QString divergentAngle, divergentLength;
    QString fillet, throatFillet; // entrance/exit fillet radius, throat fillet radius
    bool convergentAsLength = false; // radio_conv_length_conical checked
    bool divergentAsLength = false; // radio_div_length_conical checked
    bool filletOn = false; // check_fillet_conical
    bool throatFilletOn = false; // check_tfillet_conical
    int unitIndex = 0; // comb_units: the unit of every length (0 mm, 1 cm, 2 dm, 3 m)
};

// The Bezier panel's field texts.
struct BezierForm {
    QString points;
    QString entrance, throat, exit;
    QString convergentAngle, convergentLength;
    QString divergentLength;
    QString entranceFillet, convergentFillet, divergentFillet; // line_fent, line_fgconv, line_fgdiv
    QString initialAngle, finalAngle; // parabola angles, degrees
    bool convergentAsLength = false; // radio_conv_length_bezier checked
    int unitIndex = 0; // comb_units, as for the conical panel
};

// Values a check derived for the form, already formatted; written into their fields
// even when a later check refuses the nozzle.
struct DerivedFields {
    std::optional<QString> convergentAngle, convergentLength;
    std::optional<QString> divergentAngle, divergentLength;
};

struct ContourCheck {
    // The first check that failed, nothing when accepted: its message and, for a number
    // beyond what a run can compute (nozzle_limits.h), the limit in the form's unit.
    std::optional<Refusal> refusal;
    DerivedFields derived;
    uint32_t pointCount = 0; // the station count read, also after a refusal
    std::vector<double> parameters; // accepted: the contour routine's parameters
    std::vector<bool> options; // accepted: its options (1 Bezier, 4 conical)
    bool accepted() const { return !refusal; }
};

// The checks alone, without touching any state. `digits`: significant digits of the
// derived values (NUM_DIS_PREC). Besides the form's own checks, every diameter, side
// length (typed or derived) and fillet radius must fit the nozzle limits
// (nozzle_limits.h) in the form's unit; one that does not is refused with its field's
// message and the limit as `rule`, and a derived length beyond them is not shown.
ContourCheck checkConical(const ConicalForm& form, int digits);
ContourCheck checkBezier(const BezierForm& form, int digits);

// The contour of an accepted check, its stations in `unitIndex` (recorded with them), when
// a run can compute them (nozzle::stationsRefusal); otherwise nothing, and `check` is
// refused with "Incoherent values: the contour's stations cannot be computed" and the
// rule they break. A refused check gives nothing and stays as it is.
std::optional<CurrentNozzle> buildContour(ContourCheck& check, bool conical, int unitIndex);

// Reading the form's numbers (core/number_text.h); text that is not a number reads as
// NaN, which every check refuses.
double readFormNumber(const QString& text);
// An unsigned 32-bit decimal count; text that is not one reads as 0.
uint32_t readFormCount(const QString& text);

class NozzleModel {
public:
    // The last accepted nozzle (emptied when a computation starts): parameters as typed,
    // in the form's length unit and degrees, and options, both in the contour routines'
    // layout.
    std::vector<double> nozzleParameters;
    std::vector<bool> nozzleOptions;
    uint32_t pointCount = 0; // station count read at the last computation
    bool contourPending = false; // computed and not yet drawn

    // Check the form in `unitIndex` (the form's own unitIndex is not read); an accepted
    // one rebuilds the current nozzle (stations in that unit, which it records with them)
    // and leaves a contour pending, unless its stations are ones no run can use
    // (buildContour), which refuses it. A refused one leaves the current nozzle's
    // stations as they were, records the refusal in it (so that no run takes them as the
    // nozzle of the fields) and leaves nothing pending.
    ContourCheck computeConical(const ConicalForm& form, int unitIndex);
    ContourCheck computeBezier(const BezierForm& form, int unitIndex);

    // The last accepted nozzle as Nozzles.json stores it, typed in `unitIndex` and of
    // `type` (comb_type: 0 Bezier, 1 conical).
    NozzleEntry storedEntry(int unitIndex, int type) const;

private:
    ContourCheck finish(ContourCheck check, bool conical, int unitIndex);
};

// One line of the contour plot, in the nozzle's unit.
struct ContourLine {
    std::vector<double> x, y;
    bool wall = false; // a wall, brushed when NOZZLE_BRUSH
};

// The lines that draw `nozzle`, whose throat radius is `throatRadius`, in the plot's
// order: the upper wall; with `display` (Nozzle_display) 1, the wall and the axis, the
// axis; with 2, both walls, the lower wall. With `endLines` (VNOZZ) then the entrance,
// exit and throat lines: from the axis (display 1), across both walls (display 2), or
// from the throat radius (otherwise, where the throat line is empty).
std::vector<ContourLine> contourLines(const CurrentNozzle& nozzle, double throatRadius, int display, bool endLines);

// The lowest radius the screen view shows for the last accepted nozzle's `parameters`:
// its throat radius for the upper wall alone (`display` 0), the axis for the wall and
// the axis (1); nothing for both walls, whose view the fit to the data sets.
std::optional<double> screenViewFloor(const std::vector<double>& parameters, int display);

// The plot's word on how the drawing stands to the fields: refused (the drawing is then
// the last nozzle accepted), or computed and not drawn yet; nothing while the drawing is
// the nozzle of the fields.
std::optional<QString> fieldsNoteText(const CurrentNozzle& nozzle, bool contourPending);

// The texts of a stored nozzle's parameters, set as the form would show them after a
// load (full precision, so that the numbers read back exactly). Used to put a stored
// nozzle through the tab's own checks before it reaches a run.
ConicalForm conicalFormFor(uint32_t points, const std::vector<double>& parameters, const std::vector<bool>& options);
BezierForm bezierFormFor(uint32_t points, const std::vector<double>& parameters, bool convergentAsLength);
