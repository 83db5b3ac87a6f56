// Composition texts and interval field sets against their values or the first message
// the editor shows.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "databases/composition.h"

namespace {

// One composition text with what it must give: either the pairs it reads to or the first message
// the editor shows.
struct CompositionCase {
    const char* text;
    // Compared only when message is empty; the error cases leave it empty and it is never checked
    // for them.
    std::vector<CompositionPair> pairs; // expected when message is empty
    // An empty message means the text must be read successfully.
    const char* message;
};

TEST(Composition, TextsGiveTheirPairsOrTheFirstMessage)
{
    // The cases show the reading rules: a symbol with no count counts 1 ("C/" gives C1), one
    // trailing '/' is allowed but "C//" is not, and a count of zero or below is refused except for
    // E ("E0" and "E-1" read). In "Xx0" the count is judged before the unknown symbol, so the
    // number message wins.
    const std::vector<CompositionCase> cases = {
            {"C3/H8", {{3, "C"}, {8, "H"}}, ""},
            {"Cl/E-1", {{1, "Cl"}, {-1, "E"}}, ""},
            {"C2.5", {{2.5, "C"}}, ""},
            {"C1e2", {{100, "C"}}, ""},
            {"C/", {{1, "C"}}, ""},
            {"E0", {{0, "E"}}, ""},
            {"H/H", {{1, "H"}, {1, "H"}}, ""},
            {"D2/O", {{2, "D"}, {1, "O"}}, ""},
            {"Og1", {{1, "Og"}}, ""},
            {"", {}, "No atoms could be found, check your input"},
            {"C//H", {}, "No atom found between '/'"},
            {"/C", {}, "No atom found between '/'"},
            {"/", {}, "No atom found between '/'"},
            {"3C", {}, "No atom found between '/'"},
            {"-E", {}, "No atom found between '/'"},
            {"C//", {}, "No atom found between '/'"},
            {"H2O", {}, "Invalid number: 2O"},
            {"C0", {}, "Invalid number: 0"},
            {"C-2", {}, "Invalid number: -2"},
            {"H2/C0", {}, "Invalid number: 0"},
            {"Xx0", {}, "Invalid number: 0"}, // the count is checked before the symbol
            {"CL", {}, "Invalid atom: CL"},
            {"Xyz2", {}, "Invalid atom: Xyz"},
            {"C 2", {}, "Invalid atom: C "}, // the blank belongs to the symbol
            {"c", {}, "Invalid atom: c"},
            {"H2/Q", {}, "Invalid atom: Q"},
            {"C1,5", {}, "Invalid number: 1,5"}, // decimal comma is never a number
    };
    for (const CompositionCase& c : cases) {
        SCOPED_TRACE(c.text);
        const CompositionResult r = parseComposition(c.text);
        // std::string turns the C string into something whose emptiness can be tested; a success
        // case checks ok and the pairs, an error case checks ok and the exact message.
        if (std::string(c.message).empty()) {
            // On an unexpected failure the message is printed, to show which rule refused the
            // text.
            EXPECT_TRUE(r.ok) << r.message;
            EXPECT_EQ(r.pairs, c.pairs);
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, c.message);
        }
    }
}

TEST(Composition, FormattedPairsReadBackTheSame)
{
    // The counts cover a negative E, a fraction, and a very small and a very large value, so the
    // round trip covers plain and exponent notation.
    const std::vector<CompositionPair> pairs = {{2, "H"}, {1, "O"}, {-1, "E"}, {2.5, "C"}, {1e-5, "N"}, {3e20, "Ar"}};
    const std::string text = formatComposition(pairs, 10);
    // The pairs come out in the order given, and a count of 1 is written out ("O1") rather than
    // left off.
    EXPECT_EQ(text.substr(0, 5), "H2/O1");
    const CompositionResult r = parseComposition(text);
    ASSERT_TRUE(r.ok) << r.message << " for " << text;
    // Exact equality: the text written with 10 as the second argument must read back to the same
    // doubles, including 1e-5 and 3e20.
    EXPECT_EQ(r.pairs, pairs);
}

