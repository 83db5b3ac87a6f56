#pragma once
// Metals burning in liquid oxygen, each with the products a user selects (every neutral
// species of the public data file made of the metal and oxygen) and the same species in
// the independent minimisation of metal_oxide_by_hand.h. The species lists were read off
// the data file by hand: every record whose formula holds only the metal and oxygen,
// ions left out.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "metal_oxide_by_hand.h"
#include "oxide_propellants.h"

namespace metal_oxygen {

inline std::string dataFile()
{
    return std::string(KAVRO_TEST_DATA_DIR) + "/import/thermo.inp";
}

// Atomic weights of magnesium and oxygen, g/mol (IUPAC).
constexpr double MG = 24.305, O = 15.9994;

// A metal (its reactant and element as the records spell them) with liquid oxygen,
// `metalMass` percent by mass, and its hand calculation with the same products.
struct MetalOxygen {
    std::string reactant, element;
    std::vector<std::string> gases, condensed;
    double metalMass;

    std::shared_ptr<Mixture> mixture() const
    {
        return oxidePropellant({{reactant, metalMass}, {"O2(L)", 100.0 - metalMass}}, {element, "O"});
    }
    // b_M, b_O in mol/kg and the reactants' enthalpy in J/kg: O2(L) at its stored heat of
    // formation; the metal at 298.15 K by its fit, or, where the fit starts above 298.15 K
    // (AL(cr), Ti(a), Zr(a) from 300 K), by its stored heat of formation at 298.15 K (zero
    // for an element in its reference state).
    metal_oxide::System hand(double& h0) const
    {
        const auto r = beryllia::readRecords(dataFile(), {reactant, "O2(L)"});
        const beryllia::Record& metal = r.at(reactant);
        const double bM = 10.0 * metalMass / metal.molarMass;
        const double bO = 2.0 * 10.0 * (100.0 - metalMass) / r.at("O2(L)").molarMass;
        double hMetal = metal.formationEnthalpy;
        if (!metal.intervals.empty() && metal.intervals.front().low <= 298.15) {
            double cp, h, s;
            metal.evaluate(298.15, cp, h, s);
            hMetal = h * beryllia::R * 298.15;
        }
        h0 = bM * hMetal + 0.5 * bO * r.at("O2(L)").formationEnthalpy;
        return metal_oxide::System(dataFile(), element, gases, condensed, bM, bO);
    }
};

inline MetalOxygen magnesium(double metalMass)
{
    return {"Mg(cr)", "Mg", {"Mg", "MgO", "Mg2", "O", "O2", "O3"}, {"Mg(cr)", "Mg(L)", "MgO(cr)", "MgO(L)"}, metalMass};
}
inline MetalOxygen beryllium(double metalMass)
{
    return {"Be(a)",
            "Be",
            {"Be", "Be2", "BeO", "Be2O", "Be2O2", "Be3O3", "Be4O4", "O", "O2", "O3"},
            {"Be(a)", "Be(b)", "Be(L)", "BeO(a)", "BeO(b)", "BeO(L)"},
            metalMass};
}
inline MetalOxygen aluminium(double metalMass)
{
    return {"AL(cr)",
            "Al",
            {"AL", "ALO", "ALO2", "AL2", "AL2O", "AL2O2", "AL2O3", "O", "O2", "O3"},
            {"AL(cr)", "AL(L)", "AL2O3(a)", "AL2O3(L)"},
            metalMass};
}
inline MetalOxygen titanium(double metalMass)
{
    return {"Ti(a)",
            "Ti",
            {"Ti", "TiO", "TiO2", "O", "O2", "O3"},
            {"Ti(a)", "Ti(b)", "Ti(L)", "TiO(a)", "TiO(b)", "TiO(c)", "TiO(L)", "TiO2(cr)", "TiO2(L)", "Ti2O3(I)",
             "Ti2O3(I')", "Ti2O3(L)", "Ti3O5(a)", "Ti3O5(b)", "Ti3O5(L)", "Ti4O7(cr)", "Ti4O7(L)"},
            metalMass};
}
inline MetalOxygen zirconium(double metalMass)
{
    return {"Zr(a)",
            "Zr",
            {"Zr", "ZrO", "ZrO2", "O", "O2", "O3"},
            {"Zr(a)", "Zr(b)", "Zr(L)", "ZrO2(III)", "ZrO2(II)", "ZrO2(I)", "ZrO2(L)"},
            metalMass};
}

// One atom of oxygen per atom of magnesium, percent magnesium by mass.
inline const double MG_STOICHIOMETRIC = 100.0 * MG / (MG + O);

} // namespace metal_oxygen
