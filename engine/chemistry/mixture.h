#pragma once
// The chemical system of one propellant: product species (gaseous first, condensed
// after), reactants with their amounts, element rows, optional reactions, and the whole
// state of the equilibrium iteration, of the mixture properties and of the finite-rate
// rates. SI units, amounts in kmol per kg of propellant.
//
// The mixture shares ownership of its species and reactant records and keeps its own
// copies of the reaction records, so it stays valid however it is handed around.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "core/flags.h"
#include "engine/chemistry/reaction.h"
#include "engine/chemistry/small_lu.h"
#include "engine/chemistry/species.h"
#include "engine/chemistry/species_thermo_table.h"

class Mixture {
public:
    uint16_t nSpecies = 0;
    uint16_t nReactants = 0;
    uint16_t nReactions = 0;
    std::vector<std::shared_ptr<Species>> reactants;
    std::vector<std::shared_ptr<Species>> species; // internal order: gases, then condensed
    std::vector<std::string> speciesNames;
    double totalMoles = 1.0; // n, the iteration's total-moles variable
    double transportMoles = 1.0; // moles of the species with transport data
    bool phasePairActive = false;
    std::vector<double> entropyTerms; // per species, s_j/R with mixing and pressure terms
    double gasConstant = 1.0; // R n, J/(kg K)
    double enthalpy = 1.0; // J/kg
    double entropy = 1.0; // J/(kg K)
    double gasEntropySum = 1.0;
    double entropySum = 1.0;
    double gasEnthalpySum = 1.0;
    double enthalpySum = 1.0;
    double gamma = 1.0;
    double soundSpeed = 1.0;
    double cp = 1.0;
    double cv = 1.0;
    double viscosity = 1.0;
    double conductivity = 1.0;
    double prandtlCp = 1.0;
    double prandtl = 1.0;
    double density = 1.0;
    double cStar = 1.0;
    std::vector<double> productionRateValues; // per species, kmol/(m3 s)
    uint16_t nElements = 0;
    uint16_t nGas = 1;
    uint16_t systemSize = 1;
    uint16_t correctionSize = 1;
    bool fixedEnthalpy = false;
    bool chargeBalance = true;
    std::vector<std::string> elementSymbols; // electron "E" last
    std::vector<double> chemicalPotentials; // per species, mu_j/(R T)
    double enthalpyTarget = 1.0; // H0/R per kg
    double entropyTarget = 1.0; // S0/R per kg
    std::vector<uint16_t> activeCondensed;
    std::deque<uint16_t> removedCondensed;
    uint16_t phasePairHigh = 0;
    uint16_t phasePairLow = 0;
    std::vector<double> corrections;
    Eigen::VectorXd solution;
    Eigen::VectorXd previousSolution;
    std::vector<std::shared_ptr<Reaction>> reactions;
    std::vector<double> elementTargets; // b0_i
    std::vector<double> elementTotals; // b_i
    std::vector<double> gasElementTotals;
    std::vector<std::vector<double>> elementMatrix; // [row][species] a_ij
    Eigen::MatrixXd iterationMatrix;
    Eigen::VectorXd rightHandSide;
    double gasMoles = 1.0;
    double allMoles = 1.0;
    double pressure = 1.0;
    double temperature = 1.0;
    double logMoles = 1.0;
    double logTemperature = 1.0;
    double logPressureRatio = 1.0;
    Eigen::VectorXd temperatureDerivativeWork;
    Eigen::VectorXd pressureDerivativeWork;
    double dlnVdlnT = 1.0;
    double dlnVdlnP = -1.0;
    uint32_t nTransport = 0;
    std::vector<std::vector<double>> transportWork;
    std::vector<uint32_t> transportSpecies;

    // Formation reactions of the transport's reaction terms: they depend only on the
    // species involved and on the order of their amounts (which picks the components),
    // not on the state, so each is built once and reused. An entry names its species by
    // their records, so that a mixture given another species set finds none of the old
    // entries.
    struct FormationReactions {
        std::vector<const Species*> species; // the set, in the order of the rows' columns
        std::vector<int> order; // local indices, largest amount first
        Eigen::MatrixXd nu; // one row per reaction, one column per species of the set
    };
    std::vector<FormationReactions> formationReactionCache;

