// The choice of the aggregate-function class by function id and argument type.
#include "SQLEngine/ETree/Value/ETHashAggrFnFactory.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/ICollation.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/ETree/Value/ETHashAggrFnWrapper.h"
#include "SQLEngine/ETree/ETHashAggrFunctions.h"
#include "Support/AutoPtr.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDayHourInterval.h"
#include "Support/TypedDataWrapper/TDWDayMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWHourMinuteInterval.h"
#include "Support/TypedDataWrapper/TDWHourSecondInterval.h"
#include "Support/TypedDataWrapper/TDWMinuteSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSecondInterval.h"
#include "Support/TypedDataWrapper/TDWSingleFieldInterval.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    using FnPtr = Support::AutoPtr<ETHashAggregateFn>;

    /// The numeric argument types of SUM, AVG, MIN, MAX, VAR and STDDEV:
    /// the maker's instance for the type's representation; null for any
    /// other type.
    template <typename Maker>
    FnPtr MakeNumeric(Support::SqlTypeMetadata* in_metadata, Maker&& in_make)
    {
        // Signedness matters just for the four integer types from TINYINT to BIGINT. The other
        // cases ignore the flag, so it can be read up front for any type.
        const bool isUnsigned = in_metadata->IsUnsigned();
        switch (in_metadata->GetSqlType())
        {
            // BIT takes the same unsigned byte instance as unsigned TINYINT, so a template gets no
            // hint in its type that the argument was a BIT.
            case SQL_BIT: return in_make.template operator()<quarn_uint8>();
            case SQL_TINYINT:
                return isUnsigned ? in_make.template operator()<quarn_uint8>() : in_make.template operator()<quarn_int8>();
            case SQL_SMALLINT:
                return isUnsigned ? in_make.template operator()<quarn_uint16>() : in_make.template operator()<quarn_int16>();
            case SQL_INTEGER:
                return isUnsigned ? in_make.template operator()<quarn_uint32>() : in_make.template operator()<quarn_int32>();
            case SQL_BIGINT:
                return isUnsigned ? in_make.template operator()<quarn_uint64>() : in_make.template operator()<quarn_int64>();
            case SQL_REAL: return in_make.template operator()<float>();
            // ODBC's SQL_FLOAT is a double precision type, so it goes with SQL_DOUBLE; SQL_REAL
            // alone is held in a C++ float.
            case SQL_FLOAT:
            case SQL_DOUBLE: return in_make.template operator()<double>();
            case SQL_NUMERIC:
            case SQL_DECIMAL: return in_make.template operator()<Support::TDWExactNumericType>();
            // Null means "not a number" and is no error yet: MakeNumericOrInterval goes on to the
            // interval types and Accepted turns a final null into an exception.
            default: return FnPtr();
        }
    }

    /// The interval argument types of SUM, AVG, MIN and MAX: the maker's
    /// instance for the type's interval structure; null for any other type.
    /// The single-field types share one structure, their unit being the type.
    template <typename Maker>
    FnPtr MakeInterval(Support::SqlTypeMetadata* in_metadata, Maker&& in_make)
    {
        // SQL_INTERVAL_SECOND stands apart from the other five one-field types because it has a
        // structure of its own. Adding it to the shared group would make the function read its
        // values through the wrong structure.
        switch (in_metadata->GetSqlType())
        {
            case SQL_INTERVAL_YEAR:
            case SQL_INTERVAL_MONTH:
            case SQL_INTERVAL_DAY:
            case SQL_INTERVAL_HOUR:
            case SQL_INTERVAL_MINUTE: return in_make.template operator()<Support::TDWSingleFieldInterval>();
            case SQL_INTERVAL_YEAR_TO_MONTH: return in_make.template operator()<Support::TDWYearMonthInterval>();
            case SQL_INTERVAL_DAY_TO_HOUR: return in_make.template operator()<Support::TDWDayHourInterval>();
            case SQL_INTERVAL_DAY_TO_MINUTE: return in_make.template operator()<Support::TDWDayMinuteInterval>();
            case SQL_INTERVAL_HOUR_TO_MINUTE: return in_make.template operator()<Support::TDWHourMinuteInterval>();
            case SQL_INTERVAL_SECOND: return in_make.template operator()<Support::TDWSecondInterval>();
            case SQL_INTERVAL_DAY_TO_SECOND: return in_make.template operator()<Support::TDWDaySecondInterval>();
            case SQL_INTERVAL_HOUR_TO_SECOND: return in_make.template operator()<Support::TDWHourSecondInterval>();
            case SQL_INTERVAL_MINUTE_TO_SECOND: return in_make.template operator()<Support::TDWMinuteSecondInterval>();
            default: return FnPtr();
        }
    }

    /// The numeric types, then the interval types.
    template <typename Maker>
    FnPtr MakeNumericOrInterval(Support::SqlTypeMetadata* in_metadata, Maker&& in_make)
    {
        // The maker is handed on as an lvalue both times, so the first try leaves it usable for
        // the second. The two switches have no type in common, so their order does not affect
        // which class is chosen.
        if (FnPtr fn = MakeNumeric(in_metadata, in_make))
        {
            return fn;
        }
        return MakeInterval(in_metadata, in_make);
    }

    /// The maker of a function template over (metadata, id, quantifier).
    template <template <typename> class Fn>
    auto Maker(Support::SqlTypeMetadata* in_metadata, quarn_int32 in_id, quarn_int32 in_quantifier)
    {
        // The three values are captured by copy, so the maker does not depend on this call's
        // parameters. The metadata itself is not copied, just the pointer to it. T appears in no
        // argument and so cannot be deduced, which is why callers have to spell out the template
        // operator() call.
        return [=]<typename T>() { return FnPtr(new Fn<T>(in_metadata, in_id, in_quantifier)); };
    }

    /// The algebra builds no aggregate over a type its function refuses, so
    /// a refused type here is an internal error.
    [[noreturn]] void RefuseType() { QR_THROW_INVALID_ARGUMENT(); }

    // Passes a function through unchanged and throws on null. It closes the families whose whole
    // range of types has been tried by then; MakeExtreme does not use it, since after the numbers
    // and intervals it still has more types to try.
    FnPtr Accepted(FnPtr in_fn)
    {
        if (!in_fn)
        {
            RefuseType();
        }
        return in_fn;
    }

    /// SUM and AVG of numbers and intervals; the interval types with a
    /// seconds field get the same templates' seconds forms.
    template <template <typename> class Fn>
    FnPtr MakeSumOrAvg(Support::SqlTypeMetadata* in_metadata, quarn_int32 in_id, quarn_int32 in_quantifier)
    {
        // For SUM over INTERVAL DAY, MakeNumeric gives null and MakeInterval then builds
        // Fn<TDWSingleFieldInterval>. For SUM over VARCHAR both give null and Accepted throws.
        return Accepted(MakeNumericOrInterval(in_metadata, Maker<Fn>(in_metadata, in_id, in_quantifier)));
    }

    /// VAR and STDDEV take exactly the numeric types.
    template <template <typename> class Fn>
    FnPtr MakeVariance(Support::SqlTypeMetadata* in_metadata, quarn_int32 in_id, quarn_int32 in_quantifier,
                       bool in_isPopulation)
    {
        // The shared Maker cannot be used here because these constructors take a fourth argument,
        // the population flag. MakeInterval is never tried, so an interval argument ends in the
        // exception of Accepted.
        return Accepted(MakeNumeric(in_metadata, [=]<typename T>() {
                           return FnPtr(new Fn<T>(in_metadata, in_id, in_quantifier, in_isPopulation));
                       }));
    }

    // Builds MIN or MAX, which accept the most types because their values need just an order and
    // no arithmetic. Numbers and intervals are tried first through the shared helpers, then the
    // switch covers dates, times, GUIDs, characters and binary data. It never returns null: a type
    // found in neither place throws.
    template <template <typename> class Fn>
    FnPtr MakeExtreme(AEAggrFunction* in_node, Support::SqlTypeMetadata* in_metadata, quarn_int32 in_id,
                      quarn_int32 in_quantifier)
    {
        if (FnPtr fn = MakeNumericOrInterval(in_metadata, Maker<Fn>(in_metadata, in_id, in_quantifier)))
        {
            return fn;
        }
        switch (in_metadata->GetSqlType())
        {
            // Each date and time type has two codes, the ODBC 3 one (SQL_TYPE_DATE) and the ODBC 2
            // one (SQL_DATE). Both must lead to the same wrapper, or the result would depend on
            // which code the metadata carries.
            case SQL_TYPE_DATE:
            case SQL_DATE: return Maker<Fn>(in_metadata, in_id, in_quantifier).template operator()<Support::TDWDate>();
            case SQL_TYPE_TIME:
            case SQL_TIME: return Maker<Fn>(in_metadata, in_id, in_quantifier).template operator()<Support::TDWTime>();
            case SQL_TYPE_TIMESTAMP:
            case SQL_TIMESTAMP: return Maker<Fn>(in_metadata, in_id, in_quantifier).template operator()<Support::TDWTimestamp>();
            // GUIDs order as their text does, as in a sort
            case SQL_GUID: return Maker<Fn>(in_metadata, in_id, in_quantifier).template operator()<Support::TDWGuid>();
            case SQL_CHAR:
            case SQL_VARCHAR:
            case SQL_LONGVARCHAR:
            case SQL_WCHAR:
            case SQL_WVARCHAR:
            case SQL_WLONGVARCHAR:
            {
                // The collation of the argument column orders the values;
                // a column without one orders by bytes.
                Support::AutoPtr<DSI::ICollator> collator;
                DSI::DSIColumnMetadata* column = in_node->GetColumnMetadata();
                if ((nullptr != column) && !column->m_collation.IsNull())
                {
                    // The collator is made for the encoding of the argument's own metadata. If the
                    // column or its collation is missing, the pointer stays null and is passed on
                    // that way.
                    collator = column->m_collation->CreateCollator(in_metadata->GetEncoding());
                }
                // Character values do not use the Fn template, so the function id is the one
                // argument that tells this class whether it is to keep the smallest or the largest
                // value. The collator moves into the new function.
                return FnPtr(new ETExtremeCharHashAggrFn(in_metadata, in_id, std::move(collator)));
            }
            // Binary values share the character class but are given no collator even if the column
            // has a collation. SQL_LONGVARBINARY is not listed and is therefore refused.
            case SQL_BINARY:
            case SQL_VARBINARY:
                return FnPtr(new ETExtremeCharHashAggrFn(in_metadata, in_id, Support::AutoPtr<DSI::ICollator>()));
            // RefuseType is declared noreturn, so this path needs no return value.
            default: RefuseType();
        }
    }
}

    // Picks the function class in two steps: the id chooses the family here, and the Make helpers
    // choose the instance by argument type. The result holds the argument's metadata but not the
    // operand itself, which joins it later when a state updater is created. The caller owns the
    // returned function.
    Support::AutoPtr<ETHashAggregateFn> ETHashAggrFnFactory::MakeNewHashAggrFn(AEAggrFunction* in_node,
                                                                             const std::atomic<bool>*,
                                                                             DSIExtExecutorContext* in_context)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(in_context);
        // This is the type of the argument, not of the result. It is read before the id is looked
        // at, so even a COUNT(*) node must have an operand with metadata.
        Support::SqlTypeMetadata* metadata = in_node->GetOperand()->GetMetadata();
        QUARN_ASSERT(metadata);
        const quarn_int32 id = in_node->GetAggrFnID();
        const quarn_int32 quantifier = in_node->GetSetQuantifier();
        switch (id)
        {
            case QR_FUNCT_AVG: return MakeSumOrAvg<ETAvgHashAggrFn>(metadata, id, quantifier);
            // COUNT needs no choice by type: its updater asks just whether the argument is NULL,
            // so one class serves any type.
            case QR_FUNCT_COUNT: return FnPtr(new ETCountHashAggrFn(metadata, id, quantifier));
            // COUNT(*) looks at no argument, so it is built with null metadata.
            case ET_AGGR_FN_COUNT_STAR: return FnPtr(new ETCountHashAggrFn(nullptr, id, quantifier));
            case QR_FUNCT_MAX: return MakeExtreme<ETMaxHashAggrFn>(in_node, metadata, id, quantifier);
            case QR_FUNCT_MIN: return MakeExtreme<ETMinHashAggrFn>(in_node, metadata, id, quantifier);
            case QR_FUNCT_SUM: return MakeSumOrAvg<ETSumHashAggrFn>(metadata, id, quantifier);
            // The two ids share one template, and the comparison gives the population flag: true
            // for QR_FUNCT_STDDEV_POP, false for QR_FUNCT_STDDEV. The VAR pair below works the
            // same way.
            case QR_FUNCT_STDDEV:
            case QR_FUNCT_STDDEV_POP:
                return MakeVariance<ETStdDevAggrFn>(metadata, id, quantifier, QR_FUNCT_STDDEV_POP == id);
            case QR_FUNCT_VAR:
            case QR_FUNCT_VAR_POP:
                return MakeVariance<ETVarAggrFn>(metadata, id, quantifier, QR_FUNCT_VAR_POP == id);
            // An unknown id is handled as a broken program state and not as a bad argument type,
            // so it goes to the abort routine instead of RefuseType. A new aggregate id needs its
            // own case above.
            default:
                Support::quarn_abort(__func__, __FILE__, __LINE__, "Invalid enum value %ld", static_cast<long>(id));
        }
    }

    // Builds the function and wraps it as a value node. The operand is the already built executor
    // expression, passed separately because the function takes only metadata from the algebra
    // node.
    Support::AutoPtr<ETValueExpr> ETHashAggrFnFactory::MakeNewAggrFn(AEAggrFunction* in_node,
                                                                     Support::SharedPtr<ETValueExpr> in_operand,
                                                                     const std::atomic<bool>* in_cancelFlag,
                                                                     DSIExtExecutorContext* in_context)
    {
        Support::AutoPtr<ETHashAggregateFn> fn = MakeNewHashAggrFn(in_node, in_cancelFlag, in_context);
        return Support::AutoPtr<ETValueExpr>(new ETHashAggrFnWrapper(std::move(fn), std::move(in_operand)));
    }
}
}
