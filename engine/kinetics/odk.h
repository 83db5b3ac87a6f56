#pragma once
// One-dimensional nozzle flow with finite-rate chemistry. The state (species amounts,
// velocity, temperature, density, and the pressure or the area) is integrated along
// the nozzle axis by CVODES (BDF, dense matrix, dense direct linear solver). Upstream
// and downstream of the throat region the area is given and the pressure integrated;
// between the two switch stations the pressure is given and the area integrated, so
// the sonic singularity of the area-given equations is never crossed. A global
// iteration corrects the mass flow and the given pressures near the throat until the
// integrated flow passes the throat smoothly, then a final pass writes the results.
// Problems are reported through the flag words only; nothing throws.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include <cvodes/cvodes.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include "core/curves.h"
#include "engine/chemistry/mixture.h"
#include "engine/flow/rocket_variables.h"

class ODK;

// What the integrator hands back to the right-hand side. The flag is read through its
// pointer, so switching between area given and pressure given needs no new record.
struct OdkUserData {
    ODK* odk = nullptr;
    std::shared_ptr<RocketVariables>* rocket = nullptr;
    bool* areaGiven = nullptr;
};

// dy/dx of the kinetic flow (a CVRhsFn). Always returns 0: non-finite values go back to
// the integrator, whose failure the run reports.
int odkRightHandSide(sunrealtype x, N_Vector y, N_Vector ydot, void* userData);
// d(dy/dx)/dy of the same flow at (x, y) into the dense matrix J (a CVLsJacFn): the
// production rates' derivatives and the flow rows differentiated by hand. It sets the
// mixture to the state as the right-hand side does, without recording a smallest area.
// Always returns 0, like the right-hand side.
int odkJacobian(sunrealtype x, N_Vector y, N_Vector fy, SUNMatrix J, void* userData, N_Vector, N_Vector, N_Vector);

// Where the integrator's Newton iteration takes its Jacobian from.
enum class OdkJacobian {
    Analytic, // odkJacobian
    DifferenceQuotient, // CVODES' own difference quotients of the right-hand side
};

// Owners of the CVODES objects of one run. Whatever path a run leaves by, everything
// created is freed exactly once: the integrator memory first, the context last.
class OdkIntegrator {
public:
    OdkIntegrator() = default;
    ~OdkIntegrator() { release(); }
    OdkIntegrator(const OdkIntegrator&) = delete;
    OdkIntegrator& operator=(const OdkIntegrator&) = delete;

    // Creates the context, the BDF integrator, the initial and output vectors of the
    // given length, the dense matrix and the dense linear solver. The caller fills
    // initialState() before initialise(). False when anything cannot be created.
    bool create(sunindextype length);
    // CVodeInit at x0 with the initial state, scalar tolerances, the linear solver and
    // the Jacobian (null: CVODES' difference quotients).
    bool initialise(CVRhsFn rhs, CVLsJacFn jacobian, double x0, double relTol, double absTol);
    // Frees everything held; returns what freeing the context reported (0 when there
    // was nothing to free).
    int release();
    bool active() const { return static_cast<bool>(context_); }

    void* memory() const { return memory_.get(); }
    N_Vector initialState() const { return initial_.get(); }
    N_Vector outputState() const { return output_.get(); }
    // Scratch vector of the same length, for a right-hand side the run evaluates itself.
    N_Vector workState() const { return work_.get(); }

private:
    struct ContextDeleter {
        void operator()(std::remove_pointer_t<SUNContext>* c) const;
    };
    struct VectorDeleter {
        void operator()(std::remove_pointer_t<N_Vector>* v) const;
    };
    struct MatrixDeleter {
        void operator()(std::remove_pointer_t<SUNMatrix>* m) const;
    };
    struct SolverDeleter {
        void operator()(std::remove_pointer_t<SUNLinearSolver>* s) const;
    };
    struct MemoryDeleter {
        void operator()(void* mem) const;
    };
    // Declared in creation order: destroyed in reverse, the context last.
    std::unique_ptr<std::remove_pointer_t<SUNContext>, ContextDeleter> context_;
    std::unique_ptr<std::remove_pointer_t<N_Vector>, VectorDeleter> initial_;
    std::unique_ptr<std::remove_pointer_t<N_Vector>, VectorDeleter> output_;
    std::unique_ptr<std::remove_pointer_t<N_Vector>, VectorDeleter> work_;
    std::unique_ptr<std::remove_pointer_t<SUNMatrix>, MatrixDeleter> matrix_;
    std::unique_ptr<std::remove_pointer_t<SUNLinearSolver>, SolverDeleter> solver_;
    std::unique_ptr<void, MemoryDeleter> memory_;
};

