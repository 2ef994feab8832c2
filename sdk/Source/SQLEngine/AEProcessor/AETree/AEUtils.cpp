// AEUtils: name checks, metadata copies, searches and parse-tree translations.
#include "SQLEngine/AETree/AEUtils.h"

#include <algorithm>
#include <set>

#include <sqlext.h>

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IColumn.h"
#include "SQLEngine/AETree/AENode.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Context/DSIExtDataEngineContext.h"
#include "SQLEngine/Parser/PSParseNode.h"
#include "SQLEngine/Parser/PSTreeWalker.h"
#include "Support/CaseInsensitiveComparator.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // The property must exist, as the assertion states. The result refers to the attribute's own
    // text and is not a copy.
    const quarn_wstring& UtilsConnectionText(DSIExtDataEngineContext* in_context, quarn_int32 in_key)
    {
        const Support::AttributeData* attribute = in_context->GetConnectionProperty(in_key);
        QUARN_ASSERT(attribute);
        return attribute->GetWStringValue();
    }

    bool AreCatalogsSupported(DSIExtDataEngineContext* in_context)
    {
        QUARN_ASSERT(in_context);
        return UtilsConnectionText(in_context, DSI::DSI_CONN_CATALOG_NAME) == quarn_wstring(u"Y");
    }

    // A connection tells that it has schemas by a term for them that is not empty.
    bool AreSchemasSupported(DSIExtDataEngineContext* in_context)
    {
        QUARN_ASSERT(in_context);
        return 0 < UtilsConnectionText(in_context, DSI::DSI_CONN_SCHEMA_TERM).GetLength();
    }

    /// Orders names exactly or by case folding.
    struct UtilsNameOrder
    {
        bool m_caseSensitive;

        bool operator()(const quarn_wstring& in_left, const quarn_wstring& in_right) const
        {
            // A null name on either side goes to the plain operator, so the folding comparison
            // gets two real strings.
            if (m_caseSensitive || in_left.IsNull() || in_right.IsNull())
            {
                return in_left < in_right;
            }
            return in_left.CaseInsensitiveCompare(in_right, Support::CASE_INSENSITIVE_FOLD) < 0;
        }
    };
}

    // Under the folding rule the common part is compared first and a longer rest is judged after
    // it. A null name equals just another null name, not an empty one.
    bool AEUtils::NamesEqual(const quarn_wstring& in_left, const quarn_wstring& in_right, bool in_caseSensitive)
    {
        if (in_left.IsNull() || in_right.IsNull())
        {
            return in_left.IsNull() == in_right.IsNull();
        }
        if (in_caseSensitive)
        {
            return in_left == in_right;
        }
        // Name resolution compares every column of a relation, mostly plain
        // ASCII names: those fold letter by letter without ICU. The first
        // other character hands the whole comparison to ICU's full folding
        // (up to there both names are aligned code unit for code unit).
        const quarn_int32 leftLength = in_left.GetLength();
        const quarn_int32 rightLength = in_right.GetLength();
        const char16_t* left = in_left.GetConstBuffer();
        const char16_t* right = in_right.GetConstBuffer();
        const quarn_int32 common = std::min(leftLength, rightLength);
        for (quarn_int32 i = 0; i < common; ++i)
        {
            char16_t l = left[i];
            char16_t r = right[i];
            if ((l >= 0x80) || (r >= 0x80))
            {
                return in_left.CaseInsensitiveEquals(in_right, Support::CASE_INSENSITIVE_FOLD);
            }
            // Both sides are lowered before the comparison, so "Id" and "iD" agree at each step. A
            // difference between two ASCII letters settles the answer at once.
            l = ((l >= u'A') && (l <= u'Z')) ? static_cast<char16_t>(l + 32) : l;
            r = ((r >= u'A') && (r <= u'Z')) ? static_cast<char16_t>(r + 32) : r;
            if (l != r)
            {
                return false;
            }
        }
        if (leftLength == rightLength)
        {
            return true;
        }
        // An ASCII rest can never fold away; other characters can (a dotted
        // capital I folds to i and a combining dot), so ICU decides those.
        const char16_t* rest = (leftLength > rightLength) ? left : right;
        // Reached when one name is a prefix of the other after folding. For "ab" and "abc" the
        // rest is "c", plain ASCII, and the answer is false without ICU.
        for (quarn_int32 i = common; i < std::max(leftLength, rightLength); ++i)
        {
            if (rest[i] >= 0x80)
            {
                return in_left.CaseInsensitiveEquals(in_right, Support::CASE_INSENSITIVE_FOLD);
            }
        }
        return false;
    }

    // Fits the qualifiers of a table name to what the connection supports, changing them in place.
    // Qualifiers that it cannot support raise an error; a missing catalog is filled in if the
    // caller asks for it.
    void AEUtils::AdjustCatalogAndSchema(
        DSIExtDataEngineContext* in_context,
        quarn_wstring& io_catalog,
        quarn_wstring& io_schema,
        bool in_useDefaultCatalog)
    {
        bool catalogGiven = 0 < io_catalog.GetLength();
        const bool catalogsSupported = AreCatalogsSupported(in_context);
        if (catalogGiven && !catalogsSupported)
        {
            QR_THROW(QRSqlErrorException(QR_ERR_CATALOG_NOT_SUPPORTED));
        }
        if ((0 < io_schema.GetLength()) && !AreSchemasSupported(in_context))
        {
            // With a catalog also given, the schema part has no other place to go; without catalog
            // support it cannot be read as a catalog either. Both cases are errors.
            if (catalogGiven || !catalogsSupported)
            {
                QR_THROW(QRSqlErrorException(QR_ERR_SCHEMA_NOT_SUPPORTED));
            }
            // A two-part name on a connection with catalogs but no schemas
            // names a catalog and a table.
            io_catalog.Swap(io_schema);
            // For "SALES.ORDERS" the schema SALES has now become the catalog. Setting catalogGiven
            // below keeps the current catalog from replacing it.
            io_schema = quarn_wstring();
            catalogGiven = true;
        }
        if (in_useDefaultCatalog && !catalogGiven && catalogsSupported)
        {
            const Support::AttributeData* attribute = in_context->GetConnectionProperty(DSI::DSI_CONN_CURRENT_CATALOG);
            QUARN_ASSERT(attribute);
            // An empty current catalog leaves io_catalog as the caller passed it.
            if (0 < attribute->GetWStringValue().GetLength())
            {
                io_catalog = attribute->GetWStringValue();
            }
        }
    }

    // Stops at the first repeated name. With a, B, b and case ignored, the third name is refused.
    // A correlation name, if given, changes the error to the one that names both it and the
    // column.
    void AEUtils::CheckNameUniqueness(
        bool in_caseSensitive,
        const std::vector<quarn_wstring>& in_names,
        const quarn_wstring& in_correlationName)
    {
        // The comparator carries the case rule, so the set itself decides which names are the
        // same.
        std::set<quarn_wstring, UtilsNameOrder> seen(UtilsNameOrder{in_caseSensitive});
        for (const quarn_wstring& name : in_names)
        {
            // The second member is false when an equal name was already in the set.
            if (seen.insert(name).second)
            {
                continue;
            }
            if (0 == in_correlationName.GetLength())
            {
                QR_THROW(QRSqlErrorException(
                    QR_ERR_NON_UNIQUE_COL_REF, Support::LocalizableStringVecBuilder(1).AddParameter(name).GetParameters()));
            }
            QR_THROW(QRSqlErrorException(
                QR_ERR_COR_SPEC_NON_UNIQUE_COLUMNS,
                Support::LocalizableStringVecBuilder(2).AddParameter(in_correlationName).AddParameter(name).GetParameters()));
        }
    }

    // One null entry is enough for the error; an empty vector passes.
    void AEUtils::CheckNativeParameterForNullMetadata(const std::vector<Support::SqlTypeMetadata*>& in_metadata)
    {
        for (const Support::SqlTypeMetadata* metadata : in_metadata)
        {
            if (nullptr == metadata)
            {
                QR_THROW(QRSqlErrorException(
                    QR_ERR_INVALID_SQL_TYPE_SPECIFIED, Support::LocalizableStringVecBuilder(1).AddParameter("NULL").GetParameters()));
            }
        }
    }

    // Returns quietly when the connection may write. in_statementKind serves just as the parameter
    // of the message.
    void AEUtils::CheckReadOnly(DSIExtDataEngineContext* in_context, const quarn_wstring& in_statementKind)
    {
        QUARN_ASSERT(in_context);
        const Support::AttributeData* readOnly = in_context->GetConnectionProperty(DSI::DSI_CONN_DATA_SOURCE_READ_ONLY);
        const Support::AttributeData* accessMode = in_context->GetConnectionProperty(DSI::DSI_CONN_ACCESS_MODE);
        // Either property alone makes the connection read-only. A property that is absent does not
        // count against writing.
        const bool isReadOnly = ((nullptr != readOnly) && (readOnly->GetWStringValue() == quarn_wstring(u"Y"))) ||
                                ((nullptr != accessMode) && (1 == accessMode->GetUInt32Value()));
        if (isReadOnly)
        {
            QR_THROW(QRSqlErrorException(
                QR_ERR_DRIVER_READ_ONLY, Support::LocalizableStringVecBuilder(1).AddParameter(in_statementKind).GetParameters()));
        }
    }

    // The returned pointer owns the copy, so the caller can change it without affecting the
    // source.
    Support::AutoPtr<Support::SqlTypeMetadata> AEUtils::CloneMetadata(const Support::SqlTypeMetadata* in_metadata)
    {
        QUARN_ASSERT(in_metadata);
        Support::AutoPtr<Support::SqlTypeMetadata> typeMeta(in_metadata->Clone());
        QUARN_ASSERT(!typeMeta.IsNull());
        return typeMeta;
    }

    // Goes down a fixed order of precedence and returns the first type that either operand has.
    // SQL_TYPE_DATE with SQL_TYPE_TIMESTAMP gives the timestamp, and SQL_VARCHAR with
    // SQL_INTERVAL_DAY gives the interval. The order of the table is therefore the rule itself:
    // moving an entry changes results.
    quarn_int16 AEUtils::CoerceDateTimeSqlType(quarn_int16 in_left, quarn_int16 in_right)
    {
        static const quarn_int16 s_precedence[] = {
            SQL_TYPE_TIMESTAMP, SQL_TIMESTAMP, SQL_TYPE_DATE, SQL_DATE, SQL_TYPE_TIME, SQL_TIME,
            SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_DAY_TO_MINUTE,
            SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_HOUR_TO_MINUTE,
            SQL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY, SQL_INTERVAL_HOUR,
            SQL_INTERVAL_MINUTE, SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR, SQL_WLONGVARCHAR, SQL_LONGVARCHAR,
            SQL_GUID, SQL_NUMERIC, SQL_DECIMAL, SQL_DOUBLE, SQL_FLOAT, SQL_REAL, SQL_BIGINT, SQL_INTEGER,
            SQL_SMALLINT, SQL_TINYINT, SQL_BIT, SQL_WVARCHAR, SQL_WCHAR, SQL_VARCHAR};
        for (const quarn_int16 type : s_precedence)
        {
            if ((type == in_left) || (type == in_right))
            {
                return type;
            }
        }
        // Neither type is in the table, as with SQL_CHAR and SQL_BINARY. Here alone the order of
        // the arguments decides.
        return in_left;
    }

    // Sets four fields of the destination and leaves its others as they are, so the caller must
    // fill in those itself.
    void AEUtils::CopyColMetadata(DSI::IColumn* in_column, DSI::DSIColumnMetadata* in_dstMetadata)
    {
        QUARN_ASSERT(in_column);
        QUARN_ASSERT(in_dstMetadata);
        // The size is narrowed to 32 bits here.
        in_dstMetadata->m_columnLength = static_cast<quarn_uint32>(in_column->GetColumnSize());
        in_dstMetadata->m_nullable = in_column->IsNullable();
        in_dstMetadata->m_collatingCoercibility = in_column->GetCollatingCoercibility();
        in_dstMetadata->m_collation = in_column->GetColumnMetadata()->m_collation;
    }

    // The walk is pre-order and includes in_node, so a node comes before its descendants and a
    // left subtree before a right one. A null in_node makes the walker throw; null is returned
    // when no node has the type.
    AENode* AEUtils::FindFirstNodeOfType(AENode* in_node, AENodeType in_type)
    {
        AETreeWalker walker(in_node);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (in_type == node->GetNodeType())
            {
                return node;
            }
        }
        return nullptr;
    }

    PSParseNode* AEUtils::FindParseNode(PSParseNode* in_node, PSDataType in_dataType, const quarn_wstring& in_name)
    {
        PSTreeWalker walker(in_node);
        while (walker.HasMore())
        {
            PSParseNode* node = walker.GetNext();
            // in_name matters for identifiers alone and is compared exactly. For another data type
            // the first node of that type is the result, whatever its text.
            if ((in_dataType == node->GetDataType()) &&
                ((PS_DT_IDENTIFIER != in_dataType) || (node->ToString() == in_name)))
            {
                return node;
            }
        }
        return nullptr;
    }

    // Joins the parts that are present with dots, adding no quotes. Catalog c, schema s and table
    // t give "c.s.t"; without a catalog it is "s.t".
    quarn_wstring AEUtils::GetQTableString(const AEQColumnName& in_name)
    {
        const quarn_wstring dot(u".");
        quarn_wstring text(u"");
        if (0 < in_name.m_catalog.GetLength())
        {
            text += in_name.m_catalog;
            text += dot;
        }
        if (0 < in_name.m_schema.GetLength())
        {
            text += in_name.m_schema;
            text += dot;
        }
        else if (0 < text.GetLength())
        {
            // A catalog without a schema keeps the empty place visible: c and t give "c..t", which
            // cannot be mistaken for schema c.
            text += dot;
        }
        if (0 < in_name.m_table.GetLength())
        {
            text += in_name.m_table;
        }
        return text;
    }

    // The column is required, the qualifiers are not: x alone gives "x", and with table t it gives
    // "t.x".
    quarn_wstring AEUtils::GetQColString(const AEQColumnName& in_name)
    {
        if (0 == in_name.m_column.GetLength())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        quarn_wstring text = GetQTableString(in_name);
        if (0 < text.GetLength())
        {
            text += quarn_wstring(u".");
        }
        text += in_name.m_column;
        return text;
    }

    // Takes the name from the expression. One whose column name is empty ends in the invalid
    // argument error of the other overload.
    quarn_wstring AEUtils::GetQColString(AEValueExpr* in_expr)
    {
        if (nullptr == in_expr)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        AEQColumnName name;
        in_expr->GetQColName(name);
        return GetQColString(name);
    }

    // in_index is the place of the quantifier among the parent's children, of which there must be
    // at least two.
    QRSetQuantifier AEUtils::GetSetQuantifier(PSParseNode* in_parent, quarn_uint32 in_index)
    {
        QUARN_ASSERT(in_parent);
        QUARN_ASSERT(1 < in_parent->GetChildCount());
        PSParseNode* child = in_parent->GetChild(in_index);
        QUARN_ASSERT(child);
        // An omitted quantifier is a null node in the parse tree and means ALL, as in SQL.
        if (PS_DT_NULL == child->GetDataType())
        {
            return QR_SQ_ALL;
        }
        QUARN_ASSERT(PS_DT_FLAG == child->GetDataType());
        switch (child->GetFlagValue())
        {
            case PS_FLAG_ALL: return QR_SQ_ALL;
            case PS_FLAG_DISTINCT: return QR_SQ_DISTINCT;
            default: QR_THROW_INVALID_PARSE_TREE();
        }
    }

    bool AEUtils::IsParameterOrNegatedParameter(AENode* in_node)
    {
        // Under any number of signs, as a marker's type is looked for past them.
        const AENode* node = in_node;
        // Each turn removes one sign, so -(-?) ends at the parameter. A null input, or a negation
        // with a null child, ends the loop with null and gives false.
        while ((nullptr != node) && (AE_NT_VX_NEGATE == node->GetNodeType()))
        {
            node = node->GetChild(0);
        }
        return (nullptr != node) && (AE_NT_VX_PARAMETER == node->GetNodeType());
    }

    // For an integer type the result is unsigned only if both operands are: unsigned with signed
    // gives signed. For any other type the operands are not looked at.
    bool AEUtils::IsResultUnsigned(quarn_int16 in_sqlType, bool in_leftUnsigned, bool in_rightUnsigned)
    {
        if (!Support::GetProcessSqlDataTypeUtilities()->IsIntegerType(in_sqlType))
        {
            return true;
        }
        return in_leftUnsigned && in_rightUnsigned;
    }

    // SQL_BIT is tested by itself and counts as numeric here.
    bool AEUtils::IsTypeNumeric(const Support::SqlTypeMetadata* in_metadata)
    {
        QUARN_ASSERT(in_metadata);
        Support::SqlDataTypeUtilities* types = Support::GetProcessSqlDataTypeUtilities();
        const quarn_int16 type = in_metadata->GetSqlType();
        return types->IsIntegerType(type) || types->IsApproximateNumericType(type) || types->IsExactNumericType(type) ||
               (SQL_BIT == type);
    }

    // Removes one quote from each end, and only if both are there; quotes inside stay as they are.
    // in_quote is taken to be a single character, since just the last character is compared with
    // it.
    quarn_wstring AEUtils::StripQuotes(const quarn_wstring& in_text, const quarn_wstring& in_quote)
    {
        const quarn_int32 length = in_text.GetLength();
        if ((0 == length) || !in_text.StartsWith(in_quote))
        {
            return in_text;
        }
        // A lone quote would otherwise serve as both the opening and the closing one, and the
        // length below would be -1.
        if (1 == length)
        {
            return quarn_wstring(u"");
        }
        if (in_text.Substr(length - 1, 1) == in_quote)
        {
            // For a quoted ab the length is 4, so 2 characters from position 1 are kept.
            return in_text.Substr(1, length - 2);
        }
        return in_text;
    }

    // Covers the six comparison operators; any other nonterminal is an error of the caller.
    QRComparisonType AEUtils::TranslatePTComparisonType(PSNonTerminalType in_type)
    {
        switch (in_type)
        {
            case PS_NT_EQUALS_OP: return QR_COMP_EQ;
            case PS_NT_NOT_EQUALS_OP: return QR_COMP_NE;
            case PS_NT_GREATER_THAN_OP: return QR_COMP_GT;
            case PS_NT_GREATER_THAN_OR_EQUALS_OP: return QR_COMP_GE;
            case PS_NT_LESS_THAN_OP: return QR_COMP_LT;
            case PS_NT_LESS_THAN_OR_EQUALS_OP: return QR_COMP_LE;
            default: QR_THROW_INVALID_ARGUMENT();
        }
    }

    // Accepts the two quantifiers of a comparison. PS_FLAG_DISTINCT, which GetSetQuantifier
    // accepts, is refused here.
    QRQuantifier AEUtils::TranslatePTQuantifierFlag(PSFlagType in_flag)
    {
        switch (in_flag)
        {
            case PS_FLAG_ALL: return QR_QUANTIFIER_ALL;
            case PS_FLAG_ANY: return QR_QUANTIFIER_ANY;
            default: QR_THROW_INVALID_ARGUMENT();
        }
    }
}
}
