/*
 * Keeps one column per species holding the folded fit its last temperature used, and evaluates all
 * columns in one pass. Where a cached window does not hold, it falls back to that record's own
 * thermo. evaluateArrays sizes the arrays, runs evaluateFolded over every column, then
 * re-evaluates the species that were replaced or fell outside their window and caches their new
 * windows. evaluate also copies every result into the records.
 */
#include "engine/chemistry/species_thermo_table.h"

#include <limits>

namespace {
// Each species column spans these rows, so row r of species j sits at r * n + j for n species.
constexpr std::size_t COEFFICIENT_ROWS = 23;
constexpr std::size_t B1_ROW = 21;
constexpr std::size_t B2_ROW = 22;

// The same sums, in the same order, as a record's own folded evaluation, so that every
// result is identical to the last bit; a loop over all species the compiler vectorises
// (the separate, non-aliasing blocks let it).
// Built for AVX2 as well where the machine has it (no FMA: the same roundings).
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void evaluateFolded(const TemperaturePowers& t, const double* __restrict c, double* __restrict out, std::size_t n)
{
    const double T = t.T, logT = t.logT;
    const double P0 = t.power[0], P1 = t.power[1], P3 = t.power[3], P4 = t.power[4], P5 = t.power[5], P6 = t.power[6];
    const double* __restrict cp = c;
    const double* __restrict h = c + 7 * n;
    const double* __restrict s = c + 14 * n;
    const double* __restrict b1 = c + B1_ROW * n;
    const double* __restrict b2 = c + B2_ROW * n;
    // Columns with an empty window are computed too, from stale or zero coefficients;
    // evaluateArrays overwrites those results afterwards.
    for (std::size_t j = 0; j < n; ++j) {
        out[j] = cp[j] * P0 + cp[n + j] * P1 + cp[2 * n + j] + cp[3 * n + j] * P3 + cp[4 * n + j] * P4
                + cp[5 * n + j] * P5 + cp[6 * n + j] * P6;
        const double hSum = h[j] * P0 + h[n + j] * logT * P1 + h[2 * n + j] + h[3 * n + j] * P3 + h[4 * n + j] * P4
                + h[5 * n + j] * P5 + h[6 * n + j] * P6;
        const double sSum = s[j] * P0 + s[n + j] * P1 + s[2 * n + j] * logT + s[3 * n + j] * P3 + s[4 * n + j] * P4
                + s[5 * n + j] * P5 + s[6 * n + j] * P6;
        // G/(RT) is H/(RT) - S/R, written to row 3 just as a record stores gibbsRT.
        const double H = hSum + b1[j] / T;
        const double S = sSum + b2[j];
        out[n + j] = H;
        out[2 * n + j] = S;
        out[3 * n + j] = H - S;
    }
}
} // namespace

void SpeciesThermoTable::resize(std::size_t count)
{
    // The arrays keep their contents while the count stays the same. A new count clears
    // everything, and the null records then put every species outside its window on the next pass.
    if (records.size() == count)
        return;
    records.assign(count, nullptr);
    // An empty window has low = +inf and high = -inf, so low <= T && T < high fails for every T,
    // NaN included.
    low.assign(count, std::numeric_limits<double>::infinity());
    high.assign(count, -std::numeric_limits<double>::infinity());
    coefficients.assign(COEFFICIENT_ROWS * count, 0.0);
    results.assign(4 * count, 0.0);
}

void SpeciesThermoTable::cacheWindow(std::size_t j, const Species& record, double T)
{
    records[j] = &record;
    Species::FoldedFit fit;
    // With no folded fit at T, the window is empty, so this species goes through its record on
    // each call until a later temperature finds a fit.
    if (!record.foldedFitAt(T, fit)) {
        low[j] = std::numeric_limits<double>::infinity();
        high[j] = -std::numeric_limits<double>::infinity();
        return;
    }
    // Columns are laid out with stride n, which is the count that resize set.
    const std::size_t n = records.size();
    low[j] = fit.low;
    high[j] = fit.high;
    for (std::size_t k = 0; k < 7; ++k) {
        coefficients[k * n + j] = (*fit.cp)[k];
        coefficients[(7 + k) * n + j] = (*fit.h)[k];
        coefficients[(14 + k) * n + j] = (*fit.s)[k];
    }
    coefficients[B1_ROW * n + j] = fit.b1;
    coefficients[B2_ROW * n + j] = fit.b2;
}

void SpeciesThermoTable::evaluate(const TemperaturePowers& t, const std::vector<std::shared_ptr<Species>>& species,
                                  std::size_t count)
{
    evaluateArrays(t, species, count);
    // Species outside their window already hold these values from their own thermo call, so
    // storing them again leaves them unchanged.
    for (std::size_t j = 0; j < count; ++j)
        storeInRecord(j, *species[j]);
}

void SpeciesThermoTable::evaluateArrays(const TemperaturePowers& t,
                                        const std::vector<std::shared_ptr<Species>>& species, std::size_t count)
{
    resize(count);
    // evaluateFolded runs over all columns before the outside check, including those with empty
    // windows; the loop below replaces their results.
    evaluateFolded(t, coefficients.data(), results.data(), count);

    // A species outside its window, or a record replaced since the last call, is
    // evaluated by its record.
    const double T = t.T;
    outside.clear();
    for (std::size_t j = 0; j < count; ++j) {
        // Comparing pointers catches a shared_ptr slot that now holds another record, whose cached
        // coefficients belong to the old one.
        if (species[j].get() != records[j] || !(low[j] <= T && T < high[j]))
            outside.push_back(j);
    }
    double* cp = results.data();
    double* H = cp + count;
    double* S = H + count;
    double* G = S + count;
    for (std::size_t j : outside) {
        Species& record = *species[j];
        // The record evaluates with every flag it raises, and its results replace the folded ones;
        // cacheWindow then takes up the interval this T falls in for the next call.
        record.thermo(t);
        cp[j] = record.cpR;
        H[j] = record.enthalpyRT;
        S[j] = record.entropyR;
        G[j] = record.gibbsRT;
        cacheWindow(j, record, T);
    }
}
