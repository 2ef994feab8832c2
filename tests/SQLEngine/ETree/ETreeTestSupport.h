// Small execution-tree nodes for the tests: a relation, a value, a condition
// and a statement of any kind, with children when a test gives them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/ETree/ETRelationalExpr.h"

namespace Quarn::SQLEngine
{
    class AEBooleanExpr;
}

namespace QuarnETreeTest
{
    using namespace Quarn;
    using namespace Quarn::SQLEngine;

    /// A relational node whose operations do nothing; tests override what they read.
    class RelationStub : public ETRelationalExpr
    {
    public:
        explicit RelationStub(ETNodeType in_type = ET_NT_TABLE) : m_type(in_type) {}

        void AcceptVisitor(ETNodeVisitor* in_visitor) override
        {
            QUARN_ASSERT(in_visitor);
            in_visitor->VisitTable(this);
        }
        ETNodeType GetNodeType() const override { return m_type; }
        quarn_size_t GetChildCount() const override { return m_children.size(); }
        ETNode* GetChild(quarn_size_t in_index) const override { return m_children.at(in_index); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"RelationStub"); }
        void Close() override {}
        bool IsOpen() const override { return false; }
        void Reset() override {}
        void Open(const Context&) override {}
        quarn_uint16 GetColumnCount() const override { return 0; }
        bool GetRowCount(quarn_uint64&) override { return false; }
        bool IsOffsetSupported() const override { return false; }
        bool RetrieveData(quarn_uint16, ETDataRequest&) override { return false; }
        bool MarkCell(quarn_uint16) override { return false; }
        quarn_uint16 GetBookmarkSize() const override { return 0; }
        void GetBookmark(quarn_uint8*) override {}
        void GotoBookmark(const quarn_uint8*) override {}

        /// Not owned.
        std::vector<ETNode*> m_children;
        int m_rowsLeft = 0;

    protected:
        bool DoMove(const ETMoveRequest&) override
        {
            if (m_rowsLeft <= 0)
            {
                return false;
            }
            --m_rowsLeft;
            return true;
        }

    private:
        ETNodeType m_type;
    };

    /// A condition for the tests that only hand conditions on: never read.
    inline Quarn::SQLEngine::AEBooleanExpr* AnyCondition()
    {
        static int s_storage = 0;
        return reinterpret_cast<Quarn::SQLEngine::AEBooleanExpr*>(&s_storage);
    }

    /// The parameters of the engine error the call raises.
    template <typename Exception, typename Call>
    std::vector<std::string> ParametersOf(Call in_call)
    {
        try
        {
            in_call();
        }
        catch (const Exception& e)
        {
            std::vector<std::string> texts;
            for (const auto& text : e.GetParameterTexts())
            {
                texts.push_back(text.GetAsAnsiString(Support::ENC_UTF8));
            }
            return texts;
        }
        ADD_FAILURE() << "no exception of the expected kind";
        return {};
    }

    /// The operation an invalid-operation error names (its first parameter).
    template <typename Call>
    std::string RefusedOperation(Call in_call)
    {
        std::vector<std::string> parameters = ParametersOf<QRInvalidOperationException>(in_call);
        return parameters.empty() ? std::string() : parameters[0];
    }

    /// The stage a "SqlEngineStageNotAvailable" error names (its parameter).
    template <typename Call>
    std::string RefusedStage(Call in_call)
    {
        std::vector<std::string> parameters = ParametersOf<QRSqlEngineException>(in_call);
        return parameters.empty() ? std::string() : parameters[0];
    }
}
