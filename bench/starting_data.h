#pragma once
// The starting data set the build makes (Species.json with 2011 species, Reactants.json
// with 2079 reactants, the hydrogen/oxygen mechanism and the LOX/LH2 example), copied
// into a temporary folder, with what a user adds to calculate a potassium nitrate /
// sucrose motor: the set's sucrose reactant and the propellant
// "KNO3/sucrose", 65/35, saved as the propellant tab saves it: every compatible species
// and reaction that the databases mark active (241 species), the burn law and the tube
// and conical nozzle of bench/knsu_grain_run.h. The files are then left to settle, as a
// user's files are, so that what is measured is a click on data at rest.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>

#include "bench/knsu_grain_run.h"
#include "core/json_file.h"
#include "core/preferences.h"
#include "databases/compatible_lists.h"
#include "propellant/compatibility.h"
#include "propellant/propellant_entry.h"

namespace starting_data {

inline const char* const knsu = "KNO3/sucrose";
inline const char* const loxLh2 = "LOX/LH2"; // the worked example of the set
inline const char* const tube = "Tube";
inline const char* const conical = "Conical";

class Set {
public:
    std::string error; // empty when ready
    std::string nitrate = "KNO3(a)";
    std::string sucrose; // the reactant's name in Reactants.json
    std::size_t candidates = 0; // species of the propellant

    Set()
    {
        if (!dir_.isValid()) {
            error = "no temporary folder";
            return;
        }
        const std::string folder = dir_.path().toStdString();
        const std::string data = folder + "/Data";
        std::filesystem::create_directories(data);
        for (const char* file : {"Species.json", "Reactants.json", "Kinetics.json", "Propellants.json", "Grains.json",
                                 "Nozzles.json", "Configurations.json"}) {
            std::error_code ec;
            std::filesystem::copy_file(std::string(KAVRO_STARTING_DATA_DIR) + "/" + file, data + "/" + file, ec);
            if (ec) {
                error = std::string("starting data not found: ") + file;
                return;
            }
        }
        knsu_grain::useDataFolder(folder, data);
        if (!addSucrose() || !storePropellant())
            return;
        nlohmann::json grains = readJsonFile(GRAIN).document;
        grains[tube] = knsu_grain::tubeGrain();
        nlohmann::json nozzles = readJsonFile(NOZZLE).document;
        nozzles[conical] = knsu_grain::conicalNozzle();
        if (!writeJsonFile(GRAIN, grains) || !writeJsonFile(NOZZLE, nozzles)) {
            error = "grain or nozzle not stored";
            return;
        }
        // Files just written are compared byte for byte at each use until their times
        // are a few seconds old; a user's files are long at rest.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }

    // The reactant rows of the propellant, as the tab shows them.
    std::vector<std::string> reactants() const { return {nitrate, sucrose}; }

private:
    bool addSucrose()
    {
        const nlohmann::json doc = readJsonFile(REACTANTS).document;
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key().rfind("C12H22O11", 0) == 0)
                sucrose = it.key();
        if (sucrose.empty())
            error = "sucrose not in the starting data";
        return !sucrose.empty();
    }

    bool storePropellant()
    {
        const std::vector<std::string> rows = reactants();
        updateCompatibleSpeciesFor(rows);
        updateCompatibleReactionsFor(false);
        PropellantEntry entry;
        entry.composition = {{nitrate, 65.0}, {sucrose, 35.0}};
        entry.elements = propellantElements;
        entry.species = activeNames(compatibleSpecies, readJsonFile(SPECIES).document);
        entry.reactions = activeNames(compatibleReactions, readJsonFile(KINETICS).document);
        entry.solid = knsu_grain::burnLaw();
        candidates = entry.species.size();
        nlohmann::json propellants = readJsonFile(PROPELLANT).document;
        propellants[knsu] = toJson(entry);
        if (entry.species.empty() || !writeJsonFile(PROPELLANT, propellants)) {
            error = "propellant not stored";
            return false;
        }
        return true;
    }

    QTemporaryDir dir_;
};

// The set, made once per process.
inline Set& set()
{
    static Set s;
    return s;
}

} // namespace starting_data
