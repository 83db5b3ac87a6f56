#pragma once
// Metal and liquid-oxygen propellants whose products are every neutral species of the
// public data file made of their elements, as a user selects them, and the conical
// nozzle the tests of their runs expand them through.
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/view_message.h"
#include "databases/compatible_lists.h"
#include "engine/flow/ode.h"
#include "propellant/mixture_loader.h"
#include "support/imported_databases.h"

#include "../../kinetics/odk/starting_nozzle.h"

// Every neutral product of the data file made of the propellant's elements, as the
// published program takes them by default; `extraSpecies` entries join the database.
inline std::shared_ptr<Mixture> oxidePropellant(const std::vector<std::pair<std::string, double>>& composition,
                                                const std::vector<std::string>& elements,
                                                const nlohmann::json& extraSpecies = nlohmann::json::object())
{
    nlohmann::json species = wholeThermoFile().species;
    for (auto it = extraSpecies.begin(); it != extraSpecies.end(); ++it)
        species[it.key()] = it.value();
    std::vector<std::string> withElectron = elements;
    withElectron.push_back("E");
    std::vector<std::string> products;
    for (const std::string& name : collectCompatibleSpecies(withElectron, wholeThermoFile().species))
        if (name.find('+') == std::string::npos && name.find('-') == std::string::npos)
            products.push_back(name);
    nlohmann::json reactants = nlohmann::json::array();
    for (const auto& [name, mass] : composition)
        reactants.push_back({name, mass});
    const nlohmann::json entry = {{"Composition", reactants},
                                  {"ELEMENTS", withElectron},
                                  {"Species", products},
                                  {"Reactions", nlohmann::json::array()}};
    ViewMessages boxes;
    auto m = assemblePropellantMixture(entry, {wholeThermoFile().reactants, species, nlohmann::json::object()}, &boxes);
    showViewMessages(nullptr, boxes);
    if (m)
        m->setReactantEnthalpy(298.15);
    return m;
}

// A conical nozzle: the radius linear in x from area ratio 4 to the throat over 6
// stations, then at a 15 degree half angle to area ratio 40 over 40 stations.
inline void conicalNozzle(RocketVariables& rv, double throatRadius = 0.02)
{
    rv.x.clear();
    rv.area.clear();
    const double slope = std::tan(15.0 * M_PI / 180.0);
    const double inlet = 2.0 * throatRadius, outlet = std::sqrt(40.0) * throatRadius;
    for (int i = 0; i < 6; ++i) {
        const double r = inlet + (throatRadius - inlet) * i / 6.0;
        rv.x.push_back(-(r - throatRadius) / (2.0 * slope));
        rv.area.push_back(M_PI * r * r);
    }
    for (int i = 0; i <= 40; ++i) {
        const double r = throatRadius + (outlet - throatRadius) * i / 40.0;
        rv.x.push_back((r - throatRadius) / slope);
        rv.area.push_back(M_PI * r * r);
    }
    rv.area.back() = 40.0 * rv.area[6]; // exactly 40, whatever the rounding of the radii
    rv.throatIndex = 6;
    rv.stationCount = static_cast<uint32_t>(rv.x.size());
    rv.frozenIndex = rv.stationCount;
    rv.throatDiameter = 2.0 * throatRadius;
    rv.resizeStations();
}

struct NozzleRun {
    std::shared_ptr<RocketVariables> rv;
    bool failed = true;
    double seconds = 0.0;
    double cStar = 0.0, ivac = 0.0; // m/s
};

// The nozzle of a run: conicalNozzle's cone above, the starting data's "Conical 25"
// (200 stations, area ratio 25) as the nozzle tab builds it, or a straight cone the tab
// builds from 60, 20 and 20 sqrt(40) mm diameters with 45 and 15 degree half-angles and
// no fillets (200 stations, area ratio 40).
enum class TestNozzle { Cone40, Conical25, TabCone40 };

inline std::shared_ptr<RocketVariables> tabCone40()
{
    return odk_test::tabConicalNozzle(200, ConicalParameters{60.0, 20.0, 20.0 * std::sqrt(40.0), 45.0, 15.0, 0.0, 0.0},
                                      ConicalOptions{false, false, false, false});
}

inline NozzleRun runNozzle(const std::shared_ptr<Mixture>& m, double chamberPressure,
                           TestNozzle nozzle = TestNozzle::Cone40)
{
    NozzleRun r;
    if (nozzle == TestNozzle::Conical25) {
        r.rv = odk_test::startingConicalNozzle(200);
    } else if (nozzle == TestNozzle::TabCone40) {
        r.rv = tabCone40();
    } else {
        r.rv = std::make_shared<RocketVariables>();
        conicalNozzle(*r.rv);
    }
    r.rv->chamberPressure = chamberPressure;
    const auto start = std::chrono::steady_clock::now();
    ODE ode(m, r.rv, false, false);
    ode.calculateIAC();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.failed = ode.failed;
    const RocketVariables& rv = *r.rv;
    const unsigned t = rv.throatIndex, e = rv.stationCount - 1;
    const double mdot = rv.rho[t] * rv.u[t] * rv.area[t];
    r.cStar = chamberPressure * rv.area[t] / mdot;
    r.ivac = rv.u[e] + rv.p[e] * rv.area[e] / mdot;
    return r;
}

inline double fraction(const RocketVariables& rv, const std::string& name, bool exit)
{
    for (std::size_t j = 0; j < rv.speciesNames.size(); ++j)
        if (rv.speciesNames[j] == name)
            return exit ? rv.moleFractions[j][rv.stationCount - 1] : rv.chamberMoleFractions[j];
    ADD_FAILURE() << name << " is not a product";
    return NAN;
}
