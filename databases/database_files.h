#pragma once
// Access to the three chemical databases (Species.json, Reactants.json, Kinetics.json).
// Every reader and writer of these files goes through here, so that they all treat a
// missing, unreadable or unparsable file alike:
//   - nothing at the path: the "missing" code of the file is raised, the document is empty;
//   - something at the path that cannot be opened: no code, the caller shows its message;
//   - content that is not JSON (or whose top level is not an object): the "corrupt" code
//     is raised and the document is empty, but the file must not be overwritten;
//   - a literal null reads as an empty object.
#include <string>

#include <nlohmann/json.hpp>

#include "core/data_file.h"
#include "core/flags.h"
#include "core/json_file.h"

// The databases of this subsystem, numbered as the file codes number them.
enum class ChemicalDatabase : int {
    Species = code::Species,
    Reactants = code::Reactants,
    Kinetics = code::Kinetics,
};

constexpr code::DataFile dataFileOf(ChemicalDatabase db)
{
    return static_cast<code::DataFile>(static_cast<int>(db));
}

// The path in use: the preference SPECIES, REACTANTS or KINETICS (or, while the
// preferences have not been loaded yet, the default below appDirectory).
std::string databasePath(ChemicalDatabase db);

// "species", "reactants" or "kinetics": the word the messages use for the file.
std::string databaseWord(ChemicalDatabase db);

// A database file as one operation changes it: a copy of the held one.
using DatabaseDocument = DataFileDocument;
// A database as held for the process (core/data_file.h): parsed once per change of the
// file and shared, read-only, by every reader.
using HeldDatabase = HeldDataFile;

// The database at its preference path, checked against the disk first, and raising
// F(2k) when missing and F(16+2k) when unparsable. A top level other than an object
// counts as unparsable.
HeldDatabase holdDatabase(ChemicalDatabase db);

// A copy of the held database, for an operation that changes it (same codes).
DatabaseDocument readDatabase(ChemicalDatabase db);
DatabaseDocument readDatabaseAt(ChemicalDatabase db, const std::string& path);

// Serialises and atomically replaces the file (the held copy becomes what was written).
// False (with the reason in *error)
// when nothing could be written; the previous file is then intact.
bool writeDatabase(const DatabaseDocument& doc, std::string* error = nullptr);

// The box of an operation that must modify the file and refuses because the file exists
// but cannot be read as a document (damagedFileRefusal, core/data_file.h): "Save aborted:
// the species file <path> could not be read (...)" with what to do. `operation` is the
// action's word: "Save", "Delete", "Import".
Refusal corruptDatabaseRefusal(ChemicalDatabase db, const std::string& operation, const DatabaseDocument& doc);
// The message shown when the final write failed.
std::string writeFailedMessage(ChemicalDatabase db, const std::string& path, const std::string& error);

// null, {} and [] are empty; numbers, strings and booleans never are.
bool isEmptyValue(const nlohmann::json& value);
// The document holds `name` with a value that is not empty.
bool holdsEntry(const nlohmann::json& document, const std::string& name);
