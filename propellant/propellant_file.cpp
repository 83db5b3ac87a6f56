/*
 * Gives the propellant file's path and hands reading, copying and writing to the shared data-file
 * helpers under code::Propellants.
 */
#include "propellant/propellant_file.h"

#include "core/flags.h"
#include "core/preferences.h"

std::string propellantFilePath()
{
    return pathOrDefault(DataPath::PROPELLANT);
}

HeldDataFile holdPropellantFile()
{
    return holdDataFile(propellantFilePath(), code::Propellants);
}

PropellantDocument readPropellantFile()
{
    return copyOf(holdPropellantFile());
}

bool writePropellantFile(const PropellantDocument& doc, std::string* error)
{
    return writeDataFile(doc, error);
}
