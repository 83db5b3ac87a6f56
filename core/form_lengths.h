#pragma once
// Lengths typed in a form's unit (the index of a length list: 0 mm, 1 cm, 2 dm, 3 m),
// judged in metres by the range of a grain's or a nozzle's lengths
// (physical::lengthInRange), and the limits worded in the same unit for the rule a box
// shows. The grain and nozzle rules and the optimisation panel's sizes ask here. A unit
// the lists lack takes the numbers as metres and words them in metres.
#include <cstdint>

#include <QString>

// The index of millimetres in the lists.
constexpr int64_t millimetreUnit = 0;

// The name of a length unit of the lists ("mm", "cm", "dm", "m"); "m" for an index the
// lists lack, whose numbers are taken as metres.
QString lengthUnitName(int64_t unitIndex);

// Whether judging a length in a unit the lists lack also raises the unit code U, as the
// conversion of a stored grain does; the nozzle checks judge quietly.
enum class UnknownLengthUnit { Quiet, RaiseUnitCode };

class FormLengths {
public:
    explicit FormLengths(int64_t unitIndex, UnknownLengthUnit unknown = UnknownLengthUnit::Quiet);

    // `value`, typed in the form's unit, in metres.
    double metres(double value) const;
    // From 1 micrometre to 1 km once in metres (false for NaN).
    bool inRange(double value) const;

    // A length in metres as a number in the form's unit, with `significantDigits`
    // significant digits (formatNumber), and the same followed by the unit's name.
    QString number(double metresValue, int significantDigits) const;
    QString shown(double metresValue, int significantDigits) const;
    QString unitName() const;

private:
    bool knownUnit() const;

    int16_t unit_;
    UnknownLengthUnit unknown_;
};
