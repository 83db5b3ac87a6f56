#pragma once
// The rules a grain must meet for a run to compute it, in one place: the grain tab's save,
// the provider's load of a stored grain and of the tab's "Current" grain all ask here,
// so that the tab never saves a grain that every run then refuses.
#include <cstdint>
#include <optional>

#include <QString>

#include "core/refusal.h"
#include "grain/grain_entry.h"

namespace grain {

// More samples than this would only exhaust memory (and the grain tab's slider counts in
// int).
constexpr uint32_t kMaxSamples = 1000000;

// A broken rule comes back as the grain tab's own refusal for the field (its
// "Invalid ..." text) with the rule and its limits, in the entry's unit.

// The first rule `entry` breaks, in the order the tab checks its fields (the tab judges
// its fields by these rules); nothing when a run can compute the grain. Every diameter,
// length and web lies in physical::lengthInRange once in metres, the diameters in their
// order; 1 to physical::maxCharges charges, 2 to physical::maxStarPoints star points, 2
// to kMaxSamples samples and a combustion type of the list. A frontal grain is judged by
// its two lengths alone. A unit the conversion does not know raises "U" and the values
// are judged as stored.
std::optional<Refusal> grainEntryFault(const GrainEntry& entry);

// The parts of grainEntryFault that the length sweep of a cylindrical grain asks alone:
// the two diameters of a cylinder in `units` and the web between them, and the number
// of charges.
std::optional<Refusal> boreFault(double Dext, double Di, int units);
std::optional<Refusal> chargesFault(double charges);
// A length of a cylinder in `units` by the length field's rule, refused with `message`
// (the field's own text) and the rule's limits.
std::optional<Refusal> lengthFault(double length, int units, const char* message);

// The sample count of a burn-back curve: 2 to kMaxSamples, or "Invalid number of points".
// One of grainEntryFault's rules for the grains whose stored curve has that many samples;
// the tab asks it alone for the curve it draws of a frontal grain.
std::optional<Refusal> sampleCountFault(int64_t points);

} // namespace grain