class ODK {
public:
    std::shared_ptr<Mixture> mixture;
    std::shared_ptr<RocketVariables> rocket;
    bool transport = false;
    bool heatTransfer = false;
    bool areaGiven = true; // true: area given, pressure integrated; false: the reverse
    std::vector<double> computedArea; // area reached by the pressure-given integration
    std::vector<double> computedAreaSlope; // its d ln A/dx at each station, 1/m
    std::vector<double> stationT;
    std::vector<double> stationU;
    std::vector<double> stationRho;
    std::vector<double> stationGasConstant; // mixture R n at the last evaluation before the station
    std::vector<double> stationCp; // mixture frozen cp, the same
    std::vector<double> stationMassFlow; // u rho A of the last pass
    double targetMassFlow = 0.0; // kg/s
    // Iteration passes completed by the running calculateIAC, over all its ways of
    // running; may be read from another thread while the run goes on.
    std::atomic<uint32_t> passesDone{0};
    // The run this one runs on finer stations for (see FinerStations), whose passesDone
    // counts this run's passes too as they are made; none for a run of its own.
    ODK* finerStationsOf = nullptr;
    // Right-hand-side evaluations of the running calculateIAC over all its ways of
    // running (the measure of its cost).
    uint64_t rhsEvaluations = 0;
    // Ways of running the last calculateIAC tried (runs of runKinetic).
    uint32_t attemptsMade = 0;
    // Set when the last calculateIAC ended without results: a refused nozzle, a failed
    // equilibrium start, a failed integration or a critical kinetic code. An abort is
    // not a failure (the caller discards the aborted run).
    bool failed = false;

    // The first round's pass budget of each way of running. A way that settles does so
    // within a few dozen passes on every stored and smooth contour (the bell on 20,000
    // stations takes 86, the slowest) and on 82 of 88 measured ones; one that has not
    // settled by then has mostly fallen into a cycle it never leaves (a measured wavy
    // bell: its throat-region pressures repeat every 160 passes until MAX_ITER_GLOBAL),
    // while a later way takes the same contour in a dozen passes.
    static constexpr uint32_t FIRST_ROUND_PASSES = 100;
    // Whether the corrections close the misses they correct, from pass to pass. The
    // mass-flow stage scales the flow onto the throat's area, which closes nearly all of
    // its miss at once; the near-throat stage's throat correction moves the throat
    // pressure a step at a time, which shrinks the throat station's area miss from pass
    // to pass. A run whose correction fails FAILING_PASSES passes in a row is moving
    // away from a flow or circling one (on measured noisy and wavy bells: the smallest
    // area jumping between two places as the mass flow is scaled back and forth, or the
    // throat pressure driven down to 0.49 of the chamber's, far below any sonic
    // pressure, while the miss grows to 1.5 %). On the measured contours that settle the
    // longest such runs were one pass of the mass flow and three of the throat. (A run
    // whose near-throat points reach MAX_ITER_POINTS_ODK is not set aside for that alone:
    // its result, with ODK07, can be nearer the flow than a later way's; see
    // NearThroatProgress.)
    struct CorrectionTrend {
        static constexpr uint32_t FAILING_PASSES = 5;
        enum class Stage { None, MassFlow, Throat };
        Stage corrected = Stage::None; // the correction that followed the last pass
        double massFlowMiss = 0.0; // |smallest area / throat area - 1|
        double throatMiss = 0.0; // |throat station's area / smallest area - 1|
        uint32_t failing = 0;
        void record(double newMassFlowMiss, double newThroatMiss)
        {
            const bool missed = (corrected == Stage::MassFlow && newMassFlowMiss > 0.5 * massFlowMiss)
                    || (corrected == Stage::Throat && newThroatMiss > 1.1 * throatMiss);
            failing = missed ? failing + 1 : 0;
            massFlowMiss = newMassFlowMiss;
            throatMiss = newThroatMiss;
        }
        bool failed() const { return failing >= FAILING_PASSES; }
    };
    // Whether the near-throat points were still closing their misses when they reached
    // MAX_ITER_POINTS_ODK. A round of their corrections ends there (ODK07), the throat
    // is corrected and, unless it is then in place, the next round begins. Where the
    // largest miss of a station (relative to what it is held to) had shrunk by less
    // than half over the round's last STALL_SPAN passes, the next rounds crawl alike (a
    // measured bell with a dip, before its stations were corrected from their measured
    // response: three rounds and 142 passes before a later way took it). Such a run is
    // set aside in the first round. Where the points went on to settle after such a
    // limit, their miss had halved (the aluminised frozen flow: from 9.5 to 4.2 times
    // the tolerance over its last 20).
    struct NearThroatProgress {
        static constexpr std::size_t STALL_SPAN = 20;
        std::vector<double> largestMiss; // of each pass of the current round
        void startRound() { largestMiss.clear(); }
        void record(double miss) { largestMiss.push_back(miss); }
        bool stalled() const
        {
            const std::size_t n = largestMiss.size();
            return n > STALL_SPAN && largestMiss[n - 1] > 0.5 * largestMiss[n - 1 - STALL_SPAN];
        }
    };
    // How a near-throat station's area answered its last correction. A correction takes
    // half the step its estimated sensitivity G (d miss/d ln p) asks for, which halves
    // the miss where G is right: the new miss is the old times 1 - s/(2G), s the true
    // sensitivity. Where G is far off the miss crawls (G too large: beside the throat
    // the flow's slope ratio grows as the station's own corrections bend the given
    // curve there, to 90 times the frozen G on a measured bell, while its miss stayed
    // at twice the tolerance) or swings from side to side (G too small: a station
    // 0.7 mm before a noisy throat overshot by exactly its miss, pass after pass). A
    // miss that shrinks by less than SLOW_MISS_RATIO (G more than twice s, or less
    // than s/3.5) after the station's own step was taken whole measures s: the secant
    // through the two judgements takes G's place.
    struct StationResponse {
        static constexpr double SLOW_MISS_RATIO = 0.75;
        std::vector<double> miss; // ln of the area ratio missed at the last judgement
        std::vector<double> lnPressure; // ln p then
        std::vector<double> correction; // the correction taken then (0: none)
        bool valid = false; // the last pass judged the points and corrected them
        void reset(std::size_t stations)
        {
            miss.assign(stations, 0.0);
            lnPressure.assign(stations, 0.0);
            correction.assign(stations, 0.0);
            valid = false;
        }
        // s measured at a station from its last judgement and the one now, or 0 where
        // that says nothing of it: no correction, one held back (by the station
        // upstream) or moved by others, a miss that shrank as it should, or a response
        // against the sign of the estimate G.
        static double secant(double lastMiss, double lastLnP, double lastCorrection, double miss, double lnP, double G);
    };
    // Where every way fails on few stations, the stations given may lie too far apart
    // for the near-throat corrections and the integration between them (a Bezier throat
    // of near-sharp fillets on 90 stations, a 174 mm throat on 50: the integration stops
    // between two stations), while the flow through the same wall passes: the independent
    // integration finds it. The ways are then run once more on the stations given with
    // FINER_STATION_SPLIT - 1 stations inserted in each interval on the shape-preserving
    // cubic of the area (which never leaves the areas of the two stations around it, so
    // no new station is narrower than the throat), and the flow is read at the stations
    // given. On the three such tab nozzles known (90, 50 and 88 points) a split of eight
    // gives their flow within 7.3e-6 of the integration's vacuum Isp, the whole run in
    // 1.0 to 1.9 s; a split of two leaves it 2.2e-4 off, four 1.8e-5. Tried only while
    // the finer stations number at most FINER_STATIONS_MOST, a run of about a second.
    enum class FinerStations { TriedLast, NotTried };
    static constexpr unsigned FINER_STATION_SPLIT = 8;
    static constexpr std::size_t FINER_STATIONS_MOST = 2000;

