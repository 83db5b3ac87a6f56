/*
 * Edits one reaction of the kinetics database in a dialog: load fills the fields from the entry
 * under a reaction key, and save checks them, parses the reaction against the species database and
 * writes the entry under the reaction text. Third-body rows are two parallel vectors of name and
 * efficiency fields, index k naming the same grid row in both, with one spacer kept below the last
 * row. save relies on parseReaction and checkThirdBody filling reactants, products and thirdBody
 * before it builds the entry.
 */
#include "databases/ui/prop_aux_add_k.h"

#include <QDoubleValidator>
#include <QLocale>
#include <QSpacerItem>

#include "core/message_box.h"
#include "core/message_texts.h"
#include "core/number_text.h"
#include "core/preferences.h"
#include "core/ui/number_fields.h"
#include "databases/composition.h"
#include "databases/database_files.h"
#include "ui_propauxaddk.h"

namespace {

// Goes through readNumber on the field's text; every caller treats an empty result as invalid
// input.
std::optional<double> numberOf(const QLineEdit* field)
{
    return readNumber(field->text().toStdString());
}

// [value, unit] of a stored entry, read without trusting its shape.
void fillValueWithUnit(const nlohmann::json& entry, const char* key, QLineEdit* field, QComboBox* units)
{
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_array())
        return;
    if (!it->empty() && (*it)[0].is_number())
        field->setText(formatNumber((*it)[0].get<double>()));
    // The unit is stored as the combo index; an index outside the combo, such as 4 with three
    // units, keeps the current selection.
    if (it->size() > 1 && (*it)[1].is_number_integer()) {
        const long long unit = (*it)[1].get<long long>();
        if (unit >= 0 && unit < units->count())
            units->setCurrentIndex(static_cast<int>(unit));
    }
}

} // namespace

// The spacer goes into the grid at row 1 before add runs, because add removes it and then places
// the first row's fields at row 1 and the spacer at row 2.
PropAuxAddK::PropAuxAddK(QWidget* parent) : QDialog(parent), ui(new Ui::PropAuxAddK)
{
    ui->setupUi(this);
    spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->Box_tb_grid->addItem(spacer, 1, 0);
    add();
    ui->line_Ea->setValidator(numberFieldValidator(this));
    ui->line_A->setValidator(numberFieldValidator(this));
    ui->line_b->setValidator(numberFieldValidator(this));
}

PropAuxAddK::~PropAuxAddK()
{
    delete ui;
}

void PropAuxAddK::exit()
{
    reject();
}

// Appends a third-body row: with n rows built, the new fields go to grid row n + 1 and the spacer
// moves from row n + 1 to n + 2, e.g. the second row lands on row 2 and the spacer on row 3. Both
// vectors grow together, so they stay the same length.
void PropAuxAddK::add()
{
    const int row = static_cast<int>(tbNameFields.size()) + 1;
    auto* name = new QLineEdit(ui->Box_tb);
    auto* efficiency = new QLineEdit(ui->Box_tb);
    efficiency->setValidator(numberFieldValidator(efficiency));
    for (QLineEdit* field : {name, efficiency})
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui->Box_tb_grid->removeItem(spacer);
    ui->Box_tb_grid->addWidget(name, row, 0, Qt::AlignVCenter);
    ui->Box_tb_grid->addWidget(efficiency, row, 1, Qt::AlignVCenter);
    ui->Box_tb_grid->addItem(spacer, row + 1, 0);
    tbNameFields.push_back(name);
    tbEffFields.push_back(efficiency);
}

// Never removes the only row. The last row's fields leave the grid, are hidden at once and deleted
// later by the event loop, and the spacer moves back to the row after the new last one, e.g. from
// row 3 to row 2.
void PropAuxAddK::rem()
{
    if (tbNameFields.size() <= 1)
        return;
    for (QLineEdit* field : {tbNameFields.back(), tbEffFields.back()}) {
        ui->Box_tb_grid->removeWidget(field);
        field->hide();
        field->deleteLater();
    }
    tbNameFields.pop_back();
    tbEffFields.pop_back();
    ui->Box_tb_grid->removeItem(spacer);
    ui->Box_tb_grid->addItem(spacer, static_cast<int>(tbNameFields.size()) + 1, 0);
}

