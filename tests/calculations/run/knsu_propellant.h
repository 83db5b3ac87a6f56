#pragma once
// The potassium nitrate / sucrose propellant (65/35) as the propellant tab stores it, with
// the burn law given: the products a grain run of it considers, 1.8 g/cm^3, pressures in
// MPa and a in mm/s.
#include <string>
#include <vector>

#include "propellant/propellant_entry.h"

namespace knsu {

inline const std::vector<std::string> products = {
        "CO", "CO2", "H",   "H2", "H2O", "N2",    "OH",       "O",        "O2",       "NO",     "NH3",    "CH4",   "K",
        "KH", "KO",  "KOH", "K2", "KCN", "C(gr)", "K2CO3(a)", "K2CO3(b)", "K2CO3(L)", "KOH(a)", "KOH(b)", "KOH(L)"};

inline PropellantEntry entry(const std::vector<VielleInterval>& law)
{
    PropellantEntry knsu;
    knsu.composition = {{"KNO3(a)", 65.0}, {"C12H22O11(cr)", 35.0}};
    knsu.elements = {"K", "N", "O", "C", "H", "E"};
    knsu.species = products;
    SolidPropellantData solid;
    solid.density = 1.8;
    solid.pressureUnit = static_cast<int>(PressureUnit::MPa);
    solid.burnRateUnit = static_cast<int>(BurnRateUnit::MillimetrePerSecond);
    solid.densityUnit = static_cast<int>(DensityUnit::GramPerCm3);
    solid.intervals = law;
    knsu.solid = solid;
    return knsu;
}

} // namespace knsu