    // How the run integrates; the results do not depend on it beyond the integrator's
    // tolerances.
    struct Settings {
        OdkJacobian jacobian = OdkJacobian::Analytic;
        // Interpolated near-throat stations whose area the flow misses are corrected
        // from their own area (calculateIAC sets it for each attempt).
        bool judgeInterpolatedStations = true;
        // A flat throat: every station up to the plateau's downstream end is corrected
        // as the subsonic flow it carries, and the mass flow is set by the smallest
        // area between that station and the next, where the flow turns sonic
        // (calculateIAC sets it for the ways that pass the throat as a flat one: on the
        // contours that have such a plateau first, and on the others as a plateau of the
        // throat alone where the plain way gives no result; see WAYS).
        bool plateauThroat = false;
        // The area between stations where the curve's polynomials leave the two
        // stations' areas drawn by the shape-preserving cubic (see givenArea in the
        // right-hand side).
        bool guardedArea = false;
        // The flow turns sonic past the throat (with plateauThroat): the sonic station
        // is the station where the flow chokes, which locateChokingPoint finds
        // after every pass, and a station on the other branch from the one its place
        // asks for is taken to the right one (branchCorrection).
        bool chokingPoint = false;
        // Passes after which a run that has not settled is set aside (0: none, the run
        // goes on to MAX_ITER_GLOBAL); calculateIAC sets it for its first round, in
        // which a run whose near-throat points stall (NearThroatProgress) is set aside
        // too.
        uint32_t passBudget = 0;
        // A run whose corrections fail (CorrectionTrend) is set aside too; calculateIAC
        // sets it for the first way it tries in its first round.
        bool setAsideFailingCorrections = false;
        // The budget calculateIAC gives each way in its first round.
        uint32_t firstRoundPasses = FIRST_ROUND_PASSES;
        // Whether calculateIAC runs the ways again on finer stations where all fail on
        // the stations given (the run on the finer stations does not).
        FinerStations finerStations = FinerStations::TriedLast;
    } settings;
    // Per station interval, whether the area polynomials stay between its stations
    // (1), leave them (2) or are not judged yet (0); cleared at the start of each run.
    std::vector<signed char> areaIntervalVerdicts;
    // The last station before the flow turns sonic, the one the throat stage works on:
    // the throat, or with plateauThroat the downstream end of its plateau (with
    // chokingPoint, the station where the flow chokes).
    unsigned sonicStation = 0;

