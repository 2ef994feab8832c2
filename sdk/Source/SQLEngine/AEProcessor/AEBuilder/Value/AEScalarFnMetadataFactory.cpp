// AEScalarFnMetadataFactory: the result and argument types of the built-in
// scalar functions whose types follow from the function alone or from its
// first argument. The functions whose types depend on character lengths,
// literal values or the data engine's type names are refused until their
// rules exist here.
#include "SQLEngine/AEBuilder/AEScalarFnMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

#include "DSI/DSIColumnMetadata.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    /// How the factory types one function: a fixed result, or the numeric type
    /// of the first argument; and the types it hands its arguments over in.
    enum class FnResultRule
    {
        // MakeNewMetadata throws for this rule before it fills any output.
        Unsupported,
        Fixed,
        NumericOfFirstArgument
    };

    // One row of the typing rules. RuleFor returns it by value and MakeNewMetadata turns it into
    // metadata objects.
    struct FnRule
    {
        FnResultRule m_rule;
        // Read only under the Fixed rule; the other rows carry 0 here.
        quarn_int16 m_resultType;
        // Up to two fixed argument types; 0 marks "the first argument's own
        // numeric type", -1 no entry.
        quarn_int16 m_argTypes[2];
    };

    // Maps a function id to its typing rule without looking at the call itself. An id with no case
    // of its own falls to the default and is refused, so a new function needs a row here before it
    // can be typed.
    FnRule RuleFor(QRScalarFnId in_fnId)
    {
        switch (in_fnId)
        {
        case QR_FN_ASCII:
        case QR_FN_LENGTH:
            return {FnResultRule::Unsupported, 0, {-1, -1}};
        case QR_FN_CHAR:
            // The type alone does not fix the size of the result; MakeNewMetadata sets the length
            // to 1 for this id.
            return {FnResultRule::Fixed, SQL_CHAR, {SQL_INTEGER, -1}};
        case QR_FN_CURDATE:
        case QR_FN_CURRENT_DATE:
            return {FnResultRule::Fixed, SQL_TYPE_DATE, {-1, -1}};
        case QR_FN_CURTIME:
        case QR_FN_CURRENT_TIME:
            return {FnResultRule::Fixed, SQL_TYPE_TIME, {-1, -1}};
        case QR_FN_CURRENT_TIMESTAMP:
        case QR_FN_NOW:
            return {FnResultRule::Fixed, SQL_TYPE_TIMESTAMP, {-1, -1}};
        case QR_FN_DAYOFMONTH:
        case QR_FN_DAYOFWEEK:
        case QR_FN_DAYOFYEAR:
        case QR_FN_HOUR:
        case QR_FN_MINUTE:
        case QR_FN_MONTH:
        case QR_FN_QUARTER:
        case QR_FN_SECOND:
        case QR_FN_WEEK:
        case QR_FN_WEEK_ISO:
        case QR_FN_YEAR:
            // The argument is declared as a timestamp for the whole group, so HOUR and YEAR take
            // the same argument type whatever the caller wrote.
            return {FnResultRule::Fixed, SQL_INTEGER, {SQL_TYPE_TIMESTAMP, -1}};
        case QR_FN_ACOS:
        case QR_FN_ASIN:
        case QR_FN_ATAN:
        case QR_FN_COS:
        case QR_FN_COT:
        case QR_FN_DEGREES:
        case QR_FN_EXP:
        case QR_FN_LOG:
        case QR_FN_LOG10:
        case QR_FN_RADIANS:
        case QR_FN_SIN:
        case QR_FN_SQRT:
        case QR_FN_TAN:
            return {FnResultRule::Fixed, SQL_DOUBLE, {SQL_DOUBLE, -1}};
        case QR_FN_ATAN2:
            return {FnResultRule::Fixed, SQL_DOUBLE, {SQL_DOUBLE, SQL_DOUBLE}};
        case QR_FN_PI:
        case QR_FN_RAND0:
            return {FnResultRule::Fixed, SQL_DOUBLE, {-1, -1}};
        case QR_FN_RAND1:
            return {FnResultRule::Fixed, SQL_DOUBLE, {SQL_INTEGER, -1}};
        case QR_FN_ABS:
        case QR_FN_CEILING:
        case QR_FN_FLOOR:
        case QR_FN_SIGN:
            // ABS over an INTEGER column gives an INTEGER result and one INTEGER argument; over a
            // character column both become DOUBLE.
            return {FnResultRule::NumericOfFirstArgument, 0, {0, -1}};
        case QR_FN_ROUND:
        case QR_FN_TRUNCATE:
            // ROUND over a DECIMAL column gives a DECIMAL result and the argument types DECIMAL
            // and INTEGER.
            return {FnResultRule::NumericOfFirstArgument, 0, {0, SQL_INTEGER}};
        default:
            return {FnResultRule::Unsupported, 0, {-1, -1}};
        }
    }

    // Returns a new object that the caller must own; the callers here put it straight into an
    // AutoPtr or into the argument type list.
    Support::SqlTypeMetadata* NewFnType(quarn_int16 in_sqlType)
    {
        return Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType, false, Support::TDW_BUFFER_OWNED);
    }

    /// The first argument's type when it is numeric; DOUBLE for anything else,
    /// a dynamic parameter included.
    Support::SqlTypeMetadata* NumericOfFirstArgument(AEValueList* in_arguments)
    {
        // The list pointer is null when the call was written without arguments, so both null and
        // empty end in DOUBLE.
        if ((nullptr == in_arguments) || (0 == in_arguments->GetChildCount()))
        {
            return NewFnType(SQL_DOUBLE);
        }
        AEValueExpr* first = in_arguments->GetChild(0)->GetAsValueExpr();
        // The marker test comes before the metadata is read, so a parameter gives DOUBLE even if
        // it already carries a numeric type.
        if (AE_NT_VX_PARAMETER != first->GetNodeType())
        {
            Support::SqlTypeMetadata* type = first->GetMetadata();
            if (AEUtils::IsTypeNumeric(type))
            {
                // The argument keeps its own metadata, so the caller gets a copy. Handing out the
                // pointer itself would give one object two owners.
                return type->Clone();
            }
        }
        return NewFnType(SQL_DOUBLE);
    }
}

    // Works in three steps: check the id, set the result type, then derive the argument types. The
    // outputs must come in empty. Both refusals happen before anything is written, and
    // out_columnMetadata stays null for the functions typed here.
    void AEScalarFnMetadataFactory::MakeNewMetadata(DSIExtDataEngineContext* in_context,
                                                    const quarn_wstring& in_fnName,
                                                    QRScalarFnId in_fnId,
                                                    AEValueList* in_arguments,
                                                    Support::AutoPtr<Support::SqlTypeMetadata>& out_scalarMetadata,
                                                    Support::AutoPtr<DSI::DSIColumnMetadata>& out_columnMetadata,
                                                    AESqlTypeMetadataList& out_argsMetadata)
    {
        (void)in_context;
        QUARN_ASSERT(out_argsMetadata.size() <= 0);
        QUARN_ASSERT(out_scalarMetadata.IsNull());
        QUARN_ASSERT(out_columnMetadata.IsNull());
        // The test relies on the numeric order of the enum: both bounds are included, and an id
        // outside them is reported as an invalid function name.
        if ((in_fnId < QR_FN_ASCII) || (in_fnId > QR_FN_UPPER))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SCALAR_FN_NAME, QRV_LOCALIZABLE_STRING_VEC1(in_fnName)));
        }
        const FnRule rule = RuleFor(in_fnId);
        if (FnResultRule::Unsupported == rule.m_rule)
        {
            QR_THROW_INVALID_OPERATION("MakeNewMetadata");
        }
        if (FnResultRule::Fixed == rule.m_rule)
        {
            out_scalarMetadata.Reset(NewFnType(rule.m_resultType));
            // CHAR yields a single character, so both its length and its octet length are 1.
            if (QR_FN_CHAR == in_fnId)
            {
                out_scalarMetadata->SetLengthOrIntervalPrecision(1);
                out_scalarMetadata->SetOctetLength(1);
            }
        }
        else
        {
            out_scalarMetadata.Reset(NumericOfFirstArgument(in_arguments));
        }
        // The result type must be set before this loop, because an entry of 0 copies it. The
        // entries are read in argument order.
        for (quarn_int16 argType : rule.m_argTypes)
        {
            if (-1 == argType)
            {
                // The first -1 ends the list: PI {-1, -1} adds no type, ASIN {SQL_DOUBLE, -1} adds
                // one and ATAN2 {SQL_DOUBLE, SQL_DOUBLE} adds two.
                break;
            }
            // The list gets its own clone, so the argument type and the result type can be changed
            // or freed independently.
            out_argsMetadata.emplace_back((0 == argType) ? out_scalarMetadata->Clone() : NewFnType(argType));
        }
    }

    // Applies the same id range test as MakeNewMetadata and throws the same error; the context and
    // the arguments play no part in it.
    void AEScalarFnMetadataFactory::ValidateMetadata(DSIExtDataEngineContext* in_context,
                                                     const quarn_wstring& in_fnName,
                                                     QRScalarFnId in_fnId,
                                                     AEValueList* in_arguments)
    {
        (void)in_context;
        (void)in_arguments;
        if ((in_fnId < QR_FN_ASCII) || (in_fnId > QR_FN_UPPER))
        {
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_SCALAR_FN_NAME, QRV_LOCALIZABLE_STRING_VEC1(in_fnName)));
        }
    }
}
}
