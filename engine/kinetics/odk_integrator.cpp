// Kinetic nozzle flow: the owners of the integrator's CVODES objects.
#include <QDebug>

#include "engine/kinetics/odk.h"

// ---------------------------------------------------------------------------------
// Integrator owners

void OdkIntegrator::ContextDeleter::operator()(std::remove_pointer_t<SUNContext>* c) const
{
    // SUNContext_Free takes the address of a handle, so the pointer is copied into a local it can
    // clear.
    SUNContext ctx = c;
    SUNContext_Free(&ctx);
}

void OdkIntegrator::VectorDeleter::operator()(std::remove_pointer_t<N_Vector>* v) const
{
    N_VDestroy(v);
}

void OdkIntegrator::MatrixDeleter::operator()(std::remove_pointer_t<SUNMatrix>* m) const
{
    SUNMatDestroy(m);
}

void OdkIntegrator::SolverDeleter::operator()(std::remove_pointer_t<SUNLinearSolver>* s) const
{
    SUNLinSolFree(s);
}

void OdkIntegrator::MemoryDeleter::operator()(void* mem) const
{
    // CVodeFree likewise takes the address of the memory pointer.
    CVodeFree(&mem);
}

namespace {
// CVODES reports its failures through the returned codes; its own explanation goes to
// the debug log instead of the console.
void cvodesErrorToLog(int errorCode, const char* module, const char* function, char* message, void*)
{
    qDebug() << "CVODES" << errorCode << module << function << message;
}
} // namespace

bool OdkIntegrator::create(sunindextype length)
{
    // Freeing what an earlier create built lets the integrator be created again with a new length
    // without holding two sets of objects.
    release();
    SUNContext ctx = nullptr;
    if (SUNContext_Create(nullptr, &ctx) != 0 || !ctx)
        return false;
    context_.reset(ctx);
    // BDF suits the stiff chemistry of the species equations.
    memory_.reset(CVodeCreate(CV_BDF, ctx));
    if (!memory_)
        return false;
    CVodeSetErrHandlerFn(memory_.get(), cvodesErrorToLog, nullptr);
    initial_.reset(N_VNew_Serial(length, ctx));
    output_.reset(N_VNew_Serial(length, ctx));
    work_.reset(N_VNew_Serial(length, ctx));
    if (!initial_ || !output_ || !work_)
        return false;
    // initial_ is the state CVodeInit reads; the caller fills it before initialise.
    N_VConst(0.0, initial_.get());
    N_VConst(0.0, output_.get());
    N_VConst(0.0, work_.get());
    matrix_.reset(SUNDenseMatrix(length, length, ctx));
    if (!matrix_)
        return false;
    // The dense solver takes output_ only as a template for its vector length.
    solver_.reset(SUNLinSol_Dense(output_.get(), matrix_.get(), ctx));
    // Any failing step returns false, and the objects built so far stay held until release.
    return static_cast<bool>(solver_);
}

bool OdkIntegrator::initialise(CVRhsFn rhs, CVLsJacFn jacobian, double x0, double relTol, double absTol)
{
    // create must have succeeded first.
    if (!memory_ || !solver_)
        return false;
    if (CVodeInit(memory_.get(), rhs, x0, initial_.get()) != CV_SUCCESS)
        return false;
    if (CVodeSStolerances(memory_.get(), relTol, absTol) != CV_SUCCESS)
        return false;
    if (CVodeSetLinearSolver(memory_.get(), solver_.get(), matrix_.get()) != CVLS_SUCCESS)
        return false;
    // Attaching the solver selects the difference quotients; a Jacobian replaces them.
    return !jacobian || CVodeSetJacFn(memory_.get(), jacobian) == CVLS_SUCCESS;
}

int OdkIntegrator::release()
{
    // The CVODES memory, which refers to the solver, matrix and vectors, goes first; the context
    // they were all made in goes last.
    memory_.reset();
    solver_.reset();
    matrix_.reset();
    work_.reset();
    output_.reset();
    initial_.reset();
    if (!context_)
        return 0;
    // Taking the context out of its owner keeps it from being freed twice, and returns the free's
    // code, which closeSolver reports as ODK02.
    SUNContext ctx = context_.release();
    return SUNContext_Free(&ctx);
}
