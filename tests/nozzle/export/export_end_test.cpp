// The box that ends the nozzle tab's export.
#include <gtest/gtest.h>

#include "nozzle/nozzle_export.h"
#include "support/qstring_printer.h"

namespace {

TEST(NozzleExportEnd, TheBoxOfEachEnd)
{
    // Each of these four ends is expected to produce no box: exportEndMessage returns an empty
    // optional for them.
    for (const ExportEnd silent :
         {ExportEnd::NothingChosen, ExportEnd::Refused, ExportEnd::NothingToWrite, ExportEnd::Cancelled})
        EXPECT_FALSE(exportEndMessage(ExportResult{silent, std::nullopt}));

    // A finished export carries no failure details, so the second member of ExportResult is
    // nullopt here.
    std::optional<ViewMessage> m = exportEndMessage(ExportResult{ExportEnd::Finished, std::nullopt});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->box.icon, Msg::Information);
    EXPECT_EQ(m->box.text, "Export finished successfully");
    EXPECT_TRUE(m->box.informativeText.isEmpty());
    EXPECT_FALSE(m->parentless);

    struct Failure {
        bool csv;
        QString reason;
        QString text, informative;
    };
    // The informative text expected is the path, plus ": reason" for a CSV failure with a
    // non-empty reason; the image row expects only the path, so its reason does not appear.
    const Failure failures[] = {
            {true, "disk full", "Export failed, the CSV file could not be written", "/x/n.csv: disk full"},
            {true, "", "Export failed, the CSV file could not be written", "/x/n.csv"},
            {false, "ignored", "Export failed, the image could not be written", "/x/n.csv"},
    };
    for (const Failure& f : failures) {
        ExportFailure failure;
        failure.csv = f.csv;
        failure.path = "/x/n.csv";
        failure.reason = f.reason;
        // Every row shares the path "/x/n.csv", so only csv and reason vary the expected texts.
        m = exportEndMessage(ExportResult{ExportEnd::Failed, failure});
        ASSERT_TRUE(m);
        EXPECT_EQ(m->box.icon, Msg::Critical);
        EXPECT_EQ(m->box.text, f.text);
        EXPECT_EQ(m->box.informativeText, f.informative);
    }
}

} // namespace
