#pragma once
// The database browser's check boxes: which species or reactions take part in
// calculations ("isActive" of their entries). A browser lists the states the file held
// when the list was built; "Load selected" writes only the entries whose box this
// window changed, each over the file as it is now, so that another window's choices of
// other entries stay as that window saved them. A box has two states, so a box changed
// here can only agree with another window's change of the same entry: two windows never
// undo each other's choice, and there is no conflict to tell.
#include <string>
#include <vector>

#include "databases/database_files.h"

// One listed entry: the state the list was built with (or last saved) and the state of
// its box.
struct ActiveChoice {
    std::string name;
    bool listed = false;
    bool chosen = false;
};

enum class ActiveChoicesSaveStatus {
    Saved, // written, or nothing to write
    CannotOpen, // the file exists but cannot be opened: nothing written
    Unparsable, // the file cannot be read as a database: left alone
    WriteFailed, // nothing written (the lock, the disk, or an entry changed meanwhile)
};

struct ActiveChoicesSave {
    ActiveChoicesSaveStatus status = ActiveChoicesSaveStatus::Saved;
    std::string error; // the reason of a WriteFailed
};

// Whether the entry `name` of a database document is active (a missing entry, or one
// without a boolean "isActive", is not).
bool entryIsActive(const nlohmann::json& document, const std::string& name);

// Writes "isActive" of the entries whose box changed (chosen differs from listed) into
// the file of `db` as it is now; the other entries keep what the file holds, whichever
// window wrote it. An entry no longer in the file stays out of it. After a save every
// listed state is its box's.
ActiveChoicesSave saveActiveChoices(ChemicalDatabase db, std::vector<ActiveChoice>& choices);
