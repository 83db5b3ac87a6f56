/*
 * Builds the calculation tab's fixed texts as a new list or string on each call: plot-variable
 * labels, their normalised forms, result-table style sheets and headers, and exported image names.
 * Position carries meaning: each normalised list matches its plain list entry by entry, and the
 * image-label groups split the stationary list into rows 0..12 (thermo) and 13..16 (transport).
 */
#include "calculations/calculation_labels.h"

namespace calc {

// The list order is the plot type index: 13..15 transport, 16 wall heat, 17 the species entry.
// Inserting a row here shifts every index the stationRow constants name.
QStringList stationaryVariables()
{
    return {"Pressure [Pa]",
            "Temperature [K]",
            "Density [kg/m^3]",
            "Enthalpy [J/kg]",
            "Entropy [J/(kg K)]",
            "Mixture molecular weight [kg/kg-mol]",
            "Gamma [-]",
            "Cp [J/(kg K)]",
            "Cv [J/(kg K)]",
            "Velocity of sound [m/s]",
            "Fluid Velocity [m/s]",
            "Mach number [-]",
            "Mass flow [kg/s]",
            "Conductivity [W/(m K)]",
            "Viscosity [Pa s]",
            "Prandtl [-]",
            "Convective heat coefficient [J/(m^2 s K)]",
            "Specie molar fraction [-]"};
}

QStringList timeVariables()
{
    return {"Chamber Pressure [Pa]",
            "Combustion temperature [K]",
            "Thrust [N]",
            "Specific impulse [m/s]",
            "c* [m/s]",
            "CE [-]",
            "Mass flow [kg/s]",
            "burn rate [m/s]"};
}

// Each label sits at the index of its plain variable, so index 17 keeps the plain species text.
QStringList normalisedStationaryVariables()
{
    // Subscripts: U+2080 (0), U+2091 (e), U+2093 (x); rho U+03C1, gamma U+03B3, mu U+03BC.
    return {QString::fromUtf8("P/P\u2080"),           QString::fromUtf8("T/T\u2080"),
            QString::fromUtf8("\u03c1/\u03c1\u2080"), QString::fromUtf8("h/h\u2091"),
            QString::fromUtf8("s/s\u2080"),           QString::fromUtf8("MM/MM\u2080"),
            QString::fromUtf8("\u03b3/\u03b3\u2080"), QString::fromUtf8("Cp/Cp\u2080"),
            QString::fromUtf8("Cv/Cv\u2080"),         QString::fromUtf8("a/a\u2080"),
            QString::fromUtf8("u/u\u2091"),           QString::fromUtf8("M/M\u2091"),
            QString::fromUtf8("m/m\u2080"),           QString::fromUtf8("q/q\u2080"),
            QString::fromUtf8("\u03bc/\u03bc\u2080"), QString::fromUtf8("Pr/Pr\u2080"),
            QString::fromUtf8("hb/hb\u2093"),         "Specie molar fraction [-]"};
}

// Same eight positions as timeVariables, so one index reads either list.
QStringList normalisedTimeVariables()
{
    return {QString::fromUtf8("P/P\u2093"), QString::fromUtf8("T/T\u2093"),   QString::fromUtf8("F/F\u2093"),
            QString::fromUtf8("I/I\u2093"), QString::fromUtf8("c*/c*\u2093"), QString::fromUtf8("CE/CE\u2093"),
            QString::fromUtf8("m/m\u2093"), QString::fromUtf8("r/r\u2093")};
}

// One colour fills header text, header borders and all widget text. For example, true gives
// "...color: white; ... border-color: white;} QWidget {color: white;}".
QString resultsTableStyle(bool night)
{
    const QString colour = night ? "white" : "black";
    return "QHeaderView::section {color: " + colour + "; border-width: 1px 1px 1px 1px; border-color: " + colour
            + ";} QWidget {color: " + colour + ";}";
}

// Only disabled widgets are recoloured. For example, "gray" gives "QWidget:disabled {color:
// gray;}".
QString disabledItemsStyle(const QString& colour)
{
    return "QWidget:disabled {color: " + colour + ";}";
}

QStringList stationTableColumns()
{
    return {"Combustion chamber", "Nozzle entrance", "Nozzle throat", "Nozzle exit", "Nozle frozen point"};
}

QStringList burnTableColumns()
{
    return {"t=0", "t=t_b/2", "t=t_b"};
}

// Slashes become "_" and "^" is dropped, so "Density [kg/m^3]" is written as "Density [kg_m3]".
QStringList thermoImageLabels()
{
    return {"Pressure [Pa]",
            "Temperature [K]",
            "Density [kg_m3]",
            "Enthalpy [J_kg]",
            "Entropy [J_(kg K)]",
            "Mixture molecular weight [kg_kg-mol]",
            "Gamma [-]",
            "Cp [J_(kg K)]",
            "Cv [J_(kg K)]",
            "Velocity of sound [m_s]",
            "Fluid Velocity [m_s]",
            "Mach number [-]",
            "Mass flow [kg_s]"};
}

// Same order as stationary rows 13..16, wall heat last.
QStringList transportImageLabels()
{
    return {"Conductivity [W_(m K)]", "Viscosity [Pa s]", "Prandtl [-]", "Convective heat coefficient [J_(m2 s K)]"};
}

// Same order as timeVariables, with the slashes replaced.
QStringList timeImageLabels()
{
    return {"Chamber Pressure [Pa]",
            "Combustion temperature [K]",
            "Thrust [N]",
            "Specific impulse [m_s]",
            "c* [m_s]",
            "CE [-]",
            "Mass flow [kg_s]",
            "burn rate [m_s]"};
}

} // namespace calc