    // An empty mixture (propellant not loaded): raises L07; never solved.
    Mixture();
    // speciesList in the propellant's order; reactants with their moles per kg set;
    // symbols ending with "E"; reactionList null for none (the records are copied).
    Mixture(uint16_t nSpecies, uint16_t nReactants, uint16_t nElements, uint16_t nReactions,
            const std::vector<std::shared_ptr<Species>>& speciesList,
            const std::vector<std::shared_ptr<Species>>& reactantList, const std::vector<std::string>& symbols,
            const std::vector<std::shared_ptr<Reaction>>* reactionList);
    ~Mixture();

    // The composition the kinetic flow integrates, as it stands in the species' moles:
    // totalMoles and gasConstant from the gaseous moles only, and every species' fraction
    // per mole of gas (condensed species take no volume).
    void moleFractions();
    void molesFromMasses();

    // The composition of a converged equilibrium, from which a nearby solve (the next
    // chamber of a grain run) starts instead of the initial estimate.
    struct EquilibriumStart {
        std::vector<double> moles; // per species
        std::vector<double> logMoles; // per species
        double totalMoles = 1.0;
        double logMoles_ = 0.0; // ln n
        double gasMoles = 1.0;
        double allMoles = 1.0;
        std::vector<uint16_t> activeCondensed;
        bool chargeBalance = true;
        uint16_t nElements = 0;
        bool phasePairActive = false;
        uint16_t phasePairHigh = 0;
        uint16_t phasePairLow = 0;
    };

    // The state (1 - w) a + w b of two converged states at the present temperature and
    // pressure, the ends of the plateau of an invariant point (where the phase rule fixes
    // both): every phase there has the same potentials at either end, so any mix of
    // their amounts is an equilibrium of the same entropy. Amounts, fractions, gas
    // constant, density, enthalpy and entropy (transition_side.cpp).
    void blendStates(const EquilibriumStart& a, const EquilibriumStart& b, double w);
    // After a converged (s, p) solve that holds one phase of the substance whose two
    // phases were last held together: the state at the same entropy and pressure with
    // the other phase instead (transition_side.cpp). False, the mixture in an unfinished
    // state, when there is no such pair or that state does not converge.
    bool solveOtherSideOfTransition(double& T);
    // After a converged (s, p) solve beside the invariant point of gas and three condensed
    // phases of two elements: the state at the same entropy and pressure with the exchange
    // among them made (condensed_exchange.cpp). False, the mixture in an unfinished state,
    // when there is no such exchange or that state does not converge.
    bool solveOtherSideOfExchange(double& T);

