/*
 * Ties each chemical database to its path, its word for messages and its data-file code, and sends
 * reading and writing through the shared data-file layer. holdDatabase fetches the held copy at
 * the preference path. readDatabase and readDatabaseAt copy it for an operation that changes it,
 * and writeDatabase hands the changed copy back. The two helpers at the end decide whether a named
 * entry carries a value.
 */
#include "databases/database_files.h"

#include "core/preferences.h"

std::string databasePath(ChemicalDatabase db)
{
    switch (db) {
    case ChemicalDatabase::Species: return pathOrDefault(DataPath::SPECIES);
    case ChemicalDatabase::Reactants: return pathOrDefault(DataPath::REACTANTS);
    case ChemicalDatabase::Kinetics: return pathOrDefault(DataPath::KINETICS);
    }
    // A db value outside the three enumerators falls through the switch and gets an empty string.
    return {};
}

std::string databaseWord(ChemicalDatabase db)
{
    switch (db) {
    case ChemicalDatabase::Species: return "species";
    case ChemicalDatabase::Reactants: return "reactants";
    case ChemicalDatabase::Kinetics: return "kinetics";
    }
    return {};
}

HeldDatabase holdDatabase(ChemicalDatabase db)
{
    return holdDataFile(databasePath(db), dataFileOf(db));
}

DatabaseDocument readDatabase(ChemicalDatabase db)
{
    return copyOf(holdDatabase(db));
}

// Same as readDatabase except that the caller chooses the path, so an import can target a file
// other than the preference.
DatabaseDocument readDatabaseAt(ChemicalDatabase db, const std::string& path)
{
    return copyOf(holdDataFile(path, dataFileOf(db)));
}

bool writeDatabase(const DatabaseDocument& doc, std::string* error)
{
    return writeDataFile(doc, error);
}

// The status passed on is always Unparsable, whatever doc.status holds. When damagedFileRefusal
// yields no refusal, a default-constructed Refusal is returned instead.
Refusal corruptDatabaseRefusal(ChemicalDatabase db, const std::string& operation, const DatabaseDocument& doc)
{
    // Asked for a file whose text could not be read as a document (with the names it
    // gives twice, if that is why).
    return damagedFileRefusal(QString::fromStdString(operation) + QStringLiteral(" aborted"), dataFileOf(db), doc.path,
                              JsonReadStatus::Unparsable, doc.duplicates)
            .value_or(Refusal{});
}

std::string writeFailedMessage(ChemicalDatabase db, const std::string& path, const std::string& error)
{
    std::string text = "The " + databaseWord(db) + " file " + path + " could not be written";
    // Without a reason the text ends at "could not be written"; with error "disk full" it ends
    // "could not be written: disk full".
    if (!error.empty())
        text += ": " + error;
    return text;
}

bool isEmptyValue(const nlohmann::json& value)
{
    if (value.is_null())
        return true;
    if (value.is_object() || value.is_array())
        return value.empty();
    return false;
}

bool holdsEntry(const nlohmann::json& document, const std::string& name)
{
    if (!document.is_object())
        return false;
    auto it = document.find(name);
    // A key whose value is null, {} or [] counts as not held, so {"a": {}} does not hold "a" while
    // {"a": 0} does.
    return it != document.end() && !isEmptyValue(*it);
}
