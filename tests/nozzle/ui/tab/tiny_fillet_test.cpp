// Entrance and exit fillets so small that the first two stations of their arc fall at one
// x (x0 + r sin theta rounds to x0 in double precision: 1e-15 mm beside an entrance at
// x0 = -12.5 mm, where neighbouring doubles lie 1.8e-15 apart) give a contour no run can
// compute. The tab refuses them where they are typed, in mm as in m, with the rule the
// run's loader gives; the loader refuses the same nozzle stored, with that rule too. A
// fillet a hundred times larger still puts its stations apart: accepted, as before. (A
// Bezier convergent throat fillet as large as the form's 37.5 mm reaches back over the
// entrance's second station: its stations then lie apart whatever the entrance fillet.)
#include "nozzle/nozzle_provider.h"
#include "tab_fixture.h"

using nlohmann::json;

namespace {

const QString kRefusal = "Incoherent values: the contour's stations cannot be computed";
const QString kRising = "Each station must lie nearer the exit than the one before: a fillet radius so small that "
                        "two stations of its arc fall at one x leaves no length between them (give the fillet "
                        "radius 0 for no fillet, or a larger one)";

class TinyFillet : public NozzleTabTest { };

} // namespace

TEST_F(TinyFillet, AFilletWhoseStationsShareOneXIsRefusedWithItsRule)
{
    struct Radius {
        const char* text;
        double value;
        bool refused;
    };
    const Radius radii[] = {{"1e-300", 1e-300, true},
                            {"5e-324", 5e-324, true},
                            {"1e-20", 1e-20, true},
                            {"1e-15", 1e-15, true},
                            {"1e-13", 1e-13, false}};
    struct Fillet {
        int type; // comb_type: 0 Bezier, 1 conical
        int unit; // comb_units: 0 mm, 3 m
        const char* radius;
        double value;
        bool refused;
    };
    std::vector<Fillet> cases;
    for (int type : {1, 0})
        for (int unit : {0, 3})
            for (const Radius& r : radii)
                cases.push_back({type, unit, r.text, r.value, r.refused});
    for (const Fillet& c : cases) {
        SCOPED_TRACE(std::string(c.type == 1 ? "conical entrance/exit " : "Bezier entrance ") + c.radius
                     + (c.unit == 0 ? " mm" : " m"));
        make();
        w<QComboBox>("comb_units")->setCurrentIndex(c.unit);
        w<QComboBox>("comb_type")->setCurrentIndex(c.type);
        if (c.type == 1)
            w<QCheckBox>("check_fillet_conical")->setChecked(true);
        else
            line("line_fgconv")->setText("2"); // a throat fillet that leaves the entrance's stations alone
        messages.clear();
        edit(c.type == 1 ? "line_fillet_conical" : "line_fent", c.radius);
        if (!c.refused) {
            EXPECT_TRUE(messages.messages().empty()) << messages.lastText().toStdString();
            EXPECT_FALSE(currentNozzle.refusal.has_value());
            continue;
        }
        ASSERT_EQ(messages.texts(), QStringList{kRefusal});
        EXPECT_EQ(messages.messages()[0].informativeText, kRising);
        ASSERT_TRUE(currentNozzle.refusal.has_value());
        EXPECT_EQ(currentNozzle.refusal->rule, kRising);

        // Stored by hand as the tab would store it, it is refused at load with the rule.
        const json entry = {{"Options", c.type == 1 ? json{false, false, true, false} : json(false)},
                            {"Parameters",
                             c.type == 1 ? json{50.0, 25.0, 80.0, 45.0, 15.0, c.value, 0.0}
                                         : json{50.0, 25.0, 100.0, 45.0, 125.0, c.value, 2.0, 9.55, 60.0, 5.0}},
                            {"Points", 100},
                            {"Type", c.type},
                            {"Units", c.unit}};
        app.write("Data/Nozzles.json", json{{"Tiny", entry}}.dump());
        std::vector<double> x, A;
        double dt = 0, rc = 0;
        ViewMessages boxes;
        flagsL = 0;
        EXPECT_FALSE(loadNozzle("Tiny", x, A, dt, rc, &boxes));
        EXPECT_TRUE(flagRaised(flagsL, code::L08));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].box.text, "Nozzle load failed for 'Tiny': " + kRefusal);
        EXPECT_EQ(boxes[0].box.informativeText, kRising);
    }
}
