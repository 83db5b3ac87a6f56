#include "core/data_file.h"

#include <map>
#include <mutex>
#include <utility>

#include "core/held_file.h"

std::vector<std::string> DataFileDocument::names() const
{
    std::vector<std::string> keys;
    for (auto it = document.begin(); it != document.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

DataFileDocument readDataFile(const std::string& path, code::DataFile file)
{
    return copyOf(holdDataFile(path, file));
}

namespace {

bool refuseUnreadable(const DataFileDocument& doc, std::string* error)
{
    if (doc.writable())
        return false;
    if (error)
        *error = "the file holds data that could not be read";
    return true;
}

} // namespace

bool writeDataFile(const DataFileDocument& doc, std::string* error)
{
    if (refuseUnreadable(doc, error))
        return false;
    return writeJsonFileOver(doc.path, doc.base, doc.document, error);
}

bool writeDataFileAsRead(DataFileDocument&& doc, std::string* error)
{
    if (refuseUnreadable(doc, error))
        return false;
    return writeJsonFileOverAsRead(doc.path, doc.base, std::move(doc.document), error);
}

HeldDataFile holdDataFile(const std::string& path, code::DataFile file)
{
    {
        // One copy per data file: the one of the path now in use.
        static std::mutex mutex;
        static std::map<int, std::string> pathInUse;
        std::lock_guard<std::mutex> lock(mutex);
        std::string& previous = pathInUse[static_cast<int>(file)];
        if (previous != path) {
            if (!previous.empty())
                releaseHeldFile(previous);
            previous = path;
        }
    }
    HeldJsonFile held = holdJsonFile(path);
    HeldDataFile doc;
    doc.path = path;
    doc.status = held.status;
    doc.content = std::move(held.document);
    doc.duplicates = std::move(held.duplicates);
    doc.version = held.version;
    doc.bytes = std::move(held.bytes);
    switch (doc.status) {
    case JsonReadStatus::Missing: raiseFlag(flagsF, code::fileMissing(file)); break;
    case JsonReadStatus::Unparsable: raiseFlag(flagsF, code::fileCorrupt(file)); break;
    case JsonReadStatus::CannotOpen: break;
    case JsonReadStatus::Ok:
        if (!doc.content->is_object()) {
            // Valid JSON, but not an object of named items: as unusable as text that
            // does not parse.
            doc.status = JsonReadStatus::Unparsable;
            doc.content = std::make_shared<const nlohmann::json>(nlohmann::json::object());
            raiseFlag(flagsF, code::fileCorrupt(file));
        }
        break;
    }
    return doc;
}

DataFileDocument copyOf(const HeldDataFile& held)
{
    DataFileDocument doc;
    doc.status = held.status;
    doc.path = held.path;
    doc.document = held.document();
    doc.duplicates = held.duplicates;
    doc.base = JsonBase{held.bytes, held.content};
    return doc;
}
