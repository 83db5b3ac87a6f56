#include "core/json_file.h"

#include <filesystem>
#include <utility>

#include <QFile>
#include <QSaveFile>
#include <QString>

#include "core/file_bytes.h"
#include "core/held_file.h"

namespace {

using nlohmann::json;

// The atomic replacement itself, without a word to the held copies.
bool replaceFile(const std::string& path, const std::string& content, FileContent kind, std::string* error);

// Builds the document as the library's own parser does, and notes every name an object
// gives more than once (the library's parser silently keeps the last). A member's place
// is taken when its name is read, so the check costs no more than building the object.
// An array or object nested deeper than maxJsonNesting ends the parse (the library's
// parser keeps its own nesting in a list, so only the document built could recurse).
class DocumentBuilder : public nlohmann::json_sax<json> {
public:
    explicit DocumentBuilder(json& root) : root_(root) { }

    const std::vector<DuplicateName>& duplicates() const { return duplicates_; }

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t& value) override { return put(json::binary(std::move(value))); }
    bool start_object(std::size_t) override
    {
        if (open_.size() >= static_cast<std::size_t>(maxJsonNesting))
            return false;
        open_.push_back({&place(json::object()), nullptr, 0});
        return true;
    }
    bool key(string_t& name) override
    {
        Open& top = open_.back();
        auto [it, inserted] = top.value->get_ref<json::object_t&>().emplace(name, nullptr);
        if (!inserted) {
            DuplicateName twice{path(), name};
            bool known = false; // a name given three times is one duplicate
            for (const DuplicateName& d : duplicates_)
                known = known || (d.name == twice.name && d.within == twice.within);
            if (!known)
                duplicates_.push_back(std::move(twice));
            // The later value takes the member's place, as with the library's parser.
        }
        top.member = &*it;
        return true;
    }
    bool end_object() override
    {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (open_.size() >= static_cast<std::size_t>(maxJsonNesting))
            return false;
        open_.push_back({&place(json::array()), nullptr, 0});
        return true;
    }
    bool end_array() override
    {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Open {
        json* value; // the object or array being filled
        std::pair<const std::string, json>* member; // an object's member whose value comes next
        std::size_t elements; // an array's elements so far
    };

    // Puts a value where the text has it: the document, the next element of the array
    // being filled or the member whose name was just read.
    template <typename T>
    json& place(T&& value)
    {
        if (open_.empty()) {
            root_ = json(std::forward<T>(value));
            return root_;
        }
        Open& top = open_.back();
        if (top.value->is_array()) {
            ++top.elements;
            return top.value->get_ref<json::array_t&>().emplace_back(std::forward<T>(value));
        }
        top.member->second = json(std::forward<T>(value));
        return top.member->second;
    }
    // A value that opens nothing: placing it cannot fail, so the parse goes on.
    template <typename T>
    bool put(T&& value)
    {
        place(std::forward<T>(value));
        return true;
    }

    // The names leading to the object being filled ("[i]" for an array element).
    std::vector<std::string> path() const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i + 1 < open_.size(); ++i) {
            const Open& o = open_[i];
            names.push_back(o.value->is_array() ? "[" + std::to_string(o.elements - 1) + "]" : o.member->first);
        }
        return names;
    }

    json& root_;
    std::vector<Open> open_;
    std::vector<DuplicateName> duplicates_;
};

} // namespace

JsonReadResult readJsonFile(const std::string& path, const JsonReadOptions& options)
{
    JsonReadResult result;
    switch (lookAtFile(path).kind) {
    case FileLook::Regular: break;
    case FileLook::Missing: result.status = JsonReadStatus::Missing; return result;
    // Only a regular file is read: a FIFO would block the program and a device might
    // never end. What cannot be looked at (access denied on a folder, a link loop) must
    // not be taken for missing and replaced.
    case FileLook::Other:
    case FileLook::CannotLook: result.status = JsonReadStatus::CannotOpen; return result;
    }
    std::string text;
    if (!readWholeFile(path, text)) {
        result.status = JsonReadStatus::CannotOpen;
        return result;
    }
    return parseJsonText(text, options);
}

JsonReadResult parseJsonText(const std::string& text, const JsonReadOptions& options)
{
    JsonReadResult result;
    nlohmann::json parsed;
    DocumentBuilder builder(parsed);
    if (!nlohmann::json::sax_parse(text, &builder)) {
        result.status = JsonReadStatus::Unparsable;
        return result;
    }
    if (!builder.duplicates().empty() && options.repeatedNames == RepeatedNames::Refused) {
        result.status = JsonReadStatus::Unparsable;
        result.duplicates = builder.duplicates();
        return result;
    }
    result.status = JsonReadStatus::Ok;
    result.document = parsed.is_null() ? nlohmann::json::object() : std::move(parsed);
    return result;
}

std::string describeDuplicateNames(const std::vector<DuplicateName>& duplicates)
{
    constexpr std::size_t shown = 5;
    std::string text;
    for (std::size_t i = 0; i < duplicates.size() && i < shown; ++i) {
        const DuplicateName& d = duplicates[i];
        if (!text.empty())
            text += ", ";
        text += "\"" + d.name + "\"";
        if (!d.within.empty())
            text += " in \"" + d.within.front() + "\"";
    }
    if (duplicates.size() > shown)
        text += ", ...";
    return text;
}

std::string serializeJson(const nlohmann::json& document)
{
    return document.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool writeJsonFile(const std::string& path, const nlohmann::json& document, std::string* error)
{
    return replaceFileAtomically(path, serializeJson(document), FileContent::Bytes, error);
}

bool replaceFileAtomically(const std::string& path, const std::string& content, FileContent kind, std::string* error)
{
    if (!replaceFile(path, content, kind, error))
        return false;
    noteFileReplaced(path, content, kind == FileContent::Bytes);
    return true;
}

bool writeJsonFileAsRead(const std::string& path, nlohmann::json&& document, std::string* error)
{
    const std::string text = serializeJson(document);
    if (!replaceFile(path, text, FileContent::Bytes, error))
        return false;
    noteFileReplaced(path, text, true, &document);
    return true;
}

namespace {

bool replaceFile(const std::string& path, const std::string& content, FileContent kind, std::string* error)
{
    // The atomic replacement renames a new file over the old one: it must only ever
    // replace a regular file, never a folder, a device or a FIFO that happens to
    // carry the name.
    std::error_code ec;
    const std::filesystem::file_status target = std::filesystem::status(path, ec);
    if (target.type() == std::filesystem::file_type::none) {
        if (error)
            *error = ec.message();
        return false;
    }
    if (target.type() != std::filesystem::file_type::not_found && !std::filesystem::is_regular_file(target)) {
        if (error)
            *error = std::filesystem::is_directory(target) ? "it is a folder, not a file"
                                                           : "it is not a regular file (a device or a FIFO)";
        return false;
    }
    QSaveFile file(QString::fromStdString(path));
    const QIODevice::OpenMode mode
            = kind == FileContent::Text ? QIODevice::WriteOnly | QIODevice::Text : QIODevice::WriteOnly;
    if (!file.open(mode)) {
        if (error)
            *error = file.errorString().toStdString();
        return false;
    }
    if (file.write(content.data(), static_cast<qint64>(content.size())) != static_cast<qint64>(content.size())) {
        if (error)
            *error = file.errorString().toStdString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace
