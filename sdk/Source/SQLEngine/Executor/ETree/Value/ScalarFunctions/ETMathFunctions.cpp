// The approximate-numeric functions over DOUBLE: the trigonometric,
// logarithmic and angle functions, POWER, and RAND drawing from the
// executor's one random state.
#include <cmath>
#include <sql.h>
#include <sqlext.h>

#include "ETScalarFnMakers.h"
#include "SQLEngine/AETree/Value/AEScalarFnMetadataFactory.h"
#include "SQLEngine/Context/DSIExtExecutorContext.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using Support::AutoPtr;

    // Turns a scalar function choice into an executor node that computes a DOUBLE result for each
    // row. ETMakeMathScalarFn picks the node by function id and moves the choice's arguments into
    // nodes that take them. In RetrieveData, nodes with arguments first call PullAll, write NULL
    // if it returns true, and otherwise read the pulled values, validate them where a check
    // exists, and write the result. The two RAND nodes share the random state of the executor
    // context, so the order in which they are opened and read decides which draws they get.
    typedef double (*UnaryMath)(double);
    // A check has no return value, so it refuses an argument by throwing; returning normally lets
    // the computation go on.
    typedef void (*UnaryCheck)(double);

    // The tangent of 0 is 0, which would make this quotient infinite, so the node for it is built
    // with ValidateCotArgs to test the argument first.
    double Cot(double in_value) { return 1.0 / std::tan(in_value); }
    // Degrees(3.141592653589793) gives 180, up to rounding.
    double Degrees(double in_value) { return in_value * 57.29577951308232; }
    double Radians(double in_value) { return in_value * 0.017453292519943295; }
    // The std functions wrapped from here to Sqrt are overloaded for several floating types; each
    // wrapper has one plain double signature whose address fits UnaryMath.
    double Acos(double in_value) { return std::acos(in_value); }
    double Asin(double in_value) { return std::asin(in_value); }
    double Atan(double in_value) { return std::atan(in_value); }
    double Cos(double in_value) { return std::cos(in_value); }
    double Sin(double in_value) { return std::sin(in_value); }
    double Tan(double in_value) { return std::tan(in_value); }
    double Exp(double in_value) { return std::exp(in_value); }
    double Log(double in_value) { return std::log(in_value); }
    double Log10(double in_value) { return std::log10(in_value); }
    double Sqrt(double in_value) { return std::sqrt(in_value); }

    /// One function of one DOUBLE, its domain checked before it is computed.
    class ETUnaryMathFn : public ETUnaryFnT<double>
    {
    public:
        // The name is kept as a pointer and not copied, so it must outlive the node; the callers
        // here pass string literals, which do. in_check may be null for a function that accepts
        // every double.
        ETUnaryMathFn(const ETScalarFnArgTypes& in_argTypes, AutoPtr<ETValueList> in_arguments, const char16_t* in_name,
                      UnaryMath in_function, UnaryCheck in_check) :
            ETUnaryFnT(in_argTypes, std::move(in_arguments)), m_name(in_name), m_function(in_function), m_check(in_check)
        {
        }
        quarn_wstring GetLogString() const override { return quarn_wstring(m_name); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            // Arg1 is read only after PullAll has run and returned false, so a NULL argument
            // reaches neither the check nor the function.
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            const double value = Arg1();
            // The check has to precede the call because the std functions do not throw: the square
            // root of -1 would come back as a NaN and be written as a result.
            if (nullptr != m_check)
            {
                m_check(value);
            }
            return ETSetFixedResult<double>(io_request, m_function(value));
        }

    private:
        const char16_t* m_name;
        UnaryMath m_function;
        UnaryCheck m_check;
    };

    class ETATan2Fn : public ETBinaryFnT<double, double>
    {
    public:
        using ETBinaryFnT::ETBinaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETATan2Fn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                return ETSetNullResult(io_request);
            }
            AEScalarFnMetadataFactory::ValidateATan2Args(Arg1(), Arg2());
            // The first SQL argument is the ordinate and the second the abscissa, as std::atan2
            // takes them: (1, 0) gives about 1.5708, while (0, 1) gives 0.
            return ETSetFixedResult<double>(io_request, std::atan2(Arg1(), Arg2()));
        }
    };

    class ETPiFn : public ETNullaryFn
    {
    public:
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETPiFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            return ETSetFixedResult<double>(io_request, 3.141592653589793);
        }
    };

    // Exponent is the type in which the second argument is read, int or double as MakePower
    // selects. The base class depends on it, so inherited members need the this-> prefix to be
    // found.
    template <typename Exponent>
    class ETPowerFn : public ETBinaryFnT<double, Exponent>
    {
    public:
        using ETBinaryFnT<double, Exponent>::ETBinaryFnT;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETPowerFn"); }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (this->PullAll())
            {
                return ETSetNullResult(io_request);
            }
            const double base = this->Arg1();
            const Exponent exponent = this->Arg2();
            AEScalarFnMetadataFactory::ValidatePowerArgs(base, exponent);
            // Widening an int exponent loses nothing, since a double represents every 32-bit
            // integer exactly.
            const double result = std::pow(base, static_cast<double>(exponent));
            ETSetFixedResult<double>(io_request, result);
            // Overflow shows up as infinity, not as an exception from std::pow: 10 to the power
            // 400 exceeds the largest double, about 1.8e308, and ends here as a range error naming
            // POWER.
            if (std::isinf(result) && (result > 0.0))
            {
                Support::LocalizableStringVec parameters;
                parameters.emplace_back(quarn_wstring(u"POWER"));
                QR_THROW(QRSqlErrorException(QR_ERR_SCALAR_FN_RANGE_ERROR, parameters));
            }
            return false;
        }
    };

    /// RAND(): one draw per Open, served on every row until the next.
    class ETRand0Fn : public ETNullaryFn
    {
    public:
        explicit ETRand0Fn(DSIExtExecutorContext* in_context) : m_context(in_context) {}
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETRand0Fn"); }
        // Drawing here and not in RetrieveData is what keeps the value constant across rows. Each
        // further Open takes the next number and advances the shared state.
        void Open() override { m_value = m_context->DrawRandom(); }
        bool RetrieveData(ETDataRequest& io_request) override { return ETSetFixedResult<double>(io_request, m_value); }

    private:
        // Held as a plain pointer and never deleted here, so the context must outlive the node.
        DSIExtExecutorContext* m_context;
        double m_value = 0.0;
    };

    /// RAND(seed): the first draw of the sequence the seed starts, drawn again only when the seed changes.
    class ETRand1Fn : public ETUnaryFnT<int>
    {
    public:
        ETRand1Fn(const ETScalarFnArgTypes& in_argTypes, AutoPtr<ETValueList> in_arguments, DSIExtExecutorContext* in_context) :
            ETUnaryFnT(in_argTypes, std::move(in_arguments)), m_context(in_context)
        {
        }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETRand1Fn"); }
        void Open() override
        {
            // This override replaces the base Open, which therefore has to be called explicitly.
            ETUnaryFnT::Open();
            // After a reopen the first non-NULL row seeds again even if its seed equals the last
            // one, because other draws may have moved the shared state meanwhile.
            m_isCached = false;
        }
        bool RetrieveData(ETDataRequest& io_request) override
        {
            if (PullAll())
            {
                // A NULL row also ends the cached run: seeds 5, 5 seed the state once, but 5,
                // NULL, 5 seed it twice.
                m_isCached = false;
                return ETSetNullResult(io_request);
            }
            const quarn_int32 seed = Arg1();
            // The flag is needed besides the comparison: m_seed starts at 0, so a first row with
            // seed 0 would otherwise match and return the initial 0.0.
            if (!m_isCached || (seed != m_seed))
            {
                // Seeding must come directly before the draw to make the value repeatable for a
                // seed. It also restarts the state that ETRand0Fn draws from on the same context.
                // The cast wraps negatives modulo 2^32, so -1 becomes 4294967295 and distinct
                // seeds stay distinct.
                m_context->SeedRandom(static_cast<quarn_uint32>(seed));
                m_value = m_context->DrawRandom();
                m_seed = seed;
                m_isCached = true;
            }
            return ETSetFixedResult<double>(io_request, m_value);
        }

    private:
        DSIExtExecutorContext* m_context;
        double m_value = 0.0;
        // Meaningful only while m_isCached is true.
        quarn_int32 m_seed = 0;
        bool m_isCached = false;
    };

    // Moves the arguments out of io_choice, so a choice can build only one node.
    AutoPtr<ETValueExpr> Unary(ETScalarFnChoice& io_choice, const char16_t* in_name, UnaryMath in_function,
                               UnaryCheck in_check = nullptr)
    {
        return AutoPtr<ETValueExpr>(
            new ETUnaryMathFn(io_choice.m_argTypes, std::move(io_choice.m_arguments), in_name, in_function, in_check));
    }

    AutoPtr<ETValueExpr> MakePower(ETScalarFnChoice& io_choice)
    {
        const Support::SqlTypeMetadata* exponent = io_choice.m_argTypes.at(1);
        // The type of the second argument alone decides the instance; the base is read as double
        // in both.
        switch (exponent->GetSqlType())
        {
            case SQL_INTEGER:
                return AutoPtr<ETValueExpr>(new ETPowerFn<int>(io_choice.m_argTypes, std::move(io_choice.m_arguments)));
            case SQL_DOUBLE:
                return AutoPtr<ETValueExpr>(new ETPowerFn<double>(io_choice.m_argTypes, std::move(io_choice.m_arguments)));
            default:
                // No return follows, so this call must not come back.
                ETThrowInvalidSqlType(exponent);
        }
    }
}

    AutoPtr<ETValueExpr> ETMakeMathScalarFn(ETScalarFnChoice& io_choice)
    {
        switch (io_choice.m_id)
        {
            case QR_FN_ACOS:
                return Unary(io_choice, u"ETACosFn", &Acos, &AEScalarFnMetadataFactory::ValidateACosArgs);
            case QR_FN_ASIN:
                return Unary(io_choice, u"ETASinFn", &Asin, &AEScalarFnMetadataFactory::ValidateASinArgs);
            case QR_FN_ATAN:
                // The arctangent is defined for every double, so the check is left at its null
                // default.
                return Unary(io_choice, u"ETATanFn", &Atan);
            case QR_FN_ATAN2:
                return AutoPtr<ETValueExpr>(new ETATan2Fn(io_choice.m_argTypes, std::move(io_choice.m_arguments)));
            case QR_FN_COS:
                return Unary(io_choice, u"ETCosFn", &Cos);
            case QR_FN_COT:
                return Unary(io_choice, u"ETCotFn", &Cot, &AEScalarFnMetadataFactory::ValidateCotArgs);
            case QR_FN_SIN:
                return Unary(io_choice, u"ETSinFn", &Sin);
            case QR_FN_TAN:
                return Unary(io_choice, u"ETTanFn", &Tan);
            case QR_FN_EXP:
                return Unary(io_choice, u"ETExpFn", &Exp);
            case QR_FN_LOG:
                return Unary(io_choice, u"ETLogFn", &Log, &AEScalarFnMetadataFactory::ValidateLogArgs);
            case QR_FN_LOG10:
                return Unary(io_choice, u"ETLog10Fn", &Log10, &AEScalarFnMetadataFactory::ValidateLog10Args);
            case QR_FN_SQRT:
                return Unary(io_choice, u"ETSqrtFn", &Sqrt, &AEScalarFnMetadataFactory::ValidateSqrtArgs);
            case QR_FN_DEGREES:
                return Unary(io_choice, u"ETDegreesFn", &Degrees);
            case QR_FN_RADIANS:
                return Unary(io_choice, u"ETRadiansFn", &Radians);
            case QR_FN_PI:
                return AutoPtr<ETValueExpr>(new ETPiFn());
            case QR_FN_POWER:
                return MakePower(io_choice);
            case QR_FN_RAND0:
                return AutoPtr<ETValueExpr>(new ETRand0Fn(io_choice.m_context));
            case QR_FN_RAND1:
                return AutoPtr<ETValueExpr>(
                    new ETRand1Fn(io_choice.m_argTypes, std::move(io_choice.m_arguments), io_choice.m_context));
            default:
                // An id not listed gives an empty pointer and leaves the arguments in io_choice
                // unmoved, unlike an unsupported POWER exponent type, which throws.
                return AutoPtr<ETValueExpr>();
        }
    }
}
}
