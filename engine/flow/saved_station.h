#pragma once
// One station's flow state, kept before trial solves of the station and put back when
// they find nothing better.
#include "engine/flow/rocket_variables.h"

struct SavedStation {
    double p, T, u, soundSpeed, gamma, rho;
};

inline SavedStation saveStation(const RocketVariables& rv, unsigned k)
{
    return {rv.p[k], rv.T[k], rv.u[k], rv.soundSpeed[k], rv.gamma[k], rv.rho[k]};
}

inline void restoreStation(RocketVariables& rv, unsigned k, const SavedStation& s)
{
    rv.p[k] = s.p;
    rv.T[k] = s.T;
    rv.u[k] = s.u;
    rv.soundSpeed[k] = s.soundSpeed;
    rv.gamma[k] = s.gamma;
    rv.rho[k] = s.rho;
}
