// What the nozzle tab asks its model besides the checks: the lines that draw a contour,
// the lowest radius of the screen view, the plot's word on the fields, and the entry a
// save stores.
#include <vector>

#include <gtest/gtest.h>

#include "nozzle/current_nozzle.h"
#include "nozzle/nozzle_model.h"
#include "support/qstring_printer.h"

namespace {

// A hand-made contour: entrance at x = -2 of radius 3, throat at 0 of radius 1, exit at
// x = 4 of radius 2.
CurrentNozzle handMade()
{
    CurrentNozzle n;
    n.x = {-2.0, 0.0, 4.0};
    n.R = {3.0, 1.0, 2.0};
    n.A = {9.0, 1.0, 4.0}; // not read by the drawing
    return n;
}

struct Line {
    std::vector<double> x, y;
    bool wall;
};

void expectLines(const std::vector<ContourLine>& got, const std::vector<Line>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(got[k].x, want[k].x);
        EXPECT_EQ(got[k].y, want[k].y);
        EXPECT_EQ(got[k].wall, want[k].wall);
    }
}

TEST(NozzleTabModel, TheLinesOfEachDisplay)
{
    const CurrentNozzle n = handMade();
    const double Rt = 1.0;
    const Line upper{{-2, 0, 4}, {3, 1, 2}, true};
    // 0: the upper wall; the end lines stand on the throat radius, the throat line empty.
    expectLines(contourLines(n, Rt, 0, false), {upper});
    expectLines(contourLines(n, Rt, 0, true),
                {upper, {{-2, -2}, {1, 3}, false}, {{4, 4}, {1, 2}, false}, {{}, {}, false}});
    // 1: the wall and the axis from the entrance to the exit; the end lines from the axis.
    const Line axis{{-2, 4}, {0, 0}, false};
    expectLines(contourLines(n, Rt, 1, false), {upper, axis});
    expectLines(contourLines(n, Rt, 1, true),
                {upper, axis, {{-2, -2}, {0, 3}, false}, {{4, 4}, {0, 2}, false}, {{0, 0}, {0, 1}, false}});
    // 2: both walls, the lower one a wall too; the end lines across both.
    const Line lower{{-2, 0, 4}, {-3, -1, -2}, true};
    expectLines(contourLines(n, Rt, 2, false), {upper, lower});
    expectLines(contourLines(n, Rt, 2, true),
                {upper, lower, {{-2, -2}, {-3, 3}, false}, {{4, 4}, {-2, 2}, false}, {{0, 0}, {-1, 1}, false}});
}

TEST(NozzleTabModel, TheLowestRadiusOfTheScreenView)
{
    // Parameters as accepted: [De, Dt, ...], the throat radius Dt / 2.
    const std::vector<double> p{50, 25, 80};
    EXPECT_EQ(screenViewFloor(p, 0), 12.5);
    EXPECT_EQ(screenViewFloor(p, 1), 0.0);
    EXPECT_FALSE(screenViewFloor(p, 2));
    EXPECT_FALSE(screenViewFloor({}, 0)); // no nozzle accepted yet
    EXPECT_EQ(screenViewFloor({}, 1), 0.0);
}

TEST(NozzleTabModel, ThePlotsWordOnTheFields)
{
    CurrentNozzle n = handMade();
    EXPECT_FALSE(fieldsNoteText(n, false));
    EXPECT_EQ(fieldsNoteText(n, true), QString("The fields describe a nozzle not drawn yet: press Display Nozzle"));
    n.refusal = Refusal{"Invalid exit diameter", "Diameters must lie between 0.001 mm and 1000000 mm"};
    const QString refused = "The fields are refused (Invalid exit diameter): the drawing shows the last nozzle "
                            "accepted, which no run takes as \"Current\"";
    EXPECT_EQ(fieldsNoteText(n, false), refused);
    EXPECT_EQ(fieldsNoteText(n, true), refused); // the refusal wins
}

TEST(NozzleTabModel, TheEntryASaveStores)
{
    NozzleModel model;
    model.nozzleParameters = {50, 25, 80, 45, 15, 0, 0};
    model.nozzleOptions = {false, false, false, false};
    model.pointCount = 120;
    const NozzleEntry e = model.storedEntry(2, 1);
    EXPECT_EQ(e.units, 2);
    EXPECT_EQ(e.type, 1);
    EXPECT_EQ(e.points, 120u);
    EXPECT_EQ(e.parameters, model.nozzleParameters);
    EXPECT_EQ(e.options, model.nozzleOptions);
}

} // namespace
