#pragma once
// The names the optimisation panel lists: the members of Propellants.json and of
// Grains.json, read directly (their contents are reached only through the propellant
// and grain providers) by the one list reader (core/data_file.h). A missing file gives
// no names and its not-found code (F06, F10), an unparsable one no names and its
// corrupted code (F22, F26).
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/data_file.h"

// The panel's two lists read again, each keeping the position of its selection: the
// propellants (none selected when there are none), then "Current" before the stored
// grains ("Current" selected when there are none). A file that cannot be opened gives
// its box instead, and the lists stay as they are; the grains are not read after the
// propellants' box.
struct PanelLists {
    std::optional<QString> refusal;
    QStringList propellants, grains;
    int propellantIndex = -1, grainIndex = 0;
    // The files and versions the names were read from (propellants, grains).
    std::vector<ListSource> sources;
};
PanelLists panelLists(int propellantIndex, int grainIndex);