    // Why the last solve that failed did so (a successful solve leaves it as it was), for
    // the message of the run that made it.
    struct EquilibriumFailure {
        enum class Reason : uint8_t {
            None,
            NoProblem, // no propellant to solve, or a pressure that is not a positive number
            IterationLimit, // MAX_ITER_EQ iterations without convergence (SP10)
            PhasesUnsettled, // a condensed phase kept entering and leaving the set (SP10)
            NoCarrier, // an element no usable product can hold (SP10)
            BeyondSpeciesData, // converged far above the top of the species data (ODE08)
            // The iteration went round without settling, and so did a new start with the
            // condensed phases held within their elements (SP10): more iterations would
            // not help. `temperature` and `condensed` are where the first attempt went round.
            Stalled,
            // A chamber that converged with (next to) no gas: its gas made less of the
            // products' moles than the convergence test weighs (`gasShare` below TOL_N),
            // so it holds no state with a gas the flow could expand (SP10).
            NoGas,
        };
        Reason reason = Reason::None;
        bool chamber = false; // enthalpy held (a chamber); else entropy held (a nozzle station)
        double temperature = 0.0; // K: the state refused, or the last iterate (where an unsettled phase entered)
        double pressure = 0.0; // Pa
        uint32_t iterations = 0;
        std::vector<std::string> condensed; // the active condensed species at the end
        // PhasesUnsettled: the phase, its Cp range (K) and the database's phase of its
        // substance above it ("" when none). BeyondSpeciesData: dataTop is the highest
        // top of the products' data.
        std::string species;
        double dataLow = 0.0, dataTop = 0.0;
        std::string higherPhase;
        double leftAt = 0.0; // PhasesUnsettled: K at which the phase last left the set (0: never)
        std::string element; // NoCarrier: its symbol
        // The temperature (K) of the state nearest the chamber's that the solve held at
        // the pressure, next to a cooler one below the propellant's enthalpy or without a
        // state (0: it bracketed none): a state, unlike the last iterate of a Newton
        // iteration that did not converge.
        double heldTemperature = 0.0;
        // NoGas: the gas's share of the products' moles in the state refused.
        double gasShare = 0.0;
        // The chamber looked for along the temperature: below heldTemperature no state
        // with a gas exists at the pressure, above it the products hold more than the
        // propellant's enthalpy.
        bool gasVanishesBelow = false;
        // IterationLimit: the smallest Newton correction the solve reached, over its
        // convergence tolerance (1 would have converged), and what the same solve allowed
        // more iterations did: how many it used, whether it converged (and at what K),
        // and its smallest correction.
        double closestCorrection = 0.0;
        uint32_t longerIterations = 0;
        bool longerConverged = false;
        double longerTemperature = 0.0;
        double longerCorrection = 0.0;
    };
    EquilibriumFailure lastFailure;
    // Factor on the convergence tolerances of the solves (TOL_T, TOL_N, TOL_b, TOL_S):
    // below 1 where a state must be known closer than they say (the stations of a flow
    // whose kinetic energy is a millionth of its enthalpy).
    double convergenceScale = 1.0;

    // Chemical equilibrium. False, with ODE08, for a state far above the top of the
    // species data (physical::withinSpeciesData); false with SP10 when it cannot
    // converge (an iteration that goes round is first started once more, guarded).
    // Either way lastFailure says why.
    bool solveEquilibrium(double& T, double p, bool fixedEnthalpy);
    // The state the last solve converged to (call right after a successful solve).
    EquilibriumStart convergedState() const;
    // Takes up a state of convergedState() as the start of the next solve, in place of
    // reset(); the ions come back as in every start, and no condensed phase is barred.
    void startFrom(const EquilibriumStart& start);
    void reset();
    void initialEstimate();
    void enableIons();
    void addChargeBalance();
    void resizeMatrix();
    // False when an element total stays zero after one revival (the solve then fails).
    bool assembleMatrix();
    bool applyCorrections();
    bool checkConvergence();

    // Thermodynamic properties and c*.
    void evaluateSpecies(double T);
    double enthalpyEntropy(double T);
    double frozenProperties(double T);
    // enthalpyTarget of the reactants at T. A temperature that is not a number above
    // 0 K is refused (L07 with a message) and leaves the mixture unsolvable until a
    // usable one is given; a reactant outside its fit raises SP01/SP02, which every
    // later solve keeps raised.
    double setReactantEnthalpy(double T);
    // elementTargets from the reactant amounts, then setReactantEnthalpy(T).
    void updateReactantTotals(double T);
    void derivatives();
    double equilibriumProperties(double T);
    double characteristicVelocity();

    // Transport properties (mixture_transport.cpp).
    void frozenTransport(double T, bool withPrandtl);
    void equilibriumTransport(double T, bool withPrandtl);

