// PSScalarOrAggrFnParseNode: the name of a scalar or aggregate function call.
#pragma once

#include "SQLEngine/Parser/PSParseNode.h"

namespace Quarn
{
namespace SQLEngine
{
    class PSScalarOrAggrFnParseNode : public PSParseNode
    {
    public:
        explicit PSScalarOrAggrFnParseNode(const quarn_wstring& in_functionName);
        quarn_wstring GetLogString() const override;
        // Returns a reference to the member, so it is valid only while this node lives; copy the
        // name to keep it longer.
        const quarn_wstring& ToString() const override { return m_functionName; }
        // One constant covers scalar and aggregate names, so the data type alone cannot tell them
        // apart.
        PSDataType GetDataType() const override { return PS_DT_SCALARORAGGRFN; }
        void AcceptVisitor(PSParseNodeVisitor& in_visitor) override;
        Support::AutoPtr<PSParseNode> Clone() const override;

    private:
        quarn_wstring m_functionName;
    };
}
}
