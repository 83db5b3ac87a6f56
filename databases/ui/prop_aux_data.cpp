/*
 * A dialog that lists the entries of one chemical database, chosen by the mode, and lets the user
 * filter, choose, add, edit, delete and import them. show_all() rebuilds the list from the file:
 * radio buttons in reactant mode, check boxes otherwise, and parallel vectors in which names[i]
 * belongs to button i. It then calls search(), which hides the rows that fail the text or filter,
 * and search() calls onCheck() to enable Edit. save(), del(), the editors and the imports change
 * the file, and each success ends with show_all() so the widgets follow the file again.
 */
#include "databases/ui/prop_aux_data.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTimer>

#include "core/message_box.h"
#include "core/preferences.h"
#include "core/ui/wait_cursor.h"
#include "databases/active_choices.h"
#include "databases/compatible_lists.h"
#include "databases/database_files.h"
#include "databases/import_common.h"
#include "databases/import_mechanism.h"
#include "databases/import_thermo.h"
#include "databases/import_transport.h"
#include "databases/ui/prop_aux_add_k.h"
#include "databases/ui/prop_aux_add_sp.h"
#include "ui_propauxdata.h"

namespace {

// Maps the constructor's integer to a mode: 0 gives reactions, 2 gives reactants, and every other
// value, such as 1 or 7, gives species.
BrowserMode browserModeOf(int mode)
{
    switch (mode) {
    case 0: return BrowserMode::Reactions;
    case 2: return BrowserMode::Reactants;
    default: return BrowserMode::Species;
    }
}

// Each mode reads one database. Species falls out of the switch to the final return, which also
// covers values outside the enum.
ChemicalDatabase databaseOf(BrowserMode mode)
{
    switch (mode) {
    case BrowserMode::Reactions: return ChemicalDatabase::Kinetics;
    case BrowserMode::Reactants: return ChemicalDatabase::Reactants;
    case BrowserMode::Species: break;
    }
    return ChemicalDatabase::Species;
}

// The status show_all() returns when the file of the mode cannot be opened.
uint8_t cannotOpenStatus(BrowserMode mode)
{
    switch (mode) {
    case BrowserMode::Reactions: return 1;
    case BrowserMode::Species: return 2;
    case BrowserMode::Reactants: return 3;
    }
    // Reached only for a value outside the enum; it returns the species code.
    return 2;
}

// The action of a window opened on a file it could not list: "The species could not be
// listed".
QString listingAborted(ChemicalDatabase db)
{
    switch (db) {
    case ChemicalDatabase::Kinetics: return QStringLiteral("The reactions could not be listed");
    case ChemicalDatabase::Reactants: return QStringLiteral("The reactants could not be listed");
    case ChemicalDatabase::Species: break;
    }
    return QStringLiteral("The species could not be listed");
}

// The database's own word as a QString, put into the "file could not be opened" messages.
QString word(ChemicalDatabase db)
{
    return QString::fromStdString(databaseWord(db));
}

// A list caption shows the name as it is: '&' would otherwise mark a shortcut.
QString captionOf(const std::string& name)
{
    return QString::fromStdString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// Order matters: the form is built first, then the spacer is added, then the filter items are
// fixed per mode, and only then is the first listing made.
PropAuxData::PropAuxData(int mode, QWidget* parent, CompatibleListsUpdater* lists)
    // Everything search() reads is set here: the form calls it while it is being built.
    : QDialog(parent), ui(new Ui::PropAuxData), lists(lists), mode(browserModeOf(mode)), allSelected(true),
      notShowAgain(false), reactionEditor(nullptr), speciesEditor(nullptr),
      spacer(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Expanding))
{
    ui->setupUi(this);
    // The spacer stays the last item of the layout: show_all() inserts each button at count() - 1,
    // so the buttons pack above it.
    ui->scroll_lay->addItem(spacer);

    {
        // The filter items change while none is chosen; nothing to search for yet.
        const QSignalBlocker blocker(ui->combo_search);
        switch (this->mode) {
        case BrowserMode::Reactants:
            ui->But_sel->hide();
            ui->check_all->hide();
            ui->But_save->setText(QStringLiteral("Exit"));
            // Removing item 2 shifts every later item up one. In reaction mode the old items 3 and
            // 4 become 2 and 3 before they are renamed. browserFilterAt() reads the combo index
            // per mode, so these layouts must match it.
            ui->combo_search->removeItem(2);
            break;
        case BrowserMode::Reactions:
            ui->check_all->setText(QStringLiteral("show only reactions compatible with reactants"));
            ui->check_all->setChecked(ONLY_COMPATIBLE);
            ui->combo_search->removeItem(2);
            ui->combo_search->setItemText(2, QStringLiteral("Liquids present"));
            ui->combo_search->setItemText(3, QStringLiteral("Solids present"));
            break;
        case BrowserMode::Species:
            ui->combo_search->addItem(QStringLiteral("With transport properties"));
            ui->check_all->setChecked(ONLY_COMPATIBLE);
            break;
        }
    }

    // A non-zero status is 1, 2 or 3 and indexes files directly. Index 0 is never used, because 0
    // means the listing succeeded.
    const uint8_t status = show_all();
    if (status != 0) {
        static const char* const files[] = {"", "Kinetics", "Species", "Reactants"};
        showCritical(this,
                     QString::fromLatin1(files[status])
                             + QStringLiteral(" File could not be opened, it could be because it is opened by a "
                                              "different software or it has restricted acccess"));
        // The close is queued on a 500 ms timer instead of being made here in the constructor.
        // Because the timer has this as its context, it is dropped if the dialog is destroyed
        // first.
        QTimer::singleShot(500, this, &QDialog::close);
        return;
    }
    // search() returns before calling onCheck() when the database, or in reaction mode the species
    // file, is empty. Calling it here sets the Edit button in that case too.
    if (this->mode != BrowserMode::Reactants)
        onCheck();
    // A file that could not be read lists nothing: said at once, rather than an empty
    // list that looks like an empty database. The window stays open (an import or an
    // edit refuses the file with the same words).
    const ChemicalDatabase db = databaseOf(this->mode);
    const HeldDatabase held = holdDatabase(db);
    // Only an unparsable file gets a message. damagedFileRefusal() may still return nothing, and
    // then none is shown.
    if (held.status != JsonReadStatus::Unparsable)
        return;
    // Once the window is up, so that the box stands over it.
    if (const std::optional<Refusal> damaged = damagedFileRefusal(listingAborted(db), dataFileOf(db), held))
        QTimer::singleShot(0, this, [this, refusal = *damaged] { showCritical(this, refusal.message, refusal.rule); });
}

PropAuxData::~PropAuxData()
{
    delete ui;
}

// Returns 0 after search() has run, or the cannotOpenStatus() code with every vector empty. Old
// widgets are removed with deleteLater(), so none is destroyed while a call it started may still
// be running.
uint8_t PropAuxData::show_all()
{
    const WaitCursor wait;
    {
        const QSignalBlocker blocker(this);
        for (QCheckBox* box : checkBoxes) {
            ui->scroll_lay->removeWidget(box);
            box->hide();
            box->deleteLater();
        }
        for (QRadioButton* button : radioButtons) {
            ui->scroll_lay->removeWidget(button);
            button->hide();
            button->deleteLater();
        }
        // The four vectors are cleared together. names is indexed in step with checkBoxes and
        // listedStates, or with radioButtons in reactant mode.
        checkBoxes.clear();
        listedStates.clear();
        radioButtons.clear();
        names.clear();

        const HeldDatabase doc = holdDatabase(databaseOf(mode));
        if (doc.status == JsonReadStatus::CannotOpen)
            return cannotOpenStatus(mode);

        const std::vector<std::string>& compatibleList
                = mode == BrowserMode::Reactions ? compatibleReactions : compatibleSpecies;
        // A hash set makes each entry's compatibility check one lookup instead of a scan of the
        // list.
        const std::unordered_set<std::string> compatible(compatibleList.begin(), compatibleList.end());
        const bool onlyCompatible = ui->check_all->isChecked();

        for (auto it = doc.document().begin(); it != doc.document().end(); ++it) {
            const std::string& name = it.key();
            QWidget* button = nullptr;
            if (mode == BrowserMode::Reactants) {
                auto* radio = new QRadioButton(captionOf(name), ui->DataContents);
                radioButtons.push_back(radio);
                button = radio;
            } else {
                const bool isCompatible = compatible.count(name) != 0;
                // The skip comes before any push_back, so a hidden-by-compatibility entry gets no
                // widget and no name, and the indices stay aligned.
                if (!isCompatible && onlyCompatible)
                    continue;
                auto* box = new QCheckBox(captionOf(name), ui->DataContents);
                const bool active = entryIsActive(doc.document(), name);
                box->setChecked(active);
                // The state on the file at listing time, later sent by save() beside the box's
                // current state.
                listedStates.push_back(active);
                // Only compatible boxes update the Edit button. Incompatible ones are shown, but
                // are disabled when DISABLE_INCOMPATIBLE is set.
                if (isCompatible)
                    connect(box, &QCheckBox::stateChanged, this, &PropAuxData::onCheck);
                else
                    box->setEnabled(!DISABLE_INCOMPATIBLE);
                checkBoxes.push_back(box);
                button = box;
            }
            names.push_back(name);
            ui->scroll_lay->insertWidget(ui->scroll_lay->count() - 1, button);
        }
    }
    // Run after the rebuild so that the current search text and filter apply to the new widgets.
    search();
    return 0;
}

// Hides each listed row whose name does not match the search text or whose entry fails the chosen
// filter. In reaction mode it also reads the species file, which is passed to browserEntryPasses()
// with every reaction.
void PropAuxData::search()
{
    HeldDatabase speciesDoc;
    if (mode == BrowserMode::Reactions) {
        speciesDoc = holdDatabase(ChemicalDatabase::Species);
        if (speciesDoc.status == JsonReadStatus::CannotOpen) {
            showCritical(this,
                         QStringLiteral("Search aborted because species file could not be opened, close it "
                                        "or change its accesibility restrictions"));
            return;
        }
    }
    // A static empty object keeps the species reference valid when no species document was held,
    // as happens in the other modes.
    static const nlohmann::json noSpecies = nlohmann::json::object();
    const nlohmann::json& species = speciesDoc.content ? speciesDoc.document() : noSpecies;
    const ChemicalDatabase db = databaseOf(mode);
    const HeldDatabase doc = holdDatabase(db);
    if (doc.status == JsonReadStatus::CannotOpen) {
        showCritical(this,
                     QStringLiteral("Search aborted because ") + word(db)
                             + QStringLiteral(" file could not be opened, close it or change its accesibility "
                                              "restrictions"));
        return;
    }
    // Returning here leaves every row's hidden state as it was and skips onCheck().
    if (doc.document().empty() || (mode == BrowserMode::Reactions && species.empty()))
        return;

    const std::string text = ui->line_search->text().toStdString();
    const BrowserFilter filter = browserFilterAt(mode, ui->combo_search->currentIndex());
    // A null value stands for a name listed earlier that the freshly read file no longer holds.
    static const nlohmann::json none;
    for (std::size_t i = 0; i < names.size(); ++i) {
        QWidget* button = mode == BrowserMode::Reactants ? static_cast<QWidget*>(radioButtons[i])
                                                         : static_cast<QWidget*>(checkBoxes[i]);
        auto entry = doc.document().find(names[i]);
        const bool shown = browserNameMatches(names[i], text)
                && browserEntryPasses(mode, filter, entry == doc.document().end() ? none : *entry, species);
        button->setHidden(!shown);
    }
    if (mode != BrowserMode::Reactants)
        onCheck();
}

// Counts boxes that are both checked and visible. For example, two checked boxes with one hidden
// by the search give a count of 1, so Edit is enabled, and entryToEdit() then skips the hidden
// one.
void PropAuxData::onCheck()
{
    if (mode == BrowserMode::Reactants)
        return;
    // Shown on screen: before the dialog is first shown no box counts, so "Edit" starts
    // disabled until the user changes a box, the search or the filter.
    const auto count = std::count_if(checkBoxes.begin(), checkBoxes.end(),
                                     [](const QCheckBox* box) { return box->isChecked() && box->isVisible(); });
    ui->but_edit->setEnabled(count == 1);
}

void PropAuxData::select()
{
    if (checkBoxes.empty())
        return;
    // allSelected starts true, so the first click unchecks every shown box and the label becomes
    // "Select all". Hidden boxes keep their state.
    const bool check = !allSelected;
    for (QCheckBox* box : checkBoxes)
        if (!box->isHidden())
            box->setChecked(check);
    allSelected = check;
    ui->But_sel->setText(check ? QStringLiteral("Deselect all") : QStringLiteral("Select all"));
}

// In reactant mode this only closes the dialog with result 1. Otherwise it sends each box's name,
// listed state and current state to saveActiveChoices().
void PropAuxData::save()
{
    if (mode == BrowserMode::Reactants) {
        done(1);
        return;
    }
    const ChemicalDatabase db = databaseOf(mode);
    std::vector<ActiveChoice> choices;
    choices.reserve(checkBoxes.size());
    for (std::size_t i = 0; i < checkBoxes.size(); ++i)
        choices.push_back({names[i], listedStates[i], checkBoxes[i]->isChecked()});
    const ActiveChoicesSave saved = saveActiveChoices(db, choices);
    // Copies back what saveActiveChoices() left in each choice's listed state, even after a
    // failure, so the next save compares against it.
    for (std::size_t i = 0; i < choices.size(); ++i)
        listedStates[i] = choices[i].listed;
    const std::string path = databasePath(db);
    // Only Saved closes the dialog. Every failure shows its message and keeps the dialog open with
    // the boxes unchanged.
    switch (saved.status) {
    case ActiveChoicesSaveStatus::Saved: done(1); return;
    case ActiveChoicesSaveStatus::CannotOpen:
        showCritical(this,
                     QStringLiteral("Save aborted because ") + word(db)
                             + QStringLiteral(" file could not be opened, close it or change its accesibility "
                                              "restrictions"));
        return;
    case ActiveChoicesSaveStatus::Unparsable: {
        // The file is read again here so that the refusal can describe it.
        const Refusal refusal = corruptDatabaseRefusal(db, "Save", readDatabase(db));
        showCritical(this, refusal.message, refusal.rule);
        return;
    }
    case ActiveChoicesSaveStatus::WriteFailed:
        showCritical(this, QString::fromStdString(writeFailedMessage(db, path, saved.error)));
        return;
    }
}

// Reads the whole document, because entries are erased from it and it is then written back. Both
// read failures stop before any question is asked.
void PropAuxData::del()
{
    const ChemicalDatabase db = databaseOf(mode);
    DatabaseDocument doc = readDatabase(db);
    if (doc.status == JsonReadStatus::CannotOpen) {
        const QString text = mode == BrowserMode::Reactants
                ? QStringLiteral("Cannot delete items because reactants file could not be opened, close it or change "
                                 "its accesibility restrictions")
                : QStringLiteral("Cannot delete items aborted because ") + word(db)
                        + QStringLiteral(" file could not be opened, close it or change its accesibility restrictions");
        showCritical(this, text);
        return;
    }
    if (doc.status == JsonReadStatus::Unparsable) {
        const Refusal refusal = corruptDatabaseRefusal(db, "Delete", doc);
        showCritical(this, refusal.message, refusal.rule);
        return;
    }

    std::vector<std::string> marked;
    if (mode == BrowserMode::Reactants) {
        const auto checked = std::find_if(radioButtons.begin(), radioButtons.end(),
                                          [](const QRadioButton* b) { return b->isChecked(); });
        // With no radio button checked, nothing is marked, nothing is written and the list is
        // still rebuilt.
        if (checked != radioButtons.end()) {
            const std::string& name = names[static_cast<std::size_t>(checked - radioButtons.begin())];
            MessageRequest question;
            question.icon = Msg::Question;
            question.text = QStringLiteral("Are you sure you want to delete this item?");
            question.informativeText = QString::fromStdString(name);
            question.buttons = Msg::Yes | Msg::Cancel;
            question.defaultButton = Msg::Yes;
            if (showMessage(this, question).button != Msg::Yes)
                return;
            marked.push_back(name);
        }
    } else {
        // Every checked box is marked, including boxes the search has hidden, and the question is
        // asked even when none is checked.
        for (std::size_t i = 0; i < checkBoxes.size(); ++i)
            if (checkBoxes[i]->isChecked())
                marked.push_back(names[i]);
        if (!askQuestion(this, QStringLiteral("Are you sure you want to delete all selected items?"), Msg::Question,
                         Msg::Yes | Msg::Cancel, Msg::Yes))
            return;
    }

    bool changed = false;
    for (const std::string& name : marked)
        changed = doc.document.erase(name) != 0 || changed;
    // The file is written only when at least one entry was erased.
    if (changed) {
        std::string error;
        if (!writeDatabase(doc, &error))
            showCritical(this, QString::fromStdString(writeFailedMessage(db, doc.path, error)));
    }
    // The list is rebuilt even after a failed write, so it shows the file as it now is.
    show_all();
}

void PropAuxData::add()
{
    QDialog* editor = nullptr;
    if (mode == BrowserMode::Reactions) {
        // Each call makes a new editor parented to this dialog, and the member pointer then refers
        // to the newest one.
        reactionEditor = new PropAuxAddK(this);
        editor = reactionEditor;
    } else {
        speciesEditor = new PropAuxAddSP(
                mode == BrowserMode::Species ? SpeciesEditorMode::Species : SpeciesEditorMode::Reactant, this);
        editor = speciesEditor;
    }
    if (editor->exec() != QDialog::Accepted)
        return;
    // The lists are rebuilt before show_all(), so the new listing is checked against them.
    rebuildCompatibleLists();
    show_all();
}

// Returns the first checked radio button, or the first checked box not hidden by the search.
// Because onCheck() enables Edit only at a count of one, this is the single chosen entry.
int PropAuxData::entryToEdit() const
{
    if (mode == BrowserMode::Reactants) {
        for (std::size_t i = 0; i < radioButtons.size(); ++i)
            if (radioButtons[i]->isChecked())
                return static_cast<int>(i);
        return -1;
    }
    for (std::size_t i = 0; i < checkBoxes.size(); ++i)
        if (checkBoxes[i]->isChecked() && !checkBoxes[i]->isHidden())
            return static_cast<int>(i);
    return -1;
}

void PropAuxData::edit()
{
    const int index = entryToEdit();
    if (index < 0)
        return;
    // Copied, because show_all() clears names.
    const std::string name = names[static_cast<std::size_t>(index)];
    QDialog* editor = nullptr;
    if (mode == BrowserMode::Reactions) {
        reactionEditor = new PropAuxAddK(this);
        reactionEditor->load(name);
        editor = reactionEditor;
    } else {
        speciesEditor = new PropAuxAddSP(
                mode == BrowserMode::Species ? SpeciesEditorMode::Species : SpeciesEditorMode::Reactant, this);
        speciesEditor->load(name);
        editor = speciesEditor;
    }
    if (editor->exec() != QDialog::Accepted)
        return;
    // A reactant's content does not change which species and reactions are compatible
    // until the propellant tab next rebuilds from its reactant rows.
    if (mode != BrowserMode::Reactants)
        rebuildCompatibleLists();
    show_all();
}

void PropAuxData::from_file()
{
    // The flag is cleared before each import, so only answers given during this import can set it.
    notShowAgain = false;
    if (mode == BrowserMode::Reactions)
        importMechanism();
    else
        importSubstanceData();
}

namespace {

// The file the user picks, starting in the program's folder; empty when the dialog was
// cancelled, or when the name does not exist (after saying so).
QString chooseExistingFile(QWidget* parent, const QString& caption, const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(parent, caption, QString::fromStdString(appDirectory), filter);
    if (path.isEmpty())
        return {};
    if (!QFileInfo::exists(path)) {
        showCritical(parent, QString::fromUtf8(kFileDoesNotExist));
        return {};
    }
    return path;
}

// These are shared by the first transport choice and by the transport file offered after a
// thermodynamic import.
const QString kTransportCaption = QStringLiteral("KAVRO - Open transport properties file");
const QString kTransportFilter = QStringLiteral("transport files (*.inp)");

} // namespace

// An empty detail leaves the informative text empty.
void PropAuxData::finishImport(bool ok, const std::string& detail)
{
    if (ok) {
        rebuildCompatibleLists();
        show_all();
        showInformation(this, QString::fromUtf8(kSuccessfullyRead));
    } else {
        showCritical(this, QString::fromUtf8(kErrorReadingFile), QString::fromStdString(detail));
    }
}

void PropAuxData::importMechanism()
{
    const QString path = chooseExistingFile(this, QStringLiteral("KAVRO - Open kinetics file"),
                                            QStringLiteral("ChemKin files (*.MECH *.mech) ;; Cantera files (*.cti)"));
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix();
    // Suffix checks are case-sensitive. "mech" and "MECH" are imported, "Mech" is refused with an
    // empty detail, and "cti" is refused with its own text.
    if (suffix == QLatin1String("cti")) {
        finishImport(false, kCanteraNotSupported);
        return;
    }
    if (suffix != QLatin1String("MECH") && suffix != QLatin1String("mech")) {
        finishImport(false, {});
        return;
    }
    // Held in an optional so the cursor is restored before finishImport() opens a box, not at the
    // end of the scope.
    std::optional<WaitCursor> wait(std::in_place);
    ImportCallbacks callbacks = messageBoxImportCallbacks(this);
    const ImportOutcome outcome = importMechanismFile(path.toStdString(), callbacks);
    wait.reset();
    finishImport(outcome.ok, outcome.detail);
}

void PropAuxData::importSubstanceData()
{
    const ChemicalDatabase db = databaseOf(mode);
    // The browser keeps the state of the overwrite questions' check box.
    ImportCallbacks callbacks = messageBoxImportCallbacks(this);
    // The wrapper keeps a copy of the original question and records the tick after each answer,
    // before returning the reply unchanged.
    callbacks.askOverwrite = [this, ask = callbacks.askOverwrite](const std::string& question) {
        const OverwriteReply reply = ask(question);
        not_show_check(reply.doNotShowAgain ? Qt::Checked : Qt::Unchecked);
        return reply;
    };

    // "Thermo" or "Transport"; closing the box chooses neither.
    enum { Thermo = 0, Transport = 1 };
    MessageRequest kind;
    kind.icon = Msg::Question;
    kind.text = QStringLiteral("Do you want to read thermo or transport data");
    kind.buttons = Msg::NoButton;
    kind.customButtons = {QStringLiteral("Thermo"), QStringLiteral("Transport")};
    kind.defaultCustomButton = Thermo;
    // Anything other than index 0 or 1, as when the box is closed, ends the import.
    const int choice = showMessage(this, kind).customButton;
    if (choice != Thermo && choice != Transport)
        return;
    const bool readThermo = choice == Thermo;

    const QString path = readThermo
            ? chooseExistingFile(this, QStringLiteral("KAVRO - Open thermodynamic properties file"),
                                 QStringLiteral("Thermo files (*.inp)"))
            : chooseExistingFile(this, kTransportCaption, kTransportFilter);
    if (path.isEmpty())
        return;
    // Only the exact suffix "inp" is read, so "INP" is refused.
    if (QFileInfo(path).suffix() != QLatin1String("inp")) {
        finishImport(false, {});
        return;
    }

    std::optional<WaitCursor> wait(std::in_place);
    if (!readThermo) {
        const ImportOutcome outcome = importTransportFile(path.toStdString(), db, callbacks);
        wait.reset();
        finishImport(outcome.ok, outcome.detail);
        return;
    }
    const ImportOutcome thermoOutcome = importThermoFile(path.toStdString(), db, callbacks);
    if (!thermoOutcome.ok) {
        wait.reset();
        finishImport(false, thermoOutcome.detail);
        return;
    }
    // The new entries are listed before the follow-up question. The compatibility lists are
    // rebuilt later, on both paths below.
    show_all();
    wait.reset();

    MessageRequest more;
    more.icon = Msg::Question;
    more.text = QStringLiteral("Successful read. Do you want to add transport properties data?");
    more.informativeText = QStringLiteral("Note that the species names must be the same in both files");
    more.buttons = Msg::Yes | Msg::No;
    more.defaultButton = Msg::Yes;
    if (showMessage(this, more).button != Msg::Yes)
        return;
    const QString transportPath = chooseExistingFile(this, kTransportCaption, kTransportFilter);
    if (transportPath.isEmpty())
        return;
    notShowAgain = false;
    // The same optional gets a fresh wait cursor for the second read.
    wait.emplace();
    ImportOutcome transportOutcome;
    // Any other suffix skips the read and leaves transportOutcome as default-constructed.
    if (QFileInfo(transportPath).suffix() == QLatin1String("inp"))
        transportOutcome = importTransportFile(transportPath.toStdString(), db, callbacks);
    wait.reset();
    if (transportOutcome.ok) {
        // finishImport(true, {}) rebuilds the lists, relists and reports success for both files.
        finishImport(true, {});
        return;
    }
    // The thermodynamic data are stored whatever became of the transport data: the
    // lists must follow them, and the user must not be told that nothing was read.
    rebuildCompatibleLists();
    show_all();
    std::string detail = kThermoStoredTransportNotRead;
    if (!transportOutcome.detail.empty())
        detail += "\n" + transportOutcome.detail;
    showCritical(this, QString::fromUtf8(kErrorReadingFile), QString::fromStdString(detail));
}

void PropAuxData::exit()
{ }

void PropAuxData::not_show_check(int state)
{
    // Any non-zero state counts as ticked: both Qt::PartiallyChecked and Qt::Checked.
    notShowAgain = state != 0;
}

void PropAuxData::rebuildCompatibleLists()
{
    // Passes the owner pointer, which may be null, to the free function and shows whatever
    // messages it returns over this dialog.
    showViewMessages(this, ::rebuildCompatibleLists(lists));
}
