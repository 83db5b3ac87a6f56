#pragma once
// What the mixture of a stored propellant is built from: the versions of the held
// Propellants.json, Reactants.json, Species.json and Kinetics.json (core/held_file.h; 0
// for a file that could not be read). A run compares those its mixture was built from
// with the files' versions now and builds the mixture again when one changed, so that it
// never uses a copy older than its file.
#include <cstdint>

struct MixtureSources {
    std::uint64_t propellants = 0;
    std::uint64_t reactants = 0;
    std::uint64_t species = 0;
    std::uint64_t kinetics = 0;
    bool operator==(const MixtureSources& o) const
    {
        return propellants == o.propellants && reactants == o.reactants && species == o.species
                && kinetics == o.kinetics;
    }
    bool operator!=(const MixtureSources& o) const { return !(*this == o); }
};

// The versions now, each file checked against the disk (no code is raised: the load that
// follows a change raises its own). Defined with the propellant loader.
MixtureSources currentMixtureSources();
