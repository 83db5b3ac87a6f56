// A run refused before it starts leaves nothing stale: one box with its reason, no pop-up
// of critical errors for a run that never ran, no code of an earlier run listed, the
// choice kept, and the status bar saying that nothing was calculated.
#include <QSignalSpy>

#include "../tab_fixture.h"
#include "nozzle/current_nozzle.h"

namespace {

class RefusedStart : public tab_test::TabTest {
public:
    void TearDown() override
    {
        currentNozzle = {};
        TabTest::TearDown();
    }
    // The stand-in stores, but the nozzle subsystem's own loader.
    DataTab& makeWithNozzleLoader()
    {
        CalculationProviders p = stores.providers();
        p.loadNozzle = defaultProviders().loadNozzle;
        tab = std::make_unique<DataTab>(nullptr, p);
        return *tab;
    }
};

} // namespace

// The nozzle tab shows a contour (in cm) and then refuses its fields: "Current" is refused
// at the press with the loader's box, which gives the tab's reason.
TEST_F(RefusedStart, ARefusedCurrentNozzleLeavesNothingStale)
{
    DataTab& t = makeWithNozzleLoader();
    tab_test::showCurrentNozzleInCm();
    choose("comb_prop", "H2/O2");
    choose("comb_nozzle", "Current");
    type("line_spec_pres", "5.33172");
    ASSERT_EQ(t.model().edited().stationCount, 5u);

    currentNozzle.refusal = Refusal{"Exit diameter must be greater than throat", QString()};
    raiseFlag(flagsODE, code::ODE07); // left by an earlier run that failed
    QSignalSpy flags(&t, &DataTab::FlagsUpdated);
    QSignalSpy status(&t, &DataTab::StatusMessage);
    messages.clear();
    release("but_run");

    const QString reason = "Nozzle load failed for 'Current', the nozzle definition tab refuses its fields: Exit "
                           "diameter must be greater than throat";
    EXPECT_EQ(messages.texts(), QStringList{reason});
    EXPECT_FALSE(t.model().running);
    // The menus are brought up to date without popping anything up: the nozzle's code is
    // listed, the earlier run's is not.
    ASSERT_FALSE(flags.isEmpty());
    for (const QList<QVariant>& emitted : flags)
        EXPECT_EQ(emitted, (QList<QVariant>{false, false}));
    EXPECT_TRUE(flagRaised(flagsL, code::L08));
    EXPECT_EQ(flagsODE.load(), 0u);
    // The choice stays; the status bar says what happened.
    EXPECT_EQ(combo("comb_nozzle")->currentText(), "Current");
    ASSERT_GE(status.size(), 2);
    EXPECT_EQ(status.first().at(0).toString(), "Calculating...");
    EXPECT_EQ(status.last().at(0).toString(), "Calculation not started: " + reason);
    EXPECT_EQ(status.last().at(1).toInt(), 10000);

    // The tab accepts its fields again: the same choice runs.
    currentNozzle.refusal.reset();
    messages.clear();
    flagsL = 0;
    release("but_run");
    EXPECT_TRUE(messages.messages().empty()) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(t.model().running);
    ASSERT_TRUE(worker_run::waitFor([&] { return !t.model().running; }, 20000));
}
