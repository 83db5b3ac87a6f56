#pragma once
// A data file of the program read for one operation: one JSON object keyed by item name
// (species, reactants, reactions, propellants, grains, nozzles, configurations). Every
// store reads and writes its file through these two functions, so the file codes and
// the rule that a file whose content could not be read is never replaced hold alike.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/flags.h"
#include "core/json_file.h"
#include "core/refusal.h"
#include "core/view_message.h"

struct DataFileDocument {
    JsonReadStatus status = JsonReadStatus::Missing;
    std::string path;
    nlohmann::json document = nlohmann::json::object(); // always an object
    std::vector<DuplicateName> duplicates; // names given twice: why the file is Unparsable
    // What was read: writing puts the changes made to `document` since then into the file
    // as it is at the write (another window may have saved into it meanwhile).
    JsonBase base;

    // The file could be opened (it may still have been missing or unparsable).
    bool opened() const { return status != JsonReadStatus::CannotOpen; }
    // Writing the document back would not destroy data the user has: the file was
    // read normally or did not exist.
    bool writable() const { return status == JsonReadStatus::Ok || status == JsonReadStatus::Missing; }
    // The item names, in the document's (byte) order.
    std::vector<std::string> names() const;
};

// A data file as held for the whole process (core/held_file.h): shared by every reader
// and never changed in place; an operation that changes it takes a copy (copyOf).
struct HeldDataFile {
    JsonReadStatus status = JsonReadStatus::Missing;
    std::string path;
    std::shared_ptr<const nlohmann::json> content; // never null; always an object
    std::vector<DuplicateName> duplicates;
    std::uint64_t version = 0; // tells contents apart (core/held_file.h)
    std::shared_ptr<const std::string> bytes; // the text read; null when none was

    const nlohmann::json& document() const { return *content; }
    bool opened() const { return status != JsonReadStatus::CannotOpen; }
    bool writable() const { return status == JsonReadStatus::Ok || status == JsonReadStatus::Missing; }
};

// The held copy of the file at `path`, checked against the disk first, with the codes
// and statuses of readDataFile. Only the copy of the path last taken for `file` is kept:
// a data file switched away from is let go.
HeldDataFile holdDataFile(const std::string& path, code::DataFile file);

// A copy of a held file that an operation may change and write back.
DataFileDocument copyOf(const HeldDataFile& held);

// Reads the file at `path` (through its held copy), raising the not-found code of `file`
// when it is missing and its corrupted code when it cannot be parsed; a top level other
// than an object (null aside, which reads as empty) counts as unparsable. A file that
// exists but cannot be opened raises nothing: the caller says so in its own words.
DataFileDocument readDataFile(const std::string& path, code::DataFile file);

// Writes the document over the file under its lock (writeJsonFileOver): the items added,
// changed or removed since it was read go into the file as another window may have left
// it meanwhile, and an item changed there too refuses the write. False (the file
// untouched, `error` saying why) when nothing was written: the document was read from a
// file whose content could not be parsed or opened, the lock could not be taken, the file
// cannot be read now, an item conflicts, or the write failed.
bool writeDataFile(const DataFileDocument& doc, std::string* error = nullptr);
// writeDataFile for a copy of a held file changed only by setting booleans, which then
// becomes the held copy as it is (writeJsonFileOverAsRead); the document is taken.
bool writeDataFileAsRead(DataFileDocument&& doc, std::string* error = nullptr);

// Where a selection list took its names from: the file and the version it held then
// (core/held_file.h). A list whose file holds another version now (a save, or an edit
// or a deletion outside the program) is outdated and is to be read again.
struct ListSource {
    std::string path;
    std::uint64_t version = 0;
    bool outdated() const;
};
// Some list of `sources` is outdated.
bool anyOutdated(const std::vector<ListSource>& sources);

// The item names a selection list shows, read directly from the data file (the items
// themselves are loaded through their owners' loaders), in the document's (byte) order.
struct ItemNames {
    std::vector<std::string> names;
    ListSource source;
};
// The one reader of the lists' files: a missing file lists no name and raises its
// not-found code, one that is not a document of items lists none and raises its
// corrupted code (as readDataFile); nothing when the file exists but cannot be opened
// (the caller says so and keeps its list).
std::optional<ItemNames> readItemNames(const std::string& path, code::DataFile file);

// The words a box uses for a data file of stored items.
struct DataFileWords {
    const char* item; // "Nozzle": "Nozzle load failed for ..."
    const char* file; // "nozzle": "the nozzle file ..."
    const char* menuEntry; // its entry under File, Change data files: "Nozzle file"
};
// Those of `file` (the preferences file has none: it holds no items).
DataFileWords dataFileWords(code::DataFile file);

// The one text of a data file met damaged or gone, wherever it is met (a run, a choice, a
// save, an import, a database window): `action` says what stopped in the user's words
// ("Nozzle load failed for 'Conical 25'", "Save aborted"), then the file with its path and
// what is wrong with it ("...: the nozzle file /d/Nozzles.json could not be read (it is
// not a valid nozzle file)", "... was not found"); the rule says what to do. Nothing for a
// file that was read or that cannot be opened (the caller says so in its own words).
std::optional<Refusal> damagedFileRefusal(const QString& action, code::DataFile file, const std::string& path,
                                          JsonReadStatus status, const std::vector<DuplicateName>& duplicates = {});
// The same for the held copy `held` of the file, or for a copy an operation read.
std::optional<Refusal> damagedFileRefusal(const QString& action, code::DataFile file, const HeldDataFile& held);
std::optional<Refusal> damagedFileRefusal(const QString& action, code::DataFile file, const DataFileDocument& doc);
// The action of a save that found its file damaged: "Save aborted".
QString saveAborted();

// "<Item> load failed for '<name>'": the action of a run or a choice that loads stored
// item `name` of `file` (a propellant, nozzle or grain).
QString loadFailedFor(code::DataFile file, const std::string& name);

// Stored item `name` of `file` (a propellant, nozzle or grain the user chose) is no
// longer in its file at `path`, removed or renamed by another window or by hand:
// "<Item> load failed for '<name>': it is not in the <file> file <path>", with what to do.
Refusal missingItemRefusal(code::DataFile file, const std::string& name, const std::string& path);
// An entry of a chemical database (`file`: species, reactants or kinetics) that the item
// being loaded names is no longer in its file: "<action>: the species 'OH' it lists is not
// in the species file <path>", with what to do.
Refusal missingListedEntryRefusal(const QString& action, code::DataFile file, const std::string& name,
                                  const std::string& path);

// Why stored item `name` could not be loaded when its data file at `path` is missing or
// cannot be read as a document of items: damagedFileRefusal with the action
// loadFailedFor(file, name) ("Nozzle load failed for 'Conical 25': the nozzle file
// /d/Nozzles.json could not be read (it is not a valid nozzle file)").
std::optional<Refusal> unusableFileRefusal(code::DataFile file, const std::string& name, const std::string& path,
                                           JsonReadStatus status, const std::vector<DuplicateName>& duplicates);
// The box of unusableFileRefusal for `file` at `path` as it is now (a critical box
// without title or parent, as the loaders' own), appended to `boxes`: what a caller adds
// when a loader failed on a stored item without a box of its own. False, appending
// nothing, when the file reads or cannot be opened.
bool appendUnusableFileBox(const std::string& name, const std::string& path, code::DataFile file, ViewMessages* boxes);
