// PSIntervalDataTypeParseNode: an INTERVAL data type, its kind and precisions,
// with its full text (INTERVAL DAY(2) TO SECOND(6)) as the node's string and
// its name without precisions (INTERVAL DAY TO SECOND).
#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSIntervalDataTypeParseNode : public PSParseNode
    {
    public:
        PSIntervalDataTypeParseNode(
            PSIntervalDataType in_kind,
            quarn_uint32 in_leadingPrecision,
            quarn_uint32 in_fractionalPrecision);

        PSDataType GetDataType() const override { return PS_DT_INTERVAL_DATATYPE; }
        void AcceptVisitor(PSParseNodeVisitor& in_visitor) override;
        PSIntervalDataType GetIntervalDataType() const override { return m_kind; }
        quarn_wstring GetLogString() const override;
        Support::AutoPtr<PSParseNode> Clone() const override;

        const quarn_wstring& GetTypeName() const { return m_typeName; }
        quarn_uint32 GetLeadingPrecision() const { return m_leadingPrecision; }
        quarn_uint32 GetFractionalPrecision() const { return m_fractionalPrecision; }

        /// Remakes the full text and the type name from the kind and precisions.
        void UpdateString();

        /// The ODBC interval type code of the kind (101 to 113).
        quarn_int16 GetSqlType() const;

    private:
        PSIntervalDataType m_kind;
        quarn_uint32 m_leadingPrecision;
        quarn_uint32 m_fractionalPrecision;
        quarn_wstring m_typeName;
    };
}
}
