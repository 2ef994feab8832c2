// ETBooleanTrue: the condition that is always true (a TRUE node, or a
// condition of which nothing is left to evaluate).
#pragma once

#include "SQLEngine/ETree/ETNode.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETBooleanTrue : public ETBooleanExpr
    {
    public:
        ETBooleanTrue() = default;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_BOOLEAN_TRUE; }
        quarn_size_t GetChildCount() const override { return 0; }

        /// It has no children: throws the invalid-operation error "GetChild".
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override;

        void Close() override {}
        bool IsOpen() const override { return true; }
        void Reset() override {}
        void Open() override {}

        /// TRUE at any time, opened or not.
        ETBoolean Evaluate() override { return ET_TRUE; }
    };
}
}
