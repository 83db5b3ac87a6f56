#pragma once
// The message and rule of a check that may pass, for comparison with a table's expected
// texts: empty for a check that passed.
#include <optional>

#include <QString>

#include "core/refusal.h"

inline QString messageOf(const std::optional<Refusal>& refusal)
{
    return refusal ? refusal->message : QString();
}

inline QString ruleOf(const std::optional<Refusal>& refusal)
{
    return refusal ? refusal->rule : QString();
}