    OdkIntegrator integrator;
    OdkUserData userData;
    // Work of odkJacobian: the production rates' derivatives and per-species terms.
    Mixture::RateDerivatives rateDerivatives;
    std::vector<double> jacobianWork;
    // The area (or pressure) curve of the station interval the right-hand side is in,
    // with its slope, expanded once per interval instead of at every evaluation.
    CurvePolynomials stationCurve;

    // The near-throat rounds (iterate and its stages): the passes each correction has
    // taken in its round, the near-throat points' progress in the running round of their
    // corrections, the largest miss of the last judgement (relative to what each station
    // is held to), whether the round ended at MAX_ITER_POINTS_ODK with the points
    // stalled, and each near-throat station's last judgement and correction.
    struct NearThroatRounds {
        uint32_t throatIterations = 0;
        uint32_t massFlowIterations = 0;
        uint32_t pointIterations = 0;
        NearThroatProgress pointProgress;
        double largestPointMiss = 0.0;
        bool pointsStalled = false;
        StationResponse stationResponse;
    } rounds;

    // What the way of running now under way (attemptWay) leaves for the choice of the
    // next: set aside at its pass budget before it settled (neither a result nor a
    // failure of its own), and the interpolated stations it turned into corrected ones.
    struct WayRun {
        bool setAside = false;
        // Set with setAside where the run was stopped before its pass budget: its
        // near-throat points stalled or its corrections kept missing.
        bool setAsideWithoutProgress = false;
        unsigned promotedStations = 0;
    } wayRun;

    // The given pressure curve between the switch stations (givenPressure in the
    // right-hand side, chooseCorrectedStations, interpolatePressures).
    struct GivenPressureCurve {
        // Stations of the pressure-given segment whose given pressure is interpolated
        // from the corrected stations around them (1) instead of being corrected from
        // their own area (0); chosen once per run (see chooseCorrectedStations).
        std::vector<char> interpolatedPressure;
        // ln p of the stations around an interval whose given pressure takes the
        // shape-preserving cubic (see givenPressure in the right-hand side).
        std::vector<double> givenPressureWork;
        // Whether the polynomials of the given pressure stay between the stations of the
        // interval last judged, and the pressures around it they were judged on.
        struct GivenPressureVerdict {
            std::size_t interval = static_cast<std::size_t>(-1);
            std::vector<double> pressures;
            bool between = true;
        } givenPressureVerdict;
        // The station interval (by its first station) whose given pressure is drawn along
        // the wall (see givenPressure in the right-hand side), or -1 for none; chosen at
        // the start of each run.
        std::size_t wallFollowingInterval = static_cast<std::size_t>(-1);
        // The frozen isentrope's ln(p/p*) at that interval's two stations, and the gamma
        // it was taken for (0: none yet).
        struct WallFollowingEnds {
            double gamma = 0.0;
            double first = 0.0, last = 0.0;
        } wallFollowingEnds;
    } pressureCurve;

    // An interval is drawn along the wall when it is the last of the pressure-given
    // segment, starts at or past the sonic station, and its wall grows across it by more
    // than this factor. Through two pressures alone the curve cannot tell how the flow
    // passes between them: across an area growth of half, a frozen isentropic flow of
    // gamma 1.2 goes from Mach 1 to 1.85 and its pressure falls threefold, and the flow
    // integrated along a curve in x drawn through the two ends left the wall by up to
    // 20 % mid-interval on measured contours (growth 2.1 to 3.4); on a measured noisy
    // bell whose wall grows 48 % over the 4.8 mm after the throat, the vacuum Isp lay
    // 3.4e-4 from the independent integration's with a factor of 1.5 and lies 8.6e-6
    // from it with this one. The last intervals of smooth contours grow by at most 30 %
    // (a cone on 50 stations by 21 %), where the curve through the stations holds.
    static constexpr double WALL_FOLLOWING_GROWTH = 1.4;