TEST(Composition, TextsIgnoreTheProcessLocale)
{
    // A desktop locale with a decimal comma must not change how compositions are read
    // and written.
    // scripts/test generates one and names it in KAVRO_REQUIRE_DECIMAL_COMMA_LOCALE: there
    // the test fails instead of skipping when it cannot be set.
    struct RestoreLocale {
        // setlocale with a null name only asks for the current locale; the answer is copied into a
        // string because a later setlocale call may overwrite the buffer it points to.
        std::string previous = std::setlocale(LC_NUMERIC, nullptr);
        ~RestoreLocale() { std::setlocale(LC_NUMERIC, previous.c_str()); }
    } restore;
    // An empty value counts as unset, so the two common locales are tried instead.
    const char* required = std::getenv("KAVRO_REQUIRE_DECIMAL_COMMA_LOCALE");
    const std::vector<std::string> candidates = required && *required
            ? std::vector<std::string>{required}
            : std::vector<std::string>{"de_DE.UTF-8", "fr_FR.UTF-8"};
    bool set = false;
    // Once one locale is set, the short-circuit stops further tries, so the first locale that
    // works stays in force.
    for (const std::string& name : candidates)
        set = set || std::setlocale(LC_NUMERIC, name.c_str()) != nullptr;
    if (!set) {
        // FAIL returns from the test, so a required locale that cannot be set is never reported as
        // a skip.
        if (required && *required)
            FAIL() << "the locale " << required << " cannot be set";
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    // the locale is in force: the C library now writes a decimal comma
    char written[16];
    // This shows the locale really changes C formatting; without the check the test could pass
    // with the locale having no effect.
    std::snprintf(written, sizeof written, "%.1f", 2.5);
    ASSERT_STREQ(written, "2,5");

    const CompositionResult read = parseComposition("C2.5");
    ASSERT_TRUE(read.ok) << read.message;
    EXPECT_EQ(read.pairs, (std::vector<CompositionPair>{{2.5, "C"}}));
    // A decimal comma is refused even while the process locale uses one.
    EXPECT_FALSE(parseComposition("C2,5").ok);
    EXPECT_EQ(formatComposition({{2.5, "C"}}, 10), "C2.5");
}

// Builds the texts in the order CpIntervalTexts takes them: Tmin, Tmax, b1, b2, then the term
// lists. The constants come last here so that most cases can leave them at their defaults.
CpIntervalTexts cp(std::string tmin, std::string tmax, std::vector<std::string> coefficients,
                   std::vector<std::string> exponents, std::string b1 = "-745.375", std::string b2 = "4.38")
{
    return {std::move(tmin), std::move(tmax),         std::move(b1),
            std::move(b2),   std::move(coefficients), std::move(exponents)};
}

TEST(CpIntervals, FieldSetsGiveTheirFirstMessage)
{
    struct Case {
        const char* name;
        std::vector<CpIntervalTexts> intervals;
        const char* message;
    };
    // The order of the messages follows the order of checking: a later interval may start at the
    // earlier Tmax but not below it; within a term the exponent is checked before the next term's
    // coefficient; and a whole interval is checked before the next one is compared with it.
    const std::vector<Case> cases = {
            {"touching intervals", {cp("200", "1000", {"2.5"}, {"0"}), cp("1000", "6000", {"2.5"}, {"0"})}, ""},
            {"gap between intervals", {cp("200", "1000", {"2.5"}, {"0"}), cp("1500", "6000", {"2.5"}, {"0"})}, ""},
            {"overlap by one kelvin",
             {cp("200", "1000", {"2.5"}, {"0"}), cp("999", "6000", {"2.5"}, {"0"})},
             "Invalid Cp Tmin: 999"},
            {"Tmin equal to Tmax", {cp("300", "300", {"2.5"}, {"0"})}, "Invalid Cp Tmax: 300"},
            {"Tmax below Tmin", {cp("300", "200", {"2.5"}, {"0"})}, "Invalid Cp Tmax: 200"},
            {"negative Tmin", {cp("-1", "200", {"2.5"}, {"0"})}, "Invalid Cp Tmin: -1"},
            {"empty Tmin", {cp("", "200", {"2.5"}, {"0"})}, "Invalid Cp Tmin: "},
            {"bad b1", {cp("200", "300", {"2.5"}, {"0"}, "x", "1")}, "Invalid integration constant: x"},
            {"bad b2", {cp("200", "300", {"2.5"}, {"0"}, "1", "")}, "Invalid integration constant: "},
            {"empty second coefficient", {cp("200", "300", {"2.5", ""}, {"0", "1"})}, "Invalid Cp coefficient: "},
            {"bad first exponent before second coefficient",
             {cp("200", "300", {"2.5", ""}, {"q", "1"})},
             "Invalid Cp exponent: q"},
            {"the first interval is read whole before the second",
             {cp("200", "1000", {"2.5"}, {"z"}), cp("100", "6000", {"2.5"}, {"0"})},
             "Invalid Cp exponent: z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CpResult r = checkCpIntervals(c.intervals);
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(r.ok) << r.message;
            // On success only the number of intervals is checked; their values are checked in the
            // next test.
            EXPECT_EQ(r.intervals.size(), c.intervals.size());
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, c.message);
        }
    }
}