void PropAuxAddK::tb_active(bool check)
{
    ui->but_add->setEnabled(check);
    ui->but_rem->setEnabled(check);
}

// Clears reactants and products first, so every failure leaves both empty; they are set only from
// a successful parse of the reaction text against the species document.
bool PropAuxAddK::parseReaction()
{
    reactants.clear();
    products.clear();
    const HeldDatabase species = holdDatabase(ChemicalDatabase::Species);
    // An unopenable species file rejects the whole dialog; the other failures return false and
    // leave it open for correction.
    if (species.status == JsonReadStatus::CannotOpen) {
        showCritical(this,
                     QStringLiteral("Species file could not be opened, it might be open by a different "
                                    "software or have restricted access"));
        reject();
        return false;
    }
    // Without species there is nothing to check the names against, and a reaction
    // without reactants and products must never be stored.
    if (species.document().empty()) {
        showCritical(this,
                     QStringLiteral("Species database is empty, missing or corrupted, reaction cannot be "
                                    "checked"));
        return false;
    }
    ReactionParse parsed = parseReactionText(ui->line_reac->text().toStdString(), species.document());
    if (!parsed.ok) {
        showCritical(this, QString::fromStdString(parsed.message));
        return false;
    }
    reactants = std::move(parsed.reactants);
    products = std::move(parsed.products);
    return true;
}

// With the box unchecked the list stays empty and the check passes. Otherwise each row needs a
// name and a non-negative efficiency (zero passes); the first bad row shows its message, empties
// the partial list and fails, so thirdBody ends either complete or empty.
bool PropAuxAddK::checkThirdBody()
{
    thirdBody.clear();
    if (!ui->Box_tb->isChecked())
        return true;
    for (std::size_t row = 0; row < tbNameFields.size(); ++row) {
        const QString name = tbNameFields[row]->text();
        if (name.isEmpty()) {
            showCritical(this, QStringLiteral("Empty third body"));
            thirdBody.clear();
            return false;
        }
        const std::optional<double> efficiency = numberOf(tbEffFields[row]);
        if (!efficiency || *efficiency < 0) {
            showCritical(this, QStringLiteral("Invalid third body value: ") + tbEffFields[row]->text());
            thirdBody.clear();
            return false;
        }
        thirdBody.push_back({name.toStdString(), *efficiency});
    }
    return true;
}

