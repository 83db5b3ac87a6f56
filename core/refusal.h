#pragma once
// Why something is refused: the text the user reads (a box's text) and the rule it breaks
// with its limits, for the box's informative text (empty when the text says all). The
// grain, nozzle and burn-law rules, the tabs and the optimisation panel hand it back; a
// check that may pass hands back std::optional<Refusal>, nothing when it passes,
// otherwise the first rule broken.
#include <QString>

struct Refusal {
    QString message;
    QString rule;
};
