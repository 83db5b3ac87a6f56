#pragma once
// The texts of the program's boxes that more than one place shows, and those of the
// calculation tab's run start and save, each written once as the user reads it (the
// spelling is the program's own, typos included). Every tab links core, so a text shared
// by two tabs lives here rather than in either of them.
#include <QString>

namespace text {
// The informative text of a refusal for a raised load code: the Critical Errors menu
// names the code.
inline const QString checkFlags = QStringLiteral("Please check active flags for further detail");
inline const QString propellantCritical = QStringLiteral("A critical error occured in propellant definition");
inline const QString grainCritical = QStringLiteral("A critical error occured in grain definition");

// Texts of more than one tab: their saves, exports and stored names.
inline const QString emptyName = QStringLiteral("Cannot have empty name");
inline const QString overwriteSave = QStringLiteral("You are about to overwrite a save with the same name. Continue?");
inline const QString saveNotCompleted = QStringLiteral("Save not completed, invalid parameters");
inline const QString exportDone = QStringLiteral("Export finished successfully");

// The calculation tab's run start and save.
inline const QString noName = QStringLiteral("Must enter a name for the configuration");
inline const QString noPropellant = QStringLiteral("A propellant must be selected");
inline const QString noNozzle = QStringLiteral("A nozzle must be selected");
inline const QString noGrain = QStringLiteral("A grain geometry must be selected");
inline const QString invalidAmbient = QStringLiteral("Invalid atmosferic pressure");
inline const QString invalidWall = QStringLiteral("Invalid nozzle wall temperature");
inline const QString invalidArea = QStringLiteral("Invalid combustion chamber area");
inline const QString ambientOverChamber = QStringLiteral("The chamber pressure must be above the ambient pressure");
inline const QString chamberNarrowerThanThroat
        = QStringLiteral("The combustion chamber must be wider than the nozzle throat");
inline const QString invalidPosition = QStringLiteral("Invalid position");
inline const QString invalidPressure = QStringLiteral("Invalid Pressure");
inline const QString noPressure = QStringLiteral("Pressure value must be explicitely given");
inline const QString invalidHomT = QStringLiteral("Invalid homogeneous temperature");
inline const QString criticalRun = QStringLiteral("Critical errors during calculations, process aborted");
inline const QString notConverged = QStringLiteral("Mixture composition could not converge, process aborted");
inline const QString runAborted = QStringLiteral("Calculations aborted");
inline const QString runFailedStatus = QStringLiteral("Calculation failed");
inline const QString runAbortedStatus = QStringLiteral("Calculation aborted");
inline const QString runFinishedStatus = QStringLiteral("Calculation finished");
inline const QString runNotStartedStatus = QStringLiteral("Calculation not started");
inline const QString noConfigurationSelected = QStringLiteral("No configuration was selected");
} // namespace text

// "<Which> file could not be opened, it may be opened by another software or have
// accesibility restrictions": every data file that exists but cannot be opened.
inline QString cannotOpenFileMessage(const QString& which)
{
    return which
            + QStringLiteral(" file could not be opened, it may be opened by another software or have accesibility "
                             "restrictions");
}
// A data file that exists but cannot be read as a document, or is gone, is named by one
// text wherever an action meets it: damagedFileRefusal (core/data_file.h).