    // Finite-rate production rates into productionRateValues (production_rates.cpp).
    void productionRates();
    // productionRates(), then the rates' derivatives at that state: d w_j/d x_k at fixed
    // T and p (row-major, j * nSpecies + k), d w_j/dT at fixed p and x, and d w_j/dp at
    // fixed T and x; kmol/(m3 s) per unit of x, K and Pa.
    struct RateDerivatives {
        std::vector<double> moleFraction;
        std::vector<double> temperature;
        std::vector<double> pressure;
        std::vector<long double> work; // one reaction's d q/d x_k
    };
    void productionRateDerivatives(RateDerivatives& out);

private:
    // False for a mixture without its species records (the empty default mixture, whose
    // nGas is 1): the routines that walk the species then leave it as it is.
    bool hasSpeciesRecords() const { return nSpecies > 0 && nGas <= nSpecies && species.size() >= nSpecies; }
    // The condensed-phase step of the convergence check: true when the set is final.
    bool condensedStep();
    // Its steps: the phases used up leave (true when one did); the phases whose range T
    // has left leave, remembered with their amounts in leftRange; the inactive phase whose
    // formation lowers the Gibbs energy most (-1: none), among the barred ones or the
    // others; and its insertion, held as a pair with a phase of its substance whose
    // range meets its own.
    bool removeUsedUpPhases();
    bool removeOutOfRangePhases(std::vector<std::pair<uint16_t, double>>& leftRange);
    int bestCondensedCandidate(bool barred) const;
    // Whether condensed species j may form at T (K): within its data, or, the top phase of
    // its substance, within the extrapolation a result may have (physical_limits.h).
    bool mayForm(uint16_t j, double T) const;
    void insertCandidate(uint16_t cand, const std::vector<std::pair<uint16_t, double>>& leftRange);
    // When the phase just inserted is made of the active ones (a_cand = sum lambda_k a_k),
    // the exchange cand <- sum lambda_k k run until the first of them is used up, which
    // leaves the set; true when it was made (condensed_exchange.cpp).
    bool exchangeDependentPhase();
    // A start whose active condensed set is dependent (a held pair counting once) made
    // independent: the exchange among its phases run until one is used up, which leaves.
    void separateDependentPhases();
    // (G/RT - sum a_ij pi_i) / M_j of condensed species j at the given element
    // potentials: negative when it should form (0 when it holds an absent element).
    double condensedCandidateValue(uint16_t j, const Eigen::VectorXd& potentials) const;
    // Rank test of the active condensed set (a held pair counts once); false, with L01
    // raised and the conflicting species reported, when the set is dependent.
    bool condensedRankTest();
    // A reactant amount a propellant can hold: a number not below zero.
    static bool usableAmount(double moles) { return std::isfinite(moles) && moles >= 0.0; }
    // Whether the reactants, as they stand, give an equilibrium problem: amounts that
    // are numbers not below zero with at least one element present, and a usable
    // reactant temperature.
    bool reactantsUsable() const;
    // The highest temperature the Cp fits of the products that can form reach, K; 0 when
    // none has a fit.
    double speciesDataTop() const;
    // The Newton iteration of a solve, from iteration `iteration` (counted on) up to
    // MAX_ITER_EQ: converged, failed (its code raised and lastFailure noted), going round
    // without settling, or at the limit while still converging.
    enum class IterationEnd { Converged, Failed, Stalled, Limit };
    IterationEnd iterate(uint32_t& iteration, uint32_t earlierRangeCodes, uint32_t limit);
    // After a solve's Newton attempts failed: the state looked for along the
    // temperature (a chamber's or a station's), and, for one that reached its limit, the check whether more
    // iterations would help; true when a state was found (equilibrium_ladder.cpp).
    bool endWithoutNewtonConvergence(double& T, double guess, uint32_t iteration, uint32_t earlierRangeCodes);
    // The equilibrium at (T, pressure) within what is left of `budget` iterations.
    IterationEnd solveAtTemperature(double T, uint32_t& budget, uint32_t earlierRangeCodes);
    // Enthalpy (or entropy) of the present state less the target, positive above it.
    double heldResidual() const;
    // The inactive condensed phases defined at T that the present potentials all but form.
    std::vector<uint16_t> phasesAboutToForm() const;
    bool solveAlongTemperatures(uint32_t& iterations, uint32_t earlierRangeCodes);
    bool finishFrom(const EquilibriumStart& start, double T, const std::vector<uint16_t>& forming, uint32_t& budget,
                    uint32_t earlierRangeCodes);
    // The mix (1 - w) hot + w cold of the two ends of a jump of s(T) at one temperature
    // (the present one), holding as a pair the two phases of one substance it trades.
    void blendJump(const EquilibriumStart& hot, const EquilibriumStart& cold, double w);
    void tryLongerSolve(double guess, uint32_t earlierRangeCodes);
    // An (s, p) solve that failed while holding two phases of one substance at their
    // transition: the state on one side of it, found with the other phase barred
    // (transition_side.cpp); true when a side holds.
    bool solveBesideTransition(double guess, uint32_t& iterations, uint32_t earlierRangeCodes);
    // The (s, p) state with `barred` kept out and `kept`, its other phase, in the set,
    // from entropySolveStart at the transition temperature; true when it converged.
    bool solveWithPhaseBarred(uint16_t barred, uint16_t kept, uint32_t& iterations, uint32_t earlierRangeCodes);
    // The range warnings of the species evaluations (SP01 to SP06).
    static constexpr uint32_t RANGE_CODES = code::SP01 | code::SP02 | code::SP03 | code::SP04 | code::SP05 | code::SP06;
    EquilibriumStart entropySolveStart; // the state an (s, p) solve started from
    uint32_t entropySolveCodes = 0; // flagsSP as that solve began
    int pairHeldHigh = -1, pairHeldLow = -1; // the last pair of one substance held in this solve
    int transitionHigh = -1, transitionLow = -1; // the last pair of one substance held by any solve
    int barredPhase = -1; // a condensed phase no candidate search offers (-1: none)
    // The isentropic exponent of a state whose temperature the phase rule fixes at its
    // pressure, from the (s, p) states either side that hold its phases, one-sided where
    // only one does (univariant_state.cpp); the mixture is left as it was.
    double univariantIsentropicExponent(double T);
    // (d ln V/d ln T) at constant p beyond which a state counts as one whose temperature
    // the phase rule fixes: its temperature derivative system is singular. Dissociating
    // gases stay within some tens.
    static constexpr double UNIVARIANT_EXPANSION = 1e6;
    // d ln T = 0 in the iteration system (solveAtTemperature).
    void holdTemperatureRow();
    bool temperatureHeld = false;
    double heldTemperature = 0.0; // K, while temperatureHeld
    double ladderHeldTemperature = 0.0; // K, the last temperature held in the running solve
    bool ladderGasVanishes = false; // the rung below it had no state (the gas cannot exist)
    // The rank test drops a dependent phase without a word (the ladder's trial sets are
    // no choice of the user's).
    bool quietRankTest = false;
    double closestCorrection = 0.0; // smallest correctionMeasure() of the running attempt
    // Per attempt of a solve: the phase counts and the rank test start afresh.
    void startIteration();
    // A fresh attempt from the initial estimate at T (K), no condensed phase in the set
    // or barred: the retries of a failed solve start here.
    void restartAt(double T);
    // The largest correction of the last Newton step, each over its convergence tolerance.
    double correctionMeasure() const;
    // The solve again from the initial estimate at `guess`, the growth of its condensed
    // phases held within what their elements have left (guardedSteps); true when it
    // converged. `iterations` counts its Newton steps.
    bool retryGuarded(double guess, uint32_t& iterations, uint32_t earlierRangeCodes);
    // The end of a converged solve: the refusal far above the species data (ODE08), the
    // mixture's enthalpy, fractions and gas constant, and the iteration matrix at the state.
    bool finishConverged(double& T, uint32_t iteration);
    // The converged state's gas is at least the share of the products' moles that the
    // convergence test weighs (TOL_N).
    bool holdsGas() const;
    // Every species' mole fraction, mass and transport fraction, and the gas constant,
    // from the present amounts.
    void recordFractions();
    // Set while a stalled solve is tried again (retryGuarded).
    bool guardedSteps = false;
    std::vector<double> condensedGrowth; // per active condensed species, kmol/kg
    std::vector<uint16_t> condensedBefore; // the condensed set before the last check
    // Marks the species holding an element that no reactant brings (absentSpecies):
    // they can only ever have zero moles.
    void markAbsentSpecies();
    bool absent(uint16_t j) const { return j < absentSpecies.size() && absentSpecies[j] != 0; }
    // Gives the absent gases exactly zero moles (the totals follow).
    void removeAbsentSpecies();
    // Electron count of species j (0 when the element list has no electron row).
    double electronCount(uint16_t j) const { return electronRow < 0 ? 0.0 : elementMatrix[electronRow][j]; }
    bool sameComposition(uint16_t a, uint16_t b) const;
    // Marks the condensed species that are the highest-temperature phase of their
    // substance (topPhases): neither the database (Species::higherPhase) nor the other
    // products hold a phase of the same composition whose data reach higher.
    void markTopPhases();
    bool topPhase(uint16_t j) const { return j < topPhases.size() && topPhases[j] != 0; }
    void releasePhasePair();
    // The low phase of two phases of one substance held at their transition (the held
    // pair, or both active with ranges that meet); -1 when there are none.
    int heldTransitionLow() const;
    // After a breakdown: the condensed phase the last finite state favoured joins the set.
    void insertAfterBreakdown();
    // The element rows that the reactants bring but no gaseous product can hold
    // (gaslessElements): only a condensed phase can carry them.
    void findGaslessElements();
    // Each gasless element without an active condensed carrier gets one: the phase
    // defined at the present temperature with the lowest G/RT per atom of the element.
    // Without such a carrier the element's row would be empty and the system singular.
    void insertCondensedCarriers();
    // Tells the user which element ended the solve (carrierlessElement) and why, once per
    // mixture: the c* curve, the grain run's pressure search and the optimisations solve the
    // same mixture many times and would otherwise stack one box per solve.
    void reportCarrierlessElement();

