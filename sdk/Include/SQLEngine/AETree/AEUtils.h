// AEUtils: the stateless helpers shared by the tree's nodes, the semantic
// checks and the builder.
#pragma once

#include <vector>

#include "SQLEngine/AETree/AENodeType.h"
#include "SQLEngine/AETree/AEQColumnName.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/Parser/PSParseNodeTypes.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
    class IColumn;
}
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    using Support::quarn_wstring;

    class AENode;
    class AEValueExpr;
    class DSIExtDataEngineContext;
    class PSParseNode;

    enum QRSetQuantifier : int
    {
        QR_SQ_ALL = 0,
        QR_SQ_DISTINCT = 1
    };

    enum QRQuantifier : int
    {
        QR_QUANTIFIER_ALL = 0,
        QR_QUANTIFIER_ANY = 1
    };

    class AEUtils
    {
    public:
        /// Name equality of the tree: exact when case-sensitive, else by ICU
        /// case folding (never the process locale). A null name equals only a
        /// null name.
        static bool NamesEqual(const quarn_wstring& in_left, const quarn_wstring& in_right, bool in_caseSensitive);

        static void AdjustCatalogAndSchema(
            DSIExtDataEngineContext* in_context,
            quarn_wstring& io_catalog,
            quarn_wstring& io_schema,
            bool in_useDefaultCatalog);

        static void CheckNameUniqueness(
            bool in_caseSensitive,
            const std::vector<quarn_wstring>& in_names,
            const quarn_wstring& in_correlationName);

        static void CheckNativeParameterForNullMetadata(const std::vector<Support::SqlTypeMetadata*>& in_metadata);

        static void CheckReadOnly(DSIExtDataEngineContext* in_context, const quarn_wstring& in_statementKind);

        static Support::AutoPtr<Support::SqlTypeMetadata> CloneMetadata(const Support::SqlTypeMetadata* in_metadata);

        static quarn_int16 CoerceDateTimeSqlType(quarn_int16 in_left, quarn_int16 in_right);

        static void CopyColMetadata(DSI::IColumn* in_column, DSI::DSIColumnMetadata* in_dstMetadata);

        static AENode* FindFirstNodeOfType(AENode* in_node, AENodeType in_type);

        static PSParseNode* FindParseNode(PSParseNode* in_node, PSDataType in_dataType, const quarn_wstring& in_name);

        static quarn_wstring GetQColString(const AEQColumnName& in_name);
        static quarn_wstring GetQColString(AEValueExpr* in_expr);
        static quarn_wstring GetQTableString(const AEQColumnName& in_name);

        static QRSetQuantifier GetSetQuantifier(PSParseNode* in_parent, quarn_uint32 in_index);

        /// A marker, or a marker under one sign or more.
        static bool IsParameterOrNegatedParameter(AENode* in_node);

        static bool IsResultUnsigned(quarn_int16 in_sqlType, bool in_leftUnsigned, bool in_rightUnsigned);

        static bool IsTypeNumeric(const Support::SqlTypeMetadata* in_metadata);

        static quarn_wstring StripQuotes(const quarn_wstring& in_text, const quarn_wstring& in_quote);

        static QRComparisonType TranslatePTComparisonType(PSNonTerminalType in_type);

        static QRQuantifier TranslatePTQuantifierFlag(PSFlagType in_flag);
    };
}
}