    // How a way of running passes the throat.
    enum class ThroatPassage {
        Station, // the flow turns sonic at the throat station
        Flat, // as a flat throat: its plateau, or the throat alone as one of no length
        AsTheNozzle, // flat where the stations after the throat keep its area, else Station
        ChokingPoint, // where the flow chokes, found after every pass (Settings::chokingPoint)
    };
    // Whether interpolated near-throat stations are judged against their own area
    // (Settings::judgeInterpolatedStations).
    enum class InterpolatedStations { Judged, NotJudged };
    // How the area between stations is drawn (Settings::guardedArea).
    enum class AreaBetweenStations { CurvePolynomials, Guarded };
    // Where a way of running is tried (always only while no earlier way gave a result).
    enum class WayCondition {
        FlatThroat, // the stations after the throat keep its area
        Always,
        NoPlateau, // the throat's area grows at once after it
        PlainPromoted, // the plain way turned interpolated stations into corrected ones
        IntegrationStopped, // an earlier way's integration stopped (ODK01)
        SubsonicPastSonicStation, // an earlier way left a station past its sonic one subsonic
    };
    // A way of running calculateIAC tries: one run of the whole iteration (equilibrium
    // start, passes, final pass, judgement of the stations as one flow) with its settings.
    struct Way {
        OdkWay id;
        const char* name;
        ThroatPassage throat; // Settings::plateauThroat
        InterpolatedStations interpolatedStations;
        AreaBetweenStations areaBetweenStations;
        WayCondition triedWhere;
        const char* reason;
    };
    // The ways in the order calculateIAC tries them; a later way runs only where the
    // earlier ones gave no result.
    static constexpr Way WAYS[] = {
            {OdkWay::FlatThroat, "flat throat", ThroatPassage::Flat, InterpolatedStations::Judged,
             AreaBetweenStations::CurvePolynomials, WayCondition::FlatThroat,
             "the plateau's stations carry a subsonic flow; the mass flow is set where the flow turns sonic past "
             "its end"},
            {OdkWay::Plain, "plain", ThroatPassage::Station, InterpolatedStations::Judged,
             AreaBetweenStations::CurvePolynomials, WayCondition::Always,
             "the scheme as it stands; stations interpolated between corrected ones are still judged against "
             "their own area"},
            // A first way without a result has mostly fallen into a cycle of its corrections
            // (on a measured wavy bell its throat-region pressures repeat every 160 passes)
            // or moved away from a flow; on 176 measured contours the throat of no length
            // took every one of those in 9 to 44 passes, and the two ways below none, so it
            // comes before them.
            {OdkWay::ThroatOfNoLength, "throat of no length", ThroatPassage::Flat, InterpolatedStations::Judged,
             AreaBetweenStations::CurvePolynomials, WayCondition::NoPlateau,
             "a throat beside which the flow's smallest area settles (a nearly flat stretch on one side, a steep "
             "wall on the other): the throat station corrected as subsonic, the mass flow set where the flow "
             "turns sonic between it and the next station"},
            {OdkWay::PlainUnjudged, "plain without judging interpolated stations", ThroatPassage::Station,
             InterpolatedStations::NotJudged, AreaBetweenStations::CurvePolynomials, WayCondition::PlainPromoted,
             "where judging the interpolated stations left the flow without a result"},
            // Only an integration that stopped can have met an overshooting curve.
            {OdkWay::GuardedArea, "guarded area", ThroatPassage::AsTheNozzle, InterpolatedStations::Judged,
             AreaBetweenStations::Guarded, WayCondition::IntegrationStopped,
             "the area between stations drawn without overshoot where the curve's polynomials swing past the "
             "stations"},
            // A flow that releases heat through the throat turns sonic past it (a wide Bezier
            // throat at 6.5 bar: 0.6 mm past it, 25 stations on 4,000 points). Tried last, it
            // changes no flow an earlier way takes.
            {OdkWay::ChokingPoint, "choking point", ThroatPassage::ChokingPoint, InterpolatedStations::Judged,
             AreaBetweenStations::CurvePolynomials, WayCondition::SubsonicPastSonicStation,
             "the stations up to where the flow chokes taken as subsonic, those past it as supersonic, and the "
             "mass flow the one that chokes there"},
    };

    // Clears ODK00..ODK08, prepares the record and finds the switch stations (ODK03,
    // ODK04 when there is none).
    ODK(std::shared_ptr<Mixture> mixture, std::shared_ptr<RocketVariables> rocket, bool transport, bool heatTransfer);
    ODK(const ODK&) = delete;
    ODK& operator=(const ODK&) = delete;

    // Station 0 (subsonic) for the current targetMassFlow; leaves the mixture at its
    // equilibrium composition. False when that equilibrium cannot be solved.
    bool firstPoint();
    // Writes code to the debug log and frees the integrator (ODK02 when freeing the
    // context reports an error).
    void closeSolver(int code);

    // Whether the nozzle of the record can be run: throat neither first nor last and no
    // station narrower than it, the switch stations around it, enough stations past the
    // divergent switch station for the derivative window, positive areas and ascending
    // coordinates, and the station count the solver was built for.
    bool nozzleSupported() const;