    int electronRow = -1; // row of "E" in elementMatrix, -1 when there is none
    std::vector<char> absentSpecies; // per species: holds an element no reactant brings
    std::vector<char> topPhases; // per species: the highest-temperature phase of its substance
    std::vector<uint32_t> phaseEntries; // per species: entries into the condensed set in this solve
    std::vector<double> phaseExits; // per species: K at its last removal in this solve (0: none)
    int unsettledPhase = -1; // the phase that entered too often in this solve, -1 none
    void noteFailure(EquilibriumFailure::Reason reason, uint32_t iterations);
    bool reactantTemperatureUsable = true; // the last reactant temperature given was usable
    uint32_t reactantRangeCodes = 0; // SP01/SP02 of reactants evaluated outside their fits
    bool rankTestFailed = false; // set by the rank test of the running solve
    std::vector<int> gaslessElements; // element rows only condensed products can hold
    int carrierlessElement = -1; // row that no product could carry in the last assembly
    bool carrierlessReported = false; // the user was told about a carrierless element
    double lastFiniteTemperature = 0.0; // state of the last iteration with finite numbers
    Eigen::VectorXd lastFiniteSolution;
    SmallLU luWork;
    // The species' thermo of the last evaluateSpecies, side by side.
    SpeciesThermoTable thermoTable;
    // exp(S/R - H/RT) of every species at the temperature of the last production rates.
    std::vector<long double> speciesGibbsFactors;
    std::vector<long double> inverseGibbsFactors; // their inverses
    // The arguments those exponentials were taken at, and the forward-rate exponentials
    // exp(b ln T - Ea/(R T)) per reaction with theirs (NaN: not yet taken).
    std::vector<long double> gibbsArguments;
    std::vector<long double> forwardArguments;
    std::vector<long double> forwardFactors;
    std::vector<double> speciesConcentrations; // x_j p/(R T), mol/cm3, of the last rates
    // Work of the assembly: the gases holding moles, their amounts, element rows
    // (a_ij n_j, a_ij; row-major over these gases) and thermo terms.
    void collectActiveGases();
    // The element totals of the assembly (gasElementTotals, elementTotals), reviving the
    // gases of an element no present species carries once; false when that cannot help.
    bool sumElementTotals();
    // The iteration matrix and right-hand side at the present state.
    void fillIterationSystem();
    void fillElementRows();
    // The ion balance of the convergence check: the electron potential alone corrected.
    void balanceIons();
    // The element rows of those gases and their sums (gasElementTotals).
    void gatherElementRows();
    std::vector<uint16_t> activeGases;
    std::vector<double> activeMoles;
    std::vector<double> activeElementMoles;
    std::vector<double> activeElementCounts;
    std::vector<double> activeEnthalpy;
    std::vector<double> activeEntropy;
    std::vector<double> activePotential;
};
