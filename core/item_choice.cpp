/*
 * Maps the chooser dialog's result to a listed item and vets names for storing.
 */
#include "core/item_choice.h"

#include "core/message_texts.h"

std::optional<std::string> chosenItem(int dialogResult, const std::vector<std::string>& items)
{
    if (dialogResult < firstItemResult)
        return std::nullopt;
    // Result 4 is position 2, the third item; a result beyond the list names nothing.
    const auto position = static_cast<std::size_t>(dialogResult - firstItemResult);
    if (position >= items.size())
        return std::nullopt;
    return items[position];
}

std::optional<QString> storedNameRefusal(const QString& name)
{
    if (name.isEmpty())
        return text::emptyName;
    if (name == QLatin1String("Current"))
        return QStringLiteral("Cannot me named ") + QStringLiteral("Current");
    return std::nullopt;
}