    // The kinetic run with an infinite-area combustor at the record's chamber pressure.
    void calculateIAC();
    // Combinations the kinetic model does not offer: set the abort byte and return.
    void calculateFAC();
    void calculateIACGrain();
    void calculateFACGrain();

    // Outputs of station k from the record's T, p, u, rho and the mixture's amounts.
    void stationOutputs(unsigned k);

    // Corrections of the given throat pressure between passes, from the position of
    // the smallest computed area (odkMinAreaX) relative to the throat station.
    // Towards the value the neighbours predict, in proportion to the offset (after the
    // near-throat points changed); first for a minimum downstream, then upstream.
    void throatPressureCorrection();
    // Half the way to the pressure at which the flow reaches its smallest area (when
    // the area reached at the throat is off, or the smallest area lies beside the
    // throat); nothing while the minimum lies within THROATPOS_TOL_ODK of a station
    // spacing from the throat.
    void sonicPressureCorrection();
    // The smallest computed area lies within THROATPOS_TOL_ODK of a station spacing (on
    // its side) from the throat station, or closer than a spacing where the pressure
    // differs from the throat station's by no more than POINT_TOL_ODK in ln p.
    bool throatPositionAccepted() const;
    // odkMinArea and its place, u and rho from the areas and slopes the pressure-given
    // segment reached at its stations: the minimum of the cubic through the two stations
    // where the slope turns positive. Without such a pair the recorded values stay.
    void locateSmallestArea();

    // An interpolated station whose area the flow misses by more than this many
    // POINT_TOL_ODK (in ln A) is corrected from its own area from then on: the same
    // bound as the corrected stations' mass-flow miss.
    static constexpr double INTERPOLATED_MISS_LIMIT = 2.5;

private:
    // Marks the stations of the pressure-given segment whose given pressure is
    // interpolated: those closer than CORRECTED_PRESSURE_STEP in ln p (on the given
    // curve as it stands) to the last corrected station on the way out from the throat,
    // and the last corrected one when it lies closer than half that step to the switch
    // station, which ends the curve.
    void chooseCorrectedStations();
    // The given pressure of the marked stations, interpolated in ln p over x from the
    // corrected stations between the switch stations, held between the two around it.
    void interpolatePressures();
    // Smallest step in ln p between two stations whose given pressures are corrected
    // from their own areas. Closer stations cannot be told apart by the area they
    // reach, and correcting each one from its own area makes the given curve wander
    // between them.
    static constexpr double CORRECTED_PRESSURE_STEP = 0.01;

    // Hands the state at the divergent switch station s2 from the pressure-given segment
    // to the area-given one. The area the pressure-given integration reached there
    // misses the nozzle's by what the near-throat corrections leave (their tolerance),
    // and starting the area-given segment on the nozzle's area with that state would
    // change the mass flow by as much for the rest of the nozzle. The state is moved
    // instead onto the nozzle's area along the flow of frozen composition (the step has
    // no length, so nothing reacts): d ln p = -(d ln A)/G with G = (1 - a^2/u^2)/gamma,
    // d ln u = -d ln p/w, d ln T = C d ln p, d ln rho = (1 - C) d ln p (w and C as in the
    // right-hand side), which keeps rho u A and p/(rho T) exactly and h + u^2/2 to the
    // square of the step. False (y untouched) when the flow there is not supersonic or
    // the step is too large to be taken as a linear one.
    bool stepOntoNozzleArea(sunrealtype* y);
    // Largest step in ln p that stepOntoNozzleArea takes.
    static constexpr double SWITCH_STEP_LIMIT = 0.01;

    // The last station of the stretch after the throat whose area is the throat's
    // (within PLATEAU_AREA_TOLERANCE), before the divergent switch station; the throat
    // itself when the area grows at once.
    unsigned plateauEnd() const;
    // Sets wallFollowingInterval for the run (see WALL_FOLLOWING_GROWTH).
    void chooseWallFollowingInterval();
    // odkMinArea and its place, u and rho between sonicStation and the next station.
    void locateSonicPassage();
    // The sonic area of the flow at station k from its frozen Mach number there (at
    // most its computed area); 0 where that flow is not subsonic.
    double sonicAreaBound(unsigned k) const;
    // The frozen Mach number of the flow the last pass reached at station k, its gamma
    // into `gamma` (0 where the state gives none).
    double frozenMach(unsigned k, double& gamma) const;
    // With chokingPoint: odkMinArea (so that the mass flow stage scales the flow by the
    // smallest ratio of the nozzle's area to the flow's sonic area) and its place, and
    // the sonic station, the one of that ratio.
    void locateChokingPoint();
    // Each station's ratio of the nozzle's area to the flow's sonic area in the last
    // pass (0: none), from locateChokingPoint.
    std::vector<double> chokingRatio;
    // With chokingPoint: whether station k (past the throat, its area missed by `miss`)
    // carries its flow on the other branch from the one its place asks for, and then
    // into d the correction in ln(pc/p) that takes it across, to be taken whole (0
    // where it meets its area as it is).
    bool branchCorrection(unsigned k, double miss, double& d) const;
    // Whether the last pass left a station between the sonic station and the divergent
    // switch station with a subsonic flow: one that turns sonic past where the way
    // placed it, for which the choking point way is tried.
    bool subsonicPastSonicStation() const;
    static constexpr double PLATEAU_AREA_TOLERANCE = 1e-9;