TEST(CpIntervals, ValuesComeBackPerTermOfTheFirstInterval)
{
    const CpResult r = checkCpIntervals({cp("200", "1000", {"1", "2", "3"}, {"-1", "0", "1"}, "10", "20"),
                                         cp("1000", "6000", {"4", "5", "6"}, {"-1", "0", "1"}, "30", "40")});
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.intervals.size(), 2u);
    // The second interval comes back with its own constants (30, 40) and its own coefficients, in
    // the field order Tmin, Tmax, b1, b2, coefficients, exponents.
    EXPECT_EQ(r.intervals[1], (CpInterval{1000, 6000, 30, 40, {4, 5, 6}, {-1, 0, 1}}));
}

TEST(TransportIntervals, FieldSetsGiveTheirFirstMessage)
{
    using P = TransportProperty;
    struct Case {
        P property;
        std::vector<TransportIntervalTexts> rows;
        const char* message;
    };
    // The four coefficients are named A to D by position, and each message names the property; an
    // all-empty row reports its Tmin first.
    const std::vector<Case> cases = {
            {P::Viscosity, {{"3000", "300", {"0.6", "-60", "200", "2"}}}, ""}, // order of Tmin and Tmax is free
            {P::Viscosity, {{"", "", {"", "", "", ""}}}, "Invalid viscosity Tmin: "},
            {P::Viscosity, {{"200", "-5", {"1", "1", "1", "1"}}}, "Invalid viscosity Tmax: -5"},
            {P::Viscosity, {{"200", "5000", {"1", "b", "1", "1"}}}, "Invalid viscosity B coefficient: b"},
            {P::Conductivity,
             {{"200", "5000", {"1", "1", "1", "1"}}, {"-2", "5000", {"1", "1", "1", "1"}}},
             "Invalid conductivity Tmin: -2"},
            {P::Conductivity, {{"200", "5000", {"a", "1", "1", "1"}}}, "Invalid conductivity A coefficient: a"},
            {P::Conductivity, {{"200", "5000", {"1", "1", "1", "d"}}}, "Invalid conductivity D coefficient: d"},
    };
    for (const Case& c : cases) {
        // The message identifies each case; the one success case traces with an empty name.
        SCOPED_TRACE(c.message);
        const TransportResult r = checkTransportIntervals(c.property, c.rows);
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(r.ok) << r.message;
            ASSERT_EQ(r.intervals.size(), 1u);
            // Only the first viscosity case succeeds, so its values are written here; Tmin 3000
            // and Tmax 300 are kept in the order typed.
            EXPECT_EQ(r.intervals[0], (TransportInterval{3000, 300, {0.6, -60, 200, 2}}));
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.message, c.message);
        }
    }
}

} // namespace
