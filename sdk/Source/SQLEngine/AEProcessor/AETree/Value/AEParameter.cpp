// AEParameter: dynamic parameters, their bound input and the inference of
// their type from where they stand.
#include "SQLEngine/AETree/Value/AEParameter.h"

#include <algorithm>

#include "DSI/Core/DSIConnProperties.h"
#include "SQLEngine/AETree/Value/AEAggrFunction.h"
#include "SQLEngine/AETree/Value/AECustomScalarFn.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Statement/AEInsert.h"
#include "SQLEngine/AETree/Value/AESimpleCase.h"
#include "SQLEngine/AETree/Value/AESimpleWhenClause.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AEProcedure.h"
#include "SQLEngine/AETree/Relational/AERelationalExpr.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEScalarFn.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "Support/AttributeData.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/QuarnAssert.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // A dynamic parameter has no type of its own, so its type is worked out from its place in the
    // tree when GetMetadata is first called. InitializeMetadata looks at the parent, tries the
    // argument-list rules, then asks GetSiblingMetadata for a neighbour's type, and AdoptType or
    // WidenBesideLiteral turns that into the marker's own copy. A later SetMetadata replaces the
    // inferred type with a bound one but keeps the inferred one for TakePlaceTypeForNull. The
    // static DecidingValue family works from the other side, finding the marker or NULL that
    // decides the type of a larger expression.
    quarn_uint32 ParameterConnectionNumber(DSIExtDataEngineContext* in_context, quarn_int32 in_key)
    {
        const Support::AttributeData* value = in_context->GetConnectionProperty(in_key);
        return (nullptr == value) ? 0 : value->GetUInt32Value();
    }

    /// The result among a CASE's or COALESCE's others (in_results, nulls
    /// skipped) whose type a marker among them takes: of those that are
    /// neither a marker nor the NULL keyword, which both take the type of
    /// the others, the widest number (NumericArmRank) where the first is a
    /// number, else the first; a NULL keyword only when no other result has
    /// a type of its own; null when every result is a marker.
    Support::SqlTypeMetadata* MetadataOfNode(AENode* in_node);

    // For results 7, 1.5 and a marker, the integer 7 is taken first, then the decimal 1.5 outranks
    // it and is returned. On equal rank the earlier result stays, and a later result that is no
    // number has rank 0 and cannot win.
    AENode* TypingResult(const std::vector<AENode*>& in_results)
    {
        AENode* bareNull = nullptr;
        AENode* typing = nullptr;
        int typingRank = 0;
        for (AENode* result : in_results)
        {
            // Markers are passed over before any type is asked for; asking one would start its own
            // inference, which can lead back to the marker now being typed.
            if ((nullptr == result) || AEUtils::IsParameterOrNegatedParameter(result))
            {
                continue;
            }
            if (AE_NT_VX_NULL == result->GetNodeType())
            {
                bareNull = (nullptr == bareNull) ? result : bareNull;
                continue;
            }
            if (nullptr == typing)
            {
                typing = result;
                typingRank = AEParameter::NumericArmRank(MetadataOfNode(result));
                // Rank 0 means the first typed result is no number, so it decides alone and the
                // rest need no look.
                if (0 == typingRank)
                {
                    return typing;
                }
                continue;
            }
            // Among numbers the widest decides: ? beside 7 and 1.5 is a
            // decimal whichever comes first.
            const int rank = AEParameter::NumericArmRank(MetadataOfNode(result));
            if (rank > typingRank)
            {
                typing = result;
                typingRank = rank;
            }
        }
        return (nullptr != typing) ? typing : bareNull;
    }

    /// The position of the very node in a list (not an equal one).
    bool PositionOfNode(AENode* in_list, const AENode* in_node, quarn_uint32& out_position)
    {
        const quarn_uint32 count = in_list->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            // Nodes are compared by address because IsEqual holds for two markers with the same
            // index and parameter type, which would stop the search at the wrong column.
            if (in_list->GetChild(i) == in_node)
            {
                out_position = i;
                return true;
            }
        }
        return false;
    }

    Support::SqlTypeMetadata* MetadataOfNode(AENode* in_node) { return in_node->GetAsValueExpr()->GetMetadata(); }

    /// The most digits an exact type of the engine holds.
    constexpr quarn_uint32 MAX_EXACT_PRECISION = 38;

    /// The most fraction digits of a timestamp.
    constexpr quarn_int16 MAX_FRACTION_DIGITS = 9;

}

    // Limits and settings are read from the context once and kept as plain numbers, since
    // inference runs later without a context. A property or connection value that is absent counts
    // as 0 or as off.
    AEParameter::AEParameter(quarn_uint16 in_index, bool in_useDefaultValue, DSIExtDataEngineContext* in_deContext)
        : m_index(in_index), m_useDefaultValue(in_useDefaultValue)
    {
        QUARN_ASSERT(in_deContext);
        // Index 0 is refused, and the index reserved for default-value markers is accepted only
        // together with in_useDefaultValue.
        if ((0 == in_index) || ((AE_DEFAULT_VALUE_MARKER_INDEX == in_index) && !in_useDefaultValue))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_maxBinaryLiteralLen = ParameterConnectionNumber(in_deContext, DSI::DSI_CONN_MAX_BINARY_LITERAL_LEN);
        m_maxCharLiteralLen = ParameterConnectionNumber(in_deContext, DSI::DSI_CONN_MAX_CHAR_LITERAL_LEN);
        const Support::AttributeData* widen = in_deContext->GetProperty(DSIEXT_DATAENGINE_USE_MAX_LITERAL_LENGTHS);
        m_useMaxLiteralLengths = (nullptr != widen) && (quarn_wstring(u"Y") == widen->GetWStringValue());
        const Support::AttributeData* textLength = in_deContext->GetProperty(DSIEXT_DATAENGINE_TEXT_PARAMETER_LENGTH);
        m_textParameterLen = (nullptr == textLength) ? 0 : textLength->GetUInt32Value();
        const Support::AttributeData* decimalScale = in_deContext->GetProperty(DSIEXT_DATAENGINE_DECIMAL_PARAMETER_SCALE);
        // The cap is applied while the value is still unsigned and 32 bits wide, so a setting of
        // 100000 becomes 38 instead of wrapping in the 16-bit cast.
        m_decimalParameterScale = static_cast<quarn_int16>(
            std::min<quarn_uint32>((nullptr == decimalScale) ? 0 : decimalScale->GetUInt32Value(), MAX_EXACT_PRECISION));
        m_containsParameter = true;
        m_colMetadata->m_collatingCoercibility = 0;
    }

    // A clone keeps the binding state and points at the same input data as its source. The type of
    // the place is cloned separately below, so that either node can replace its own.
    AEParameter::AEParameter(const AEParameter& in_other)
        : AETerminalExprT<AEValueExpr>(in_other),
          m_paramType(in_other.m_paramType),
          m_inputData(in_other.m_inputData),
          m_outputData(in_other.m_outputData),
          m_sourceValue(in_other.m_sourceValue),
          m_index(in_other.m_index),
          m_inputLength(in_other.m_inputLength),
          m_maxCharLiteralLen(in_other.m_maxCharLiteralLen),
          m_maxBinaryLiteralLen(in_other.m_maxBinaryLiteralLen),
          m_textParameterLen(in_other.m_textParameterLen),
          m_decimalParameterScale(in_other.m_decimalParameterScale),
          m_nullable(in_other.m_nullable),
          m_hasDefault(in_other.m_hasDefault),
          m_useDefaultValue(in_other.m_useDefaultValue),
          m_isVariable(in_other.m_isVariable),
          m_useMaxLiteralLengths(in_other.m_useMaxLiteralLengths),
          m_typedByBinding(in_other.m_typedByBinding),
          m_isBoundToNull(in_other.m_isBoundToNull),
          m_typedForNull(in_other.m_typedForNull),
          m_typedByValue(in_other.m_typedByValue),
          m_typedByNeighbour(in_other.m_typedByNeighbour),
          m_typedBesideArgument(in_other.m_typedBesideArgument)
    {
        if (!in_other.m_inferredType.IsNull())
        {
            m_inferredType.Reset(in_other.m_inferredType->Clone());
        }
    }

    AEParameter::~AEParameter() = default;

    void AEParameter::AcceptVisitor(AENodeVisitor& in_visitor) { in_visitor.VisitParameter(this); }

    AEParameter* AEParameter::Clone() const { return new AEParameter(*this); }

    quarn_wstring AEParameter::GetLogString() const { return quarn_wstring(u"AEParameter"); }

    // Two nodes are equal when index and parameter type agree; their inferred or bound types play
    // no part. NullTestedValueType relies on this to recognise the same marker in a condition and
    // in a result.
    bool AEParameter::IsEqual(const AENode* in_another) const
    {
        QUARN_ASSERT(in_another);
        if (AE_NT_VX_PARAMETER != in_another->GetNodeType())
        {
            return false;
        }
        const AEParameter* other = in_another->GetAsValueExpr()->GetAsParameter();
        return (m_index == other->m_index) && (m_paramType == other->m_paramType);
    }

    // Inference waits until the first request, because the answer depends on the parent and
    // siblings, which have to be in place by then. The result is kept, so later changes to the
    // surroundings are not noticed by this call.
    Support::SqlTypeMetadata* AEParameter::GetMetadata()
    {
        if (m_typeMetadata.IsNull())
        {
            InitializeMetadata();
        }
        return m_typeMetadata.Get();
    }

    // Gives the marker the type of its bound value and takes over in_metadata. Null is refused.
    void AEParameter::SetMetadata(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata)
    {
        if (in_metadata.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        // Only the first binding saves the place's type. On a second binding m_typeMetadata
        // already holds a bound type, and saving that would lose what the place had asked for.
        if (!m_typedByBinding && m_inferredType.IsNull() && !m_typeMetadata.IsNull())
        {
            // The type the place gave (built with the tree or described);
            // a marker nothing asked the type of has none to keep.
            m_inferredType.Reset(m_typeMetadata->Clone());
        }
        m_typeMetadata = std::move(in_metadata);
        m_typedByBinding = true;
        // A fresh binding ends the state that TakePlaceTypeForNull set.
        m_typedForNull = false;
        m_colMetadata->m_columnLength = m_typeMetadata->GetLengthOrIntervalPrecision();
    }

    // Puts the inferred type back in place of the bound one. A clone is used so that
    // m_inferredType survives for the next binding; when none was saved, the current type stays.
    void AEParameter::TakePlaceTypeForNull()
    {
        if (m_inferredType.IsNull())
        {
            return;
        }
        m_typeMetadata.Reset(m_inferredType->Clone());
        m_typedForNull = true;
        m_colMetadata->m_columnLength = m_typeMetadata->GetLengthOrIntervalPrecision();
    }

    // Reading the value of a marker flagged as a variable is an error, so callers have to settle
    // that before they ask. The length comes back exactly as SetInputData stored it.
    Support::SqlData* AEParameter::GetInputData(quarn_int32& out_length) const
    {
        if (m_isVariable)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_CANNOT_QUERY_PARAMETER_VALUE_DURING_PASSDOWN));
        }
        out_length = m_inputLength;
        return m_inputData;
    }

    void AEParameter::SetInputData(Support::SqlData* in_data, quarn_int32 in_length)
    {
        m_inputData = in_data;
        m_inputLength = in_length;
    }

    // True for a NULL keyword or a marker bound to NULL, also when it sits under a rename, MIN,
    // MAX or a one-column sub-query: MIN(NULL) counts. A null pointer, or an expression
    // DecidingValue cannot see through, gives false.
    bool AEParameter::IsTypelessNull(AENode* in_value)
    {
        AENode* value = DecidingValue(in_value, nullptr);
        if (nullptr == value)
        {
            return false;
        }
        return (AE_NT_VX_NULL == value->GetNodeType()) || IsMarkerBoundToNull(value);
    }

    bool AEParameter::IsMarkerBoundToNull(AENode* in_value)
    {
        AENode* value = DecidingValue(in_value, nullptr);
        return (nullptr != value) && (AE_NT_VX_PARAMETER == value->GetNodeType()) &&
               value->GetAsValueExpr()->GetAsParameter()->IsBoundToNull();
    }

    bool AEParameter::UseDefaultValue() const
    {
        if (m_isVariable)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_CANNOT_QUERY_PARAMETER_VALUE_DURING_PASSDOWN));
        }
        return m_useDefaultValue;
    }

    // Replaces the current type outright, which frees the old one: a caller that still needs its
    // precision or scale has to read them first.
    void AEParameter::AdoptNewType(quarn_int16 in_sqlType, bool in_isUnsigned)
    {
        m_typeMetadata.Reset(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            in_sqlType, in_isUnsigned, Support::TDW_BUFFER_OWNED));
        m_colMetadata->m_columnLength = m_typeMetadata->GetLengthOrIntervalPrecision();
    }

    // Tells whether a neighbour is a literal whose own digits would be too tight a type for the
    // marker. Numbers and timestamps qualify; text does not, since AdoptType widens that by
    // length.
    bool AEParameter::IsWideningLiteral(AENode* in_value)
    {
        AENode* node = in_value;
        while ((nullptr != node) && (AE_NT_VX_RENAME == node->GetNodeType()))
        {
            node = node->GetChild(0);
        }
        // One sign is looked through, so -5 is treated like 5; a second sign beneath it leaves a
        // node that is no literal and gives false.
        if ((nullptr != node) && (AE_NT_VX_NEGATE == node->GetNodeType()) && (0 < node->GetChildCount()))
        {
            node = node->GetChild(0);
        }
        if ((nullptr == node) || (AE_NT_VX_LITERAL != node->GetNodeType()))
        {
            return false;
        }
        const Support::SqlTypeMetadata* type = MetadataOfNode(node);
        return (nullptr != type) && (type->IsExactNumericType() || type->IsIntegerType() ||
                                     type->IsApproximateNumericType() || (SQL_TYPE_TIMESTAMP == type->GetSqlType()));
    }

    // Orders the numeric types from narrow to wide, with approximate types above exact ones: an
    // INTEGER gives 3, a DECIMAL 5, a DOUBLE 7. Zero stands for a missing type or one that is no
    // number, and TypingResult depends on that meaning.
    int AEParameter::NumericArmRank(const Support::SqlTypeMetadata* in_type)
    {
        if (nullptr == in_type)
        {
            return 0;
        }
        switch (in_type->GetSqlType())
        {
            case SQL_TINYINT: return 1;
            case SQL_SMALLINT: return 2;
            case SQL_INTEGER: return 3;
            case SQL_BIGINT: return 4;
            case SQL_DECIMAL:
            case SQL_NUMERIC: return 5;
            case SQL_REAL: return 6;
            case SQL_FLOAT:
            case SQL_DOUBLE: return 7;
            default: return 0;
        }
    }

    // Besides returning the neighbour's type, this records whether the neighbour is a widening
    // literal. InitializeMetadata reads the flag afterwards, so the last call made during a search
    // is the one that counts.
    Support::SqlTypeMetadata* AEParameter::NeighbourType(AENode* in_node)
    {
        m_besideNumericLiteral = AEParameter::IsWideningLiteral(in_node);
        return MetadataOfNode(in_node);
    }

    // Works on the type just adopted from a literal and replaces it by the widest of its kind, so
    // that the marker beside 5 also takes values longer than one digit. Integers become BIGINT; a
    // type that is neither a number nor a timestamp is left as it is.
    void AEParameter::WidenBesideLiteral()
    {
        const Support::SqlTypeMetadata* literal = m_typeMetadata.Get();
        const quarn_int16 sqlType = literal->GetSqlType();
        if ((SQL_DECIMAL == sqlType) || (SQL_NUMERIC == sqlType))
        {
            // Precision and scale are taken out before AdoptNewType frees the literal's type. For
            // 1.5 with a configured scale of 10 the result is precision 38 and scale 10; with a
            // configured scale of 0 it keeps scale 1. The scale is held to the precision.
            const quarn_int16 precision =
                std::max<quarn_int16>(literal->GetPrecision(), static_cast<quarn_int16>(MAX_EXACT_PRECISION));
            const quarn_int16 scale = std::min<quarn_int16>(
                std::max<quarn_int16>(literal->GetScale(), m_decimalParameterScale), precision);
            AdoptNewType(sqlType, false);
            m_typeMetadata->SetPrecision(precision);
            m_typeMetadata->SetScale(scale);
            m_typeMetadata->SetLengthOrIntervalPrecision(static_cast<quarn_uint32>(precision));
            m_colMetadata->m_columnLength = static_cast<quarn_uint32>(precision);
        }
        else if (literal->IsApproximateNumericType())
        {
            AdoptNewType(SQL_DOUBLE, false);
        }
        else if (SQL_TYPE_TIMESTAMP == sqlType)
        {
            // The precision of a date-time is its fraction digits.
            AdoptNewType(SQL_TYPE_TIMESTAMP, false);
            m_typeMetadata->SetPrecision(MAX_FRACTION_DIGITS);
            // The text form yyyy-mm-dd hh:mm:ss. takes 20 characters, and nine fraction digits
            // bring it to 29.
            m_typeMetadata->SetLengthOrIntervalPrecision(20 + MAX_FRACTION_DIGITS);
            m_colMetadata->m_columnLength = 20 + MAX_FRACTION_DIGITS;
        }
        else if (!literal->IsExactNumericType() && !literal->IsIntegerType())
        {
            return;
        }
        else
        {
            AdoptNewType(SQL_BIGINT, false);
        }
    }

    // Builds a separate type from in_source, with the lengths the caller chose, and installs it
    // only when complete. With in_widen false the lengths are kept as given; with it true,
    // character and binary types may grow but do not shrink.
    void AEParameter::AdoptType(const Support::SqlTypeMetadata* in_source, quarn_uint32 in_length,
                                quarn_uint32 in_octetLength, bool in_widen)
    {
        quarn_int16 sqlType = in_source->GetSqlType();
        if (in_widen && (0 != m_textParameterLen) && (in_source->IsCharacterType() || in_source->IsWideCharacterType()))
        {
            // What a marker beside a literal (or under a CAST) takes is text of
            // any length a text column takes; the literal's own length, fixed,
            // would have a client that binds the description refuse a longer
            // value.
            if (SQL_CHAR == sqlType)
            {
                sqlType = SQL_VARCHAR;
            }
            else if (SQL_WCHAR == sqlType)
            {
                sqlType = SQL_WVARCHAR;
            }
            if ((SQL_VARCHAR == sqlType) || (SQL_WVARCHAR == sqlType))
            {
                // A CHAR of length 3 with a configured text length of 255 is by now a VARCHAR and
                // gets length 255, while a length of 400 stays 400. A configured length of 0
                // switches this step off, including the change from fixed to varying.
                in_octetLength = std::max(in_octetLength, m_textParameterLen);
                in_length = std::max(in_length, m_textParameterLen);
            }
        }
        Support::AutoPtr<Support::SqlTypeMetadata> type(
            Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                sqlType, in_source->IsUnsigned(), Support::TDW_BUFFER_OWNED));
        type->SetPrecision(in_source->GetPrecision());
        type->SetScale(in_source->GetScale());
        if (in_widen)
        {
            if (in_source->IsCharacterType())
            {
                if (m_useMaxLiteralLengths)
                {
                    in_length = std::max(in_length, m_maxCharLiteralLen);
                    in_octetLength = std::max(in_octetLength, m_maxCharLiteralLen);
                }
            }
            else if (in_source->IsWideCharacterType())
            {
                if (m_useMaxLiteralLengths)
                {
                    in_length = std::max(in_length, m_maxCharLiteralLen);
                }
                // The byte count follows from the final character length, so it has to come after
                // both widenings: 255 characters at 2 bytes give 510. The product is formed in 64
                // bits and capped, because a length near the 32-bit limit would otherwise wrap to
                // a small number.
                const quarn_uint64 bytes =
                    static_cast<quarn_uint64>(in_length) * Support::EncodingInfo::GetNumBytesInCodeUnit(type->GetEncoding());
                in_octetLength = static_cast<quarn_uint32>(std::min<quarn_uint64>(bytes, 0xFFFFFFFFu));
            }
            else if (in_source->IsBinaryType() && m_useMaxLiteralLengths)
            {
                in_length = std::max(in_length, m_maxBinaryLiteralLen);
                in_octetLength = std::max(in_octetLength, m_maxBinaryLiteralLen);
            }
        }
        type->SetLengthOrIntervalPrecision(in_length);
        type->SetOctetLength(in_octetLength);
        m_typeMetadata = std::move(type);
        // The column face reports the size from the description's length.
        m_colMetadata->m_columnLength = in_length;
    }

    // Tries the rules from the most specific to the most general: no parent, an owner of the
    // argument list that declares types, TOP, then a neighbour. Where nothing gives a type the
    // marker is an INTEGER. The type must still be unset on entry.
    void AEParameter::InitializeMetadata()
    {
        QUARN_ASSERT(m_typeMetadata.IsNull());
        AENode* parent = GetParent();
        if (nullptr == parent)
        {
            // A marker standing alone has no surroundings to take a type from.
            AdoptNewType(SQL_INTEGER, false);
            return;
        }
        if (AE_NT_VALUELIST == parent->GetNodeType())
        {
            AENode* owner = parent->GetParent();
            // A list may not have been attached to its owner yet. The marker is then typed from
            // the other list elements below, and TakeArgumentType can repeat the inference later.
            if ((nullptr != owner) && InferFromArgumentList(parent, owner))
            {
                return;
            }
        }
        if (AE_NT_RX_TOP == parent->GetNodeType())
        {
            // The count (or skip) of a TOP: a fraction for a percentage, else a row count.
            AdoptNewType(parent->GetAsRelationalExpr()->GetAsTop()->IsPercent() ? SQL_DOUBLE : SQL_BIGINT,
                         true);
            return;
        }
        // Cleared before the search, since several paths through GetSiblingMetadata return a type
        // without calling NeighbourType and would leave an old answer standing.
        m_besideNumericLiteral = false;
        Support::SqlTypeMetadata* sibling = GetSiblingMetadata(parent, this);
        if (nullptr == sibling)
        {
            // Reached for ? + ? or for an aggregate's argument, where no neighbour has a type to
            // offer.
            AdoptNewType(SQL_INTEGER, false);
            // SUM and AVG add numbers: a value bound as text is read as one.
            if (AE_NT_VX_AGGR_FN == parent->GetNodeType())
            {
                const QRAggrFnId function = parent->GetAsValueExpr()->GetAsAggrFunction()->GetAggrFnID();
                m_typedByNeighbour = (QR_FUNCT_SUM == function) || (QR_FUNCT_AVG == function);
            }
            return;
        }
        AdoptType(sibling, sibling->GetLengthOrIntervalPrecision(), sibling->GetOctetLength(), true);
        // The sibling may point at the type held in m_placeType, so that is released only after
        // AdoptType has copied it.
        m_placeType.Reset();
        if (m_besideNumericLiteral)
        {
            WidenBesideLiteral();
        }
        AENode* below = this;
        AENode* place = parent;
        // Signs and renames are climbed so that x + -? is judged by the addition. The variable
        // below keeps the direct child of the place reached, which the cases compare with the THEN
        // and ELSE positions.
        while (((AE_NT_VX_NEGATE == place->GetNodeType()) || (AE_NT_VX_RENAME == place->GetNodeType())) &&
               (nullptr != place->GetParent()))
        {
            below = place;
            place = place->GetParent();
        }
        // Records whether the type was merely taken over from a neighbour in arithmetic or among
        // the results of a CASE. In a comparison the flag stays false.
        switch (place->GetNodeType())
        {
        case AE_NT_VX_ADD:
        case AE_NT_VX_SUBTRACT:
        case AE_NT_VX_MULTIPLY:
        case AE_NT_VX_DIVIDE:
        case AE_NT_VX_SEARCHEDCASE:
        case AE_NT_BX_NULL:
            // A marker COALESCE tests for NULL is the one it gives: the two
            // nodes of its number hold one value.
            m_typedByNeighbour = true;
            break;
        case AE_NT_VX_SEARCHEDWHENCLAUSE:
        case AE_NT_VX_SIMPLEWHENCLAUSE:
            // A THEN result; a simple CASE's WHEN value is compared.
            m_typedByNeighbour = (place->GetChild(1) == below);
            break;
        case AE_NT_VX_SIMPLECASE:
            // The ELSE result; the operand is compared.
            m_typedByNeighbour = (3 == place->GetChildCount()) && (place->GetChild(2) == below);
            break;
        default:
            m_typedByNeighbour = false;
            break;
        }
        // Remembers a number type guessed from a literal in a list that has no owner yet, as with
        // the arguments 5 and ? before their function exists. This is the only state
        // TakeArgumentType acts on.
        m_typedBesideArgument = (AE_NT_VALUELIST == parent->GetNodeType()) && (nullptr == parent->GetParent()) &&
                                m_besideNumericLiteral &&
                                (m_typeMetadata->IsExactNumericType() || m_typeMetadata->IsIntegerType() ||
                                 m_typeMetadata->IsApproximateNumericType());
    }

    // Repeats the inference once the argument list has its owner, whose declared argument types
    // then come before the literal beside the marker. Returns false and changes nothing when the
    // type was not such a guess, was bound, or has not been asked for.
    bool AEParameter::TakeArgumentType()
    {
        if (!m_typedBesideArgument || m_typedByBinding || m_typeMetadata.IsNull())
        {
            return false;
        }
        // The old type has to go first, because InitializeMetadata requires that none is set. The
        // flags are cleared as well, since its early returns do not touch them.
        m_typeMetadata.Reset();
        m_typedByNeighbour = false;
        m_typedBesideArgument = false;
        InitializeMetadata();
        return true;
    }

    // Lets a caller that knows the opposite side impose its type. It is copied and widened like a
    // sibling's, and the flag for a type taken from a neighbour is dropped.
    void AEParameter::TakeTypeOfCounterpart(const Support::SqlTypeMetadata* in_type)
    {
        QUARN_ASSERT(in_type);
        AdoptType(in_type, in_type->GetLengthOrIntervalPrecision(), in_type->GetOctetLength(), true);
        m_placeType.Reset();
        m_typedByNeighbour = false;
    }

    // Does the same for a marker buried under other nodes and then brings those nodes up to date.
    // in_besideLiteral asks for the widening a literal calls for, and in_isArm says whether the
    // marker counts as typed by its neighbour.
    void AEParameter::TakeTypeOfCounterpart(const Support::SqlTypeMetadata* in_type,
                                            const std::vector<AENode*>& in_between, bool in_besideLiteral,
                                            bool in_isArm)
    {
        TakeTypeOfCounterpart(in_type);
        if (in_besideLiteral)
        {
            WidenBesideLiteral();
        }
        // Set after the shorter overload, which clears it.
        m_typedByNeighbour = in_isArm;
        // The nodes are expected innermost first, the order DecidingValue delivers, so that each
        // derives its type from a child that is already refreshed.
        for (AENode* node : in_between)
        {
            node->UpdateMetadata(nullptr);
        }
    }

    // Walks down to the value whose type the whole expression shows, through renames, proxies,
    // MIN, MAX and sub-queries with one column. Null comes back when the way down is not of that
    // kind, or when in_value is null. out_between is optional and receives the aggregates and
    // sub-queries passed.
    AENode* AEParameter::DecidingValue(AENode* in_value, std::vector<AENode*>* out_between)
    {
        std::vector<AENode*> between;
        AENode* node = in_value;
        while (nullptr != node)
        {
            switch (node->GetNodeType())
            {
            case AE_NT_VX_RENAME:
                node = node->GetChild(0);
                break;
            case AE_NT_VX_PROXYCOLUMN:
            {
                // Above an aggregation the select list reads the aggregate
                // through a proxy, which describes itself as that aggregate
                // (a copy of the tree knows it only as the relation's column).
                AEProxyColumn* proxy = node->GetAsValueExpr()->GetAsProxyColumn();
                node = proxy->GetRefExpr();
                if (nullptr == node)
                {
                    // If the column is no value expression the cast gives null, which ends the
                    // loop and makes the result null.
                    node = dynamic_cast<AEValueExpr*>(proxy->GetColumn());
                }
                break;
            }
            case AE_NT_VX_AGGR_FN:
            {
                const QRAggrFnId function = node->GetAsValueExpr()->GetAsAggrFunction()->GetAggrFnID();
                // MIN and MAX give back one of their input values, so the type passes through;
                // COUNT or SUM compute something else and end the search.
                if ((QR_FUNCT_MAX != function) && (QR_FUNCT_MIN != function))
                {
                    return nullptr;
                }
                between.push_back(node);
                node = node->GetChild(0);
                break;
            }
            case AE_NT_VX_SUBQUERY:
            {
                AENode* query = node->GetChild(0);
                if ((nullptr == query) || (AE_NT_RX_PROJECT != query->GetNodeType()))
                {
                    return nullptr;
                }
                AEValueList* list = query->GetAsRelationalExpr()->GetAsProject()->GetProjectionList();
                // With two or more columns no single one decides the type.
                if (1 != list->GetChildCount())
                {
                    return nullptr;
                }
                between.push_back(node);
                node = list->GetChild(0);
                break;
            }
            default:
                if (nullptr != out_between)
                {
                    // The walk collects from the outside in; the list is reversed here so that it
                    // can be refreshed from the inside out. It is written only when a value is
                    // found, so on a null result the caller's vector is as it was.
                    out_between->assign(between.rbegin(), between.rend());
                }
                return node;
            }
        }
        return nullptr;
    }

    // Narrows DecidingValue to a real marker, leaving out the default-value marker. out_between
    // may have been filled even when the result is null, because the kind of the value is checked
    // only afterwards.
    AEParameter* AEParameter::DecidingMarker(AENode* in_value, std::vector<AENode*>* out_between)
    {
        AENode* value = DecidingValue(in_value, out_between);
        if ((nullptr == value) || (AE_NT_VX_PARAMETER != value->GetNodeType()))
        {
            return nullptr;
        }
        AEParameter* marker = value->GetAsValueExpr()->GetAsParameter();
        return marker->IsDefaultValueMarker() ? nullptr : marker;
    }

    // Types the marker from what the list's owner declares for its position. Returning false
    // leaves the type unset and sends InitializeMetadata on to the sibling rules.
    bool AEParameter::InferFromArgumentList(AENode* in_list, AENode* in_owner)
    {
        switch (in_owner->GetNodeType())
        {
        case AE_NT_VX_SCALAR_FN:
        case AE_NT_VX_CAST_FN:
        case AE_NT_VX_CUSTOM_SCALAR_FN:
        {
            quarn_uint32 position = 0;
            AEValueList* list = in_list->GetAsValueList();
            if (!list->FindNode(this, 0, list->GetChildCount(), position))
            {
                QR_THROW_LOGIC_ERROR();
            }
            AEValueExpr* function = in_owner->GetAsValueExpr();
            // For CAST(? AS CHAR(3)) with a configured text length of 255, the marker is described
            // as VARCHAR(255).
            if ((AE_NT_VX_CAST_FN == in_owner->GetNodeType()) && (0 == position))
            {
                // The value a CAST converts is described as the type it is
                // converted to; a character type as long as a text column at
                // the least, since the CAST itself cuts it.
                const Support::SqlTypeMetadata* target = function->GetMetadata();
                AdoptType(target, target->GetLengthOrIntervalPrecision(), target->GetOctetLength(), true);
                return true;
            }
            const Support::SqlTypeMetadata* declared = nullptr;
            if (AE_NT_VX_CUSTOM_SCALAR_FN == in_owner->GetNodeType())
            {
                const std::vector<Support::SqlTypeMetadata*>& inputs = function->GetAsCustomScalarFn()->GetInputMetadata();
                declared = (position < inputs.size()) ? inputs[position] : nullptr;
            }
            else
            {
                const AESqlTypeMetadataList& arguments = function->GetAsScalarFn()->GetArgsMetadata();
                declared = (position < arguments.size()) ? arguments[position].Get() : nullptr;
            }
            // A function that declares fewer types than it was given arguments is an internal
            // error, not a case for the INTEGER fallback.
            if (nullptr == declared)
            {
                QR_THROW_LOGIC_ERROR();
            }
            // The text a built-in function takes is described as long as a
            // text column, as a marker beside a literal is: a client that
            // sizes its buffers from the description sends what a column takes.
            const bool text = (AE_NT_VX_SCALAR_FN == in_owner->GetNodeType()) && declared->IsAnyCharacterType();
            AdoptType(declared, declared->GetLengthOrIntervalPrecision(), declared->GetOctetLength(), text);
            // In MOD(?, 7) the marker is at position 0, and 1 - 0 picks the 7; at position 1 it
            // picks child 0. The subtraction is valid only because the list is checked to hold two
            // children first.
            if ((AE_NT_VX_SCALAR_FN == in_owner->GetNodeType()) &&
                (QR_FN_MOD == function->GetAsScalarFn()->GetScalarFnID()) && (2 == list->GetChildCount()) &&
                AEParameter::IsWideningLiteral(list->GetChild(1 - position)) &&
                (declared->IsExactNumericType() || declared->IsIntegerType() || declared->IsApproximateNumericType()))
            {
                // MOD gives its arguments the type of the two together: a
                // literal beside the marker would hold the marker to the
                // literal's digits.
                WidenBesideLiteral();
            }
            return true;
        }
        case AE_NT_RX_PROCEDURE:
            InferFromProcedure(in_list, in_owner->GetAsRelationalExpr()->GetAsProcedure());
            return true;
        case AE_NT_RX_TABLECONSTRUCTOR:
        case AE_NT_RX_INSERTIONTABLE:
            // Outside an INSERT there are no target columns, so the marker is typed from its
            // siblings instead.
            if ((nullptr == in_owner->GetParent()) || (AE_NT_STMT_INSERT != in_owner->GetParent()->GetNodeType()))
            {
                return false;
            }
            InitializeInsertParameter();
            return true;
        default:
            return false;
        }
    }

    // Matches the marker's place in the call with the procedure's parameter descriptions. Besides
    // the type it takes over the direction, the default and, where there is one, the name.
    void AEParameter::InferFromProcedure(AENode* in_list, AEProcedure* in_procedure)
    {
        quarn_uint32 position = 0;
        if (!PositionOfNode(in_list, this, position))
        {
            QR_THROW_LOGIC_ERROR();
        }
        const bool marker = in_procedure->IsReturnValueArgumentGiven();
        const bool returns = in_procedure->GetProcedure()->HasReturnValue();
        // The descriptions count the return value as entry 0 when the procedure has one, while the
        // call may or may not spell it out. Positions are shifted only where the two disagree.
        if (marker && !returns)
        {
            if (0 == position)
            {
                // The return-value marker of a procedure that returns nothing.
                AdoptNewType(SQL_INTEGER, false);
                m_paramType = DSI_PARAM_OUTPUT;
                return;
            }
            // Position 0 has returned above, so this cannot go below zero: in ? = call p(?) the
            // second marker moves from 1 to 0.
            --position;
        }
        else if (returns && !marker)
        {
            // In call p(?) for a procedure that returns a value, the first argument moves from 0
            // to 1, past the return value.
            ++position;
        }
        const AESqlTypeMetadataList& expected = in_procedure->GetExpectedArgMetadata();
        const std::vector<DSIExtParameterMetadata*>* declared = in_procedure->GetProcedure()->GetParameters();
        // Both lists are checked with the shifted position, as the shift can move it past the end.
        if ((position >= expected.size()) || !expected[position] || (nullptr == declared) || (position >= declared->size()))
        {
            QR_THROW_LOGIC_ERROR();
        }
        const Support::SqlTypeMetadata* type = expected[position].Get();
        // No widening here: the marker is described with the lengths the procedure declares.
        AdoptType(type, type->GetLengthOrIntervalPrecision(), type->GetOctetLength(), false);
        const DSIExtParameterMetadata* description = (*declared)[position];
        m_hasDefault = description->HasDefaultValue();
        m_paramType = description->GetParameterType();
        if (0 < description->GetName().GetLength())
        {
            m_colMetadata->m_name = description->GetName();
            m_colMetadata->m_unnamed = false;
        }
    }

    // Climbs from the row to the rows to the INSERT and takes the type of the column at the same
    // position. A tree of another shape is reported as invalid.
    Support::SqlTypeMetadata* AEParameter::InitializeInsertParameter()
    {
        AENode* row = GetParent();
        AENode* rows = (nullptr == row) ? nullptr : row->GetParent();
        AENode* statement = (nullptr == rows) ? nullptr : rows->GetParent();
        quarn_uint32 position = 0;
        if ((nullptr == statement) || (AE_NT_STMT_INSERT != statement->GetNodeType()) ||
            !PositionOfNode(row, this, position))
        {
            AE_THROW_INVALID_AET();
        }
        TakeInsertColumnType(statement->GetAsStatement()->GetAsInsert(), position);
        return m_typeMetadata.Get();
    }

    // Uses the written column list when there is one, so that in INSERT INTO t (b, a) position 0
    // means b; without a list the position counts the table's own columns. A value beyond the last
    // column is an error in both cases.
    void AEParameter::TakeInsertColumnType(AEInsert* in_insert, quarn_uint32 in_position)
    {
        QUARN_ASSERT(in_insert);
        AEValueList* columns = in_insert->GetInsertColumnList();
        Support::SqlTypeMetadata* type = nullptr;
        quarn_uint32 length = 0;
        quarn_uint32 octetLength = 0;
        if (0 < columns->GetChildCount())
        {
            if (in_position >= columns->GetChildCount())
            {
                AE_THROW_INVALID_AET();
            }
            AEValueExpr* column = columns->GetChild(in_position)->GetAsValueExpr();
            type = column->GetMetadata();
            const quarn_unsigned_native size = column->GetColumnSize();
            // The size may be 64 bits wide and is capped, not cut, on its way to 32 bits.
            length = static_cast<quarn_uint32>(std::min<quarn_unsigned_native>(size, 0xFFFFFFFFu));
            octetLength = length;
            m_nullable = column->GetColumnMetadata()->m_nullable;
        }
        else
        {
            AETable* table = in_insert->GetLeftOperand();
            if (in_position >= table->GetColumnCount())
            {
                AE_THROW_INVALID_AET();
            }
            DSI::IColumn* column = table->GetColumn(static_cast<quarn_uint16>(in_position));
            type = column->GetMetadata();
            const quarn_unsigned_native size = column->GetColumnMetadata()->m_columnLength;
            length = static_cast<quarn_uint32>(std::min<quarn_unsigned_native>(size, 0xFFFFFFFFu));
            octetLength = length;
            m_nullable = column->GetColumnMetadata()->m_nullable;
        }
        if (nullptr == type)
        {
            AE_THROW_INVALID_AET();
        }
        // For an interval the length field carries the leading precision, so the column's size is
        // replaced by the value from its type.
        if (Support::GetProcessSqlDataTypeUtilities()->IsIntervalType(type->GetSqlType()))
        {
            length = type->GetLengthOrIntervalPrecision();
        }
        // The octet length passed in equals the character length; for wide text AdoptType computes
        // it again in bytes.
        AdoptType(type, length, octetLength, true);
        m_placeType.Reset();
        m_typedByNeighbour = false;
    }

    // Finds the type the marker should follow, or null when the place offers none. in_previousNode
    // is the child the search came from and must not be asked again. The pointer returned still
    // belongs to the neighbour or to m_placeType, so the caller has to copy it.
    Support::SqlTypeMetadata* AEParameter::GetSiblingMetadata(AENode* in_currentNode, AENode* in_previousNode)
    {
        QUARN_ASSERT(NULL != in_currentNode);
        QUARN_ASSERT(NULL != in_previousNode);
        // Up past the signs and renames around the marker, in a loop.
        while ((AE_NT_VX_NEGATE == in_currentNode->GetNodeType()) || (AE_NT_VX_RENAME == in_currentNode->GetNodeType()))
        {
            AENode* parent = in_currentNode->GetParent();
            if (nullptr == parent)
            {
                return nullptr;
            }
            // The previous node moves up too; otherwise the comparisons with child 0 and child 1
            // further down would fail for a marker under a sign.
            in_previousNode = in_currentNode;
            in_currentNode = parent;
        }
        switch (in_currentNode->GetNodeType())
        {
        case AE_NT_BX_COMPARISON:
        case AE_NT_BX_IN:
        case AE_NT_BX_LIKE:
        case AE_NT_VX_ADD:
        case AE_NT_VX_SUBTRACT:
        case AE_NT_VX_MULTIPLY:
        case AE_NT_VX_DIVIDE:
        {
            AENode* child = in_currentNode->GetChild(0);
            if (child == in_previousNode)
            {
                child = in_currentNode->GetChild(1);
            }
            QUARN_ASSERT(NULL != child);
            // In ? = ? each marker would ask the other for its type without end, so null is
            // returned and both become INTEGER.
            if (AEUtils::IsParameterOrNegatedParameter(child))
            {
                return nullptr;
            }
            if (in_currentNode->IsValueExpr())
            {
                // An arithmetic operation: its operands are value expressions.
                return ArithmeticOperandType(in_currentNode, in_previousNode, NeighbourType(child));
            }
            if (AE_NT_VALUELIST == child->GetNodeType())
            {
                // For ? IN (1, 2) the search goes down into the list. Passing the current node as
                // the previous one tells SiblingInValueList not to come back up to it.
                return GetSiblingMetadata(child, in_currentNode);
            }
            if (AE_NT_RX_SUBQUERY == child->GetNodeType())
            {
                // A marker tested by IN against a sub-query is compared with
                // the sub-query's column; a relational node has no type of its own.
                AERelationalExpr* query = child->GetChild(0)->GetAsRelationalExpr();
                return (0 == query->GetColumnCount()) ? nullptr : query->GetColumn(0)->GetMetadata();
            }
            return NeighbourType(child);
        }
        case AE_NT_VALUELIST:
            return SiblingInValueList(in_currentNode, in_previousNode);
        case AE_NT_SETCLAUSE:
            // The assigned column decides. NeighbourType is not used, so the widening for number
            // literals stays off here.
            return MetadataOfNode(in_currentNode->GetChild(0));
        case AE_NT_VX_SEARCHEDWHENCLAUSE:
        {
            // The way up is clause, WHEN list, CASE; the results are then weighed for the CASE as
            // a whole.
            AENode* list = in_currentNode->GetParent();
            AENode* searchedCase = (nullptr == list) ? nullptr : list->GetParent();
            if (nullptr == searchedCase)
            {
                AE_THROW_INVALID_AET();
            }
            return SearchedCaseResult(searchedCase);
        }
        case AE_NT_VX_SEARCHEDCASE:
            return SearchedCaseResult(in_currentNode);
        case AE_NT_VX_SIMPLEWHENCLAUSE:
            return SimpleWhenClauseSibling(in_currentNode, in_previousNode);
        case AE_NT_VX_SIMPLECASE:
            return SimpleCaseSibling(in_currentNode, in_previousNode);
        case AE_NT_VX_SUBQUERY:
        case AE_NT_RX_SUBQUERY:
        case AE_NT_RX_TOP:
        case AE_NT_VX_AGGR_FN:
        case AE_NT_VX_CUSTOM_AGGR_FN:
        case AE_NT_TOPNSORT:
            // These places set no type through a neighbour, and null leads to the INTEGER default.
            // A kind of node not listed at all is treated as a malformed tree.
            return nullptr;
        default:
            AE_THROW_INVALID_AET();
        }
    }

    // Looks first at the elements beside the marker, then at what the list is compared with. In x
    // IN (?, ?) no element has a type, so the search goes on to x.
    Support::SqlTypeMetadata* AEParameter::SiblingInValueList(AENode* in_list, AENode* in_previousNode)
    {
        AENode* owner = in_list->GetParent();
        const AENodeType ownerType = (nullptr == owner) ? AE_NT_VALUELIST : owner->GetNodeType();
        const bool isSelectOrGroupingList = (nullptr != owner) && ((AE_NT_RX_AGGREGATE == ownerType) ||
                                                                   (AE_NT_RX_PROJECT == ownerType) ||
                                                                   (AE_NT_RX_SELECT == ownerType));
        // The columns of a select or grouping list are independent of each other: in SELECT a, ?
        // the type of a says nothing about the marker.
        if (!isSelectOrGroupingList)
        {
            AENode* element = in_list->GetAsValueList()->FirstTypedElement(in_previousNode);
            if (nullptr != element)
            {
                return NeighbourType(element);
            }
        }
        // When the search came down from the owner, going back to it would loop.
        if ((nullptr == owner) || (owner == in_previousNode))
        {
            return nullptr;
        }
        if ((AE_NT_BX_COMPARISON == ownerType) || (AE_NT_BX_IN == ownerType))
        {
            return GetSiblingMetadata(owner, in_list);
        }
        if (AE_NT_BX_NULL == ownerType)
        {
            return NullTestedValueType(owner);
        }
        return nullptr;
    }

    // For date + ? the marker becomes an INTEGER, while for ? - date it takes the date's own type,
    // since a date can be taken from a date. A time beside it counts only with the marker on the
    // right. A type made up here is kept in m_placeType so that the returned pointer stays valid
    // until AdoptType has copied it.
    Support::SqlTypeMetadata* AEParameter::ArithmeticOperandType(AENode* in_operation, AENode* in_previousNode,
                                                                 Support::SqlTypeMetadata* in_other)
    {
        // The other operand's type, unless that type cannot stand on both
        // sides of the operator: a date or timestamp is moved by a number of
        // days, a time by a time interval, and an interval is multiplied or
        // divided by a number.
        QUARN_ASSERT(in_other);
        const AENodeType kind = in_operation->GetNodeType();
        // The node the search came from is compared, not the marker itself, so a marker under a
        // sign is placed correctly.
        const bool markerOnRight = (in_operation->GetChild(1) == in_previousNode);
        const bool additive = (AE_NT_VX_ADD == kind) || (AE_NT_VX_SUBTRACT == kind);
        const quarn_int16 other = in_other->GetSqlType();
        quarn_int16 placeType = 0;
        if (additive && ((SQL_TYPE_DATE == other) || (SQL_TYPE_TIMESTAMP == other)) &&
            ((AE_NT_VX_ADD == kind) || markerOnRight))
        {
            placeType = SQL_INTEGER;
        }
        else if (additive && (SQL_TYPE_TIME == other) && markerOnRight)
        {
            placeType = SQL_INTERVAL_HOUR_TO_SECOND;
        }
        else if (!additive && Support::GetProcessSqlDataTypeUtilities()->IsIntervalType(other) &&
                 ((AE_NT_VX_MULTIPLY == kind) || markerOnRight))
        {
            // An interval times ? or ? times an interval gives a number, and so does an interval
            // divided by ?. With the interval as divisor, ? / interval, the marker keeps the
            // interval's type.
            placeType = SQL_INTEGER;
        }
        if (0 == placeType)
        {
            return in_other;
        }
        // NeighbourType has already run on the other operand. Its flag is cleared because the type
        // now is one of this place, not the literal's: beside a timestamp literal the marker must
        // stay an INTEGER.
        m_besideNumericLiteral = false;
        m_placeType.Reset(Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
            placeType, false, Support::TDW_BUFFER_OWNED));
        return m_placeType.Get();
    }

    // COALESCE(?, 5) stands in the tree as CASE WHEN ? IS NOT NULL THEN ? ELSE 5 END. The tested
    // marker equals the THEN result, so the 5 decides and both nodes end up with the same type. A
    // plain NULL test gives null.
    Support::SqlTypeMetadata* AEParameter::NullTestedValueType(AENode* in_nullTest)
    {
        // COALESCE and its kin test a value for NULL, then give it: a marker
        // tested in a WHEN condition whose result is the same marker takes
        // the type of the CASE's results.
        AENode* condition = in_nullTest;
        AENode* above = condition->GetParent();
        // The NOT of IS NOT NULL lies between the test and the clause. The variable condition
        // follows along, because it is the outermost node that must be the clause's child 0.
        while ((nullptr != above) && (AE_NT_BX_NOT == above->GetNodeType()))
        {
            condition = above;
            above = above->GetParent();
        }
        if ((nullptr == above) || (AE_NT_VX_SEARCHEDWHENCLAUSE != above->GetNodeType()) ||
            (above->GetChild(0) != condition))
        {
            return nullptr;
        }
        AENode* result = above->GetChild(1);
        // If the clause gives anything but this marker, the test says nothing about its type.
        if ((nullptr == result) || !result->IsEqual(this))
        {
            return nullptr;
        }
        AENode* list = above->GetParent();
        AENode* searchedCase = (nullptr == list) ? nullptr : list->GetParent();
        if (nullptr == searchedCase)
        {
            AE_THROW_INVALID_AET();
        }
        return SearchedCaseResult(searchedCase);
    }

    // Gathers the THEN results and the ELSE and lets TypingResult choose. The asking marker may be
    // among them, which does no harm since markers are skipped. A CASE whose results are all
    // markers gives null.
    Support::SqlTypeMetadata* AEParameter::SearchedCaseResult(AENode* in_case)
    {
        // Child 0 is the WHEN list, child 1 the ELSE result when there is one;
        // a WHEN clause's child 1 is its THEN result.
        AENode* whenList = in_case->GetChild(0);
        std::vector<AENode*> results;
        const quarn_uint32 count = whenList->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            results.push_back(whenList->GetChild(i)->GetChild(1));
        }
        if (2 <= in_case->GetChildCount())
        {
            results.push_back(in_case->GetChild(1));
        }
        AENode* typing = TypingResult(results);
        return (nullptr == typing) ? nullptr : NeighbourType(typing);
    }

    // Two different questions meet here: the WHEN value is compared with the operand, while the
    // THEN result is one of the values the CASE can give.
    Support::SqlTypeMetadata* AEParameter::SimpleWhenClauseSibling(AENode* in_clause, AENode*)
    {
        AENode* list = in_clause->GetParent();
        AENode* owner = (nullptr == list) ? nullptr : list->GetParent();
        if ((nullptr == owner) || (AE_NT_VX_SIMPLECASE != owner->GetNodeType()))
        {
            AE_THROW_INVALID_AET();
        }
        AESimpleCase* simpleCase = owner->GetAsValueExpr()->GetAsSimpleCase();
        if (in_clause->GetChild(0) == this)
        {
            // A WHEN value is compared with the case operand.
            return NeighbourType(simpleCase->GetCaseOperand());
        }
        // A THEN result takes the type of another result. A clause whose own
        // result is a marker says nothing (asking it would ask that marker,
        // which may in turn ask this one).
        std::vector<AENode*> results;
        const quarn_uint32 count = list->GetChildCount();
        for (quarn_uint32 i = 0; i < count; ++i)
        {
            AENode* clause = list->GetChild(i);
            if (clause != in_clause)
            {
                results.push_back(clause->GetChild(1));
            }
        }
        // The ELSE goes in last, so among results of equal rank a THEN result is preferred.
        if (simpleCase->HasElseClause())
        {
            results.push_back(simpleCase->GetElseClause());
        }
        AENode* typing = TypingResult(results);
        return (nullptr == typing) ? nullptr : NeighbourType(typing);
    }

    // The ELSE result follows the THEN results, as in a searched CASE, while the operand takes the
    // type it is compared with.
    Support::SqlTypeMetadata* AEParameter::SimpleCaseSibling(AENode* in_case, AENode*)
    {
        AESimpleCase* simpleCase = in_case->GetAsValueExpr()->GetAsSimpleCase();
        if ((3 == in_case->GetChildCount()) && (in_case->GetChild(2) == this))
        {
            // The ELSE result takes the type of a THEN result.
            AENode* list = in_case->GetChild(1);
            std::vector<AENode*> results;
            const quarn_uint32 count = list->GetChildCount();
            for (quarn_uint32 i = 0; i < count; ++i)
            {
                results.push_back(list->GetChild(i)->GetChild(1));
            }
            AENode* typing = TypingResult(results);
            return (nullptr == typing) ? nullptr : NeighbourType(typing);
        }
        // The operand is compared with the WHEN values: beside literals only,
        // the marker takes the widest type of their kind.
        AENode* whens = in_case->GetChild(1);
        bool literals = false;
        bool others = false;
        // Child 0 of each clause is its WHEN value. Markers and NULL are left out because they
        // have no type that could speak for or against widening.
        for (quarn_uint32 i = 0; i < whens->GetChildCount(); ++i)
        {
            AENode* value = whens->GetChild(i)->GetChild(0);
            if ((nullptr == value) || AEUtils::IsParameterOrNegatedParameter(value) ||
                (AE_NT_VX_NULL == value->GetNodeType()))
            {
                continue;
            }
            (IsWideningLiteral(value) ? literals : others) = true;
        }
        // CASE ? WHEN 1 WHEN 2 sets the flag and the marker is widened; with WHEN 1 WHEN col the
        // column's type counts as well, so it is not. This path does not go through NeighbourType
        // and has to set the flag itself.
        m_besideNumericLiteral = literals && !others;
        return simpleCase->GetCaseOperandMetadata();
    }
}
}