    // The kinetic run itself; true when its final pass wrote the stations.
    bool runKinetic();
    // Its steps. The equilibrium flow through the same stations (the given pressure
    // curve and the first guesses) and the equilibrium at the first station; false
    // when either fails.
    bool startFromEquilibrium();
    // The integrator, its initial state from the equilibrium start (ODK00 on failure).
    bool setUpIntegrator();
    // The mass flow of the equilibrium throat, the counters, the sonic station and the
    // corrected stations.
    void startIteration();
    // Iteration passes and their corrections until the flow passes the throat smoothly
    // or a limit is reached; false when the run must end without a final pass.
    bool iterate();
    // A way run without a pass budget whose near-throat points ended a round stalled
    // after `passes` passes, past the first round's budget: it is finished there.
    bool stalledBeyondFirstRound(uint32_t passes) const;
    // The stages of the corrections after a pass; each true when it corrected
    // something (the next pass follows), throatStage true when the iteration is done.
    bool massFlowStage();
    bool nearThroatStage(std::vector<double>& corrections);
    bool throatStage();
    // The switch station's last correction taken whole before the final pass.
    void settleSwitchStation(double correction);
    // runKinetic, then the judgement of its stations as one flow; sets `failed`.
    void runAndJudge();
    // What calculateIAC's attempts left: the flags before the first, the codes of those
    // that failed, the ways that ran to their end and those set aside.
    struct WayAttempts {
        bool flatThroat = false; // the stations after the throat keep its area
        uint32_t odkBefore = 0, odeBefore = 0, spBefore = 0;
        uint32_t odkFailed = 0, odeFailed = 0;
        struct Ended {
            OdkWay way = OdkWay::None;
            unsigned promotedStations = 0;
        };
        std::vector<Ended> ended;
        std::vector<OdkWay> setAside; // in the first round, to be run again in the second
        std::vector<OdkWay> setAsideWithoutProgress; // of setAside, those stopped before their budget
        bool secondRoundFailed = false; // a way run again without a budget failed
        // The last pass of some way left a station past its sonic station subsonic.
        bool subsonicPastSonicStation = false;
    };
    // The ways on finer stations, from the codes raised before the ways (the warnings
    // of the ways that failed describe flows thrown away); where they give a result, the
    // flow at the stations given is the record's (judged as one flow) and `failed` is
    // cleared; where not, the codes are those the ways left on the stations given.
    void runOnFinerStations(const WayAttempts& ways);
    // The ways in WAYS' order, each that the ones before leave without a result and
    // whose condition holds, within the pass budget (0: none).
    void runWays(WayAttempts& ways, uint32_t passBudget);
    // Whether a way's condition holds for the attempt about to be chosen.
    bool wayApplies(const Way& way, const WayAttempts& ways, unsigned plainPromoted) const;
    // One way, run unless it already ran to its end.
    void attemptWay(WayAttempts& ways, const Way& way, uint32_t passBudget);
    // A way of the second round not run: set aside without progress in the first round,
    // after another way run again has failed.
    bool spentWithoutProgress(const WayAttempts& ways, const Way& way) const;
    // The last attempt gave no result and was not aborted.
    bool stillFailed() const;
    // Whether the ways are run again on finer stations (see FinerStations): every way
    // failed on a nozzle the run takes, an integration among them stopped (ODK01), and
    // the finer stations stay within FINER_STATIONS_MOST.
    bool finerStationsApply() const;

