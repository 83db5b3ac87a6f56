#include "databases/active_choices.h"

#include <algorithm>

bool entryIsActive(const nlohmann::json& document, const std::string& name)
{
    const auto it = document.find(name);
    if (it == document.end() || !it->is_object())
        return false;
    const auto active = it->find("isActive");
    return active != it->end() && active->is_boolean() && active->get<bool>();
}

ActiveChoicesSave saveActiveChoices(ChemicalDatabase db, std::vector<ActiveChoice>& choices)
{
    ActiveChoicesSave result;
    DatabaseDocument doc = readDatabase(db);
    if (doc.status == JsonReadStatus::CannotOpen) {
        result.status = ActiveChoicesSaveStatus::CannotOpen;
        return result;
    }
    if (doc.status == JsonReadStatus::Unparsable) {
        result.status = ActiveChoicesSaveStatus::Unparsable;
        return result;
    }
    const bool anyChanged
            = std::any_of(choices.begin(), choices.end(), [](const ActiveChoice& c) { return c.chosen != c.listed; });
    if (!anyChanged)
        return result; // nothing of another window's to undo

    // Only entries that exist take the new state: a name that vanished from the file
    // must not come back as an entry holding nothing but "isActive".
    bool changed = false;
    for (const ActiveChoice& c : choices) {
        if (c.chosen == c.listed)
            continue;
        auto entry = doc.document.find(c.name);
        if (entry == doc.document.end() || !entry->is_object() || entry->empty())
            continue;
        const auto active = entry->find("isActive");
        if (active != entry->end() && active->is_boolean() && active->get<bool>() == c.chosen)
            continue; // the file holds it already
        (*entry)["isActive"] = c.chosen;
        changed = true;
    }
    if (changed && !writeDatabase(doc, &result.error)) {
        result.status = ActiveChoicesSaveStatus::WriteFailed;
        return result;
    }
    for (ActiveChoice& c : choices)
        c.listed = c.chosen;
    return result;
}