// Checks Ea, A and b in that order, then the reaction, then the third bodies, stopping at the
// first failure; the kinetics file is read only after all of them pass.
void PropAuxAddK::save()
{
    const std::optional<double> Ea = numberOf(ui->line_Ea);
    if (!Ea) {
        showCritical(this, QStringLiteral("Invalid activation energy"));
        return;
    }
    const std::optional<double> A = numberOf(ui->line_A);
    if (!A) {
        showCritical(this, QStringLiteral("Invalid constant A"));
        return;
    }
    const std::optional<double> b = numberOf(ui->line_b);
    if (!b) {
        showCritical(this, QStringLiteral("Invalid constant b"));
        return;
    }
    if (!parseReaction()) {
        showCritical(this, QStringLiteral("Save not completed, invalid reaction"));
        return;
    }
    if (!checkThirdBody())
        return;

    // Read afresh at save time, so the write keeps whatever else the file holds at this moment.
    DatabaseDocument kinetics = readDatabase(ChemicalDatabase::Kinetics);
    if (kinetics.status == JsonReadStatus::CannotOpen) {
        showCritical(this,
                     QStringLiteral("Save aborted. Kinetics file could not be opened, it might be open by a "
                                    "different software or have restricted access"));
        reject();
        return;
    }
    // Writing into an unreadable file would replace every reaction stored in it.
    if (!kinetics.writable()) {
        const Refusal refusal = corruptDatabaseRefusal(ChemicalDatabase::Kinetics, "Save", kinetics);
        showCritical(this, refusal.message, refusal.rule);
        return;
    }

    const std::string key = ui->line_reac->text().toStdString();
    nlohmann::json& document = kinetics.document;
    // The reaction text is the key. An entry under the same key is replaced after confirmation;
    // otherwise an entry under another key with the same reactants and products is erased after
    // confirmation, so this save does not leave the reaction stored twice. Cancel at either
    // question aborts without writing.
    if (holdsEntry(document, key)) {
        if (!askQuestion(this, text::overwriteSave, Msg::Warning, Msg::Yes | Msg::Cancel, Msg::Yes))
            return;
        document.erase(key);
    } else if (const std::optional<std::string> duplicate = findDuplicateReaction(document, reactants, products)) {
        if (!askQuestion(this,
                         QStringLiteral("A save with the described reaction alrady exists, it will be deleted. "
                                        "Continue?"),
                         Msg::Warning, Msg::Yes | Msg::Cancel, Msg::Yes))
            return;
        document.erase(*duplicate);
    }

    // The unit fields take the combo indexes, and every entry saved here is marked active.
    ReactionEntry entry;
    entry.reactants = reactants;
    entry.products = products;
    entry.A = *A;
    entry.AUnit = ui->units_A->currentIndex();
    entry.b = *b;
    entry.Ea = *Ea;
    entry.EaUnit = ui->units_Ea->currentIndex();
    entry.forward = ui->check_forward->isChecked();
    entry.thirdBody = thirdBody;
    entry.isActive = true;
    document[key] = toJson(entry);

    std::string error;
    if (!writeDatabase(kinetics, &error)) {
        showCritical(this,
                     QString::fromStdString(writeFailedMessage(ChemicalDatabase::Kinetics, kinetics.path, error)));
        return;
    }
    showInformation(this, QStringLiteral("Successful save"));
    accept();
}

// A missing key changes nothing, and an entry that is not an object sets only the reaction text;
// each other value is used only when it has the expected type.
void PropAuxAddK::load(const std::string& key)
{
    const HeldDatabase kinetics = holdDatabase(ChemicalDatabase::Kinetics);
    if (kinetics.status == JsonReadStatus::CannotOpen) {
        showCritical(this,
                     QStringLiteral("Kinetics file could not be opened, it might be open by a different "
                                    "software or have restricted access"));
        return;
    }
    auto found = kinetics.document().find(key);
    if (found == kinetics.document().end())
        return;
    ui->line_reac->setText(QString::fromStdString(key));
    const nlohmann::json& entry = *found;
    if (!entry.is_object())
        return;

    auto forward = entry.find("Forward");
    if (forward != entry.end() && forward->is_boolean())
        ui->check_forward->setChecked(forward->get<bool>());
    fillValueWithUnit(entry, "A", ui->line_A, ui->units_A);
    fillValueWithUnit(entry, "Ea", ui->line_Ea, ui->units_Ea);
    auto b = entry.find("b");
    if (b != entry.end() && b->is_number())
        ui->line_b->setText(formatNumber(b->get<double>()));

    auto third = entry.find("Third Body");
    // A missing, empty or non-array list unchecks the box and leaves the rows as they are.
    if (third == entry.end() || isEmptyValue(*third) || !third->is_array()) {
        ui->Box_tb->setChecked(false);
        return;
    }
    // Set from code, so the add and remove buttons keep following the user's clicks.
    ui->Box_tb->setChecked(true);
    // Rows are added until the stored list fits, e.g. three pairs with one built row call add
    // twice; rows already beyond the list are kept, and a malformed pair leaves its row's fields
    // unchanged.
    std::size_t row = 0;
    for (const nlohmann::json& pair : *third) {
        if (row >= tbNameFields.size())
            add();
        if (pair.is_array() && !pair.empty() && pair[0].is_string())
            tbNameFields[row]->setText(QString::fromStdString(pair[0].get<std::string>()));
        if (pair.is_array() && pair.size() > 1 && pair[1].is_number())
            tbEffFields[row]->setText(formatNumber(pair[1].get<double>()));
        ++row;
    }
}