    // The stations given with FINER_STATION_SPLIT - 1 stations between each two.
    std::shared_ptr<RocketVariables> finerStationRecord() const;
    // The results of the finer run read at the stations given (every
    // FINER_STATION_SPLIT-th); the record's own stations, switch stations and station
    // scale are kept.
    void readFinerStations(const RocketVariables& finer);
    // The judgement of the record's stations as one flow after a completed run; true
    // when they form one.
    bool judgedAsOneFlow();
    enum class PassEnd { Completed, Stopped };
    // First point and the three integration segments; the final pass also writes the
    // station results. Stopped when the run must end (codes already raised).
    PassEnd integrationPass(bool finalPass);
    // Integrates stations from+1 .. to, stopping at each station to store its values;
    // the integrator restarts at the stations whose given pressure is corrected on its
    // own (see the definition).
    PassEnd integrateSegment(unsigned from, unsigned to, int segment, bool finalPass);
    // CVode towards `towards` (the stop time `stop` set) from `from`, taking the step
    // budget again as long as each budget moves the integration on at a pace that can
    // reach `stop` (budgetPaysOff); its result, the place reached in `reached`.
    int advance(double from, double stop, double towards, sunrealtype& reached);
    // The state at the last station reached, from which a failed interval is retried.
    std::vector<double> stationStateWork;
    // Corrections of the given pressures between the switch stations from the areas the
    // last pass reached (d of each corrected station into `corrections`); true when a
    // station misses (its d beyond POINT_TOL_ODK, or its mass flow beyond half of it),
    // and then the corrections of those stations, and of those that settle with them
    // (settlesWithTheOthers), are applied.
    bool nearThroatCorrections(std::vector<double>& corrections);
    // G = -d ln A/d ln p of near-throat station k, whose area the last pass missed by
    // `miss` (ln of the ratio) at ln p `lnP`, on the branch its flow is on.
    double pointSensitivity(unsigned k, double miss, double lnP) const;
    // Station k lies on a flat throat's plateau (throat to sonic station).
    bool onPlateau(unsigned k) const { return settings.plateauThroat && k >= rocket->throatIndex && k <= sonicStation; }
    // Station k carries the subsonic flow of a flat throat up to its end, so near sonic
    // that its area hardly answers to its pressure (the answer grows with the square
    // of the step); with chokingPoint, also a station past the choking one as near it.
    bool nearSonic(unsigned k) const
    {
        return settings.plateauThroat && (k <= sonicStation || (settings.chokingPoint && asNearSonicAsTheChoke(k)));
    }
    // With chokingPoint: station k's area over its flow's sonic area lies within the
    // mass-flow tolerance of one; it could be the choking station as well.
    bool asNearSonicAsTheChoke(unsigned k) const;
    // Off a flat throat, the throat's pressure moves on every pass of a round of the
    // near-throat points (throatPressureCorrection), and the mass flow with it by a few
    // millionths a pass: the misses of the subsonic stations drift alike. A station
    // corrected only once it passes its tolerance saw-tooths just below it, and with a
    // dozen of them out of step one is always past it, so the round does not end (a
    // noisy measured bell: ten convergent stations past their tolerance by up to 17 %
    // in turn until the round's limit, and the way set aside). In a round still going
    // after SETTLING_ROUND_PASSES, a subsonic station within its tolerance but past half
    // of it is corrected along with the ones that miss, and they settle together.
    bool settlesWithTheOthers(unsigned k, double miss) const;
    // Ten halvings bring a miss from a thousand times the tolerance to it.
    static constexpr uint32_t SETTLING_ROUND_PASSES = 10;
    // The corrections of the stations marked `corrected` applied in the order of the
    // flow, then the stations past the divergent switch station moved with it.
    void applyCorrections(const std::vector<double>& corrections, const std::vector<char>& corrected);
    // On a flat throat the plateau's stations from the throat to the sonic station: each
    // corrected one carries its step to the stations after it that meet their areas.
    void correctPlateau(const std::vector<double>& corrections, const std::vector<char>& corrected);
    // p[k] moved by d in ln(pc/p), never above the corrected station upstream.
    void correctPressure(unsigned k, double d);
    // The pressures past the divergent switch station that its given curve reads
    // (integrated by the last pass) follow a change of its pressure from `before`.
    void followSwitchStation(double before);
    // Whether the passes before the final one keep the pressures past the divergent
    // switch station rather than writing the ones segment 3 integrates. On a flat throat
    // (or one of no length) the mass flow is set by the area the flow reaches between
    // the sonic station and the next, on the given curve there. Where the switch station
    // lies so close that the windows of that curve read the pressures past it, each
    // pass's mass flow would follow the last pass's flow out of the switch station, a
    // loop that swings (a wavy measured bell whose switch station is the one after the
    // throat: its miss swung by 2.3e-3 either way with a period of 12 passes). Those
    // pressures then follow the switch station's own (followSwitchStation).
    bool switchPressuresHeld() const;
    bool reinitialise(double x0, N_Vector y);
    // The integrator's initial state from the mixture's amounts and station 0 of the
    // record (area given: the last entry is the pressure).
    void loadInitialState();
    void saveComposition();
    void restoreComposition();

    // Equilibrium composition of the last first point, the start of the next one.
    struct Composition {
        std::vector<double> moles, logMoles;
        double totalMoles = 0.0, logMoles_ = 0.0, gasMoles = 0.0, allMoles = 0.0, temperature = 0.0;
        bool valid = false;
    };

public:
    // The equilibrium start (startFromEquilibrium, firstPoint): ln(pc/pt) of the
    // first-point estimate, and the equilibrium composition of the last first point.
    struct EquilibriumStart {
        double lnPressureRatio = 1.0;
        Composition firstPointComposition;
    } equilibriumStart;
};
