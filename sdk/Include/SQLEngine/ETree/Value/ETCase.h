// The CASE expressions of the execution tree: the searched CASE (WHEN
// condition THEN result ...) and the simple CASE (CASE operand WHEN value
// THEN result ...), each over a list of its WHEN clauses, and the cached value
// through which a simple CASE reads its operand once per row however many
// WHEN values it is compared with. Every THEN and ELSE result reaches these
// nodes already converted to the CASE's type.
#pragma once

#include <vector>

#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class DSIColumnMetadata;
}
namespace Support
{
    class SqlTypeMetadata;
}
namespace SQLEngine
{
    class IValueMaterializer;

    /// Remembers the last piece of value its operand delivered, so one row's
    /// value is read several times for one evaluation.
    class ETCachedValueExpr : public ETValueExpr
    {
    public:
        /// A null operand throws the invalid-argument error.
        explicit ETCachedValueExpr(Support::SharedPtr<ETValueExpr> in_operand);

        /// To a visitor the node is its operand.
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { m_operand->AcceptVisitor(in_visitor); }
        ETNodeType GetNodeType() const override { return ET_NT_CACHED_VALUE_EXPR; }
        quarn_size_t GetChildCount() const override { return 1; }
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETCachedValueExpr"); }

        void Open() override { m_operand->Open(); }
        void Close() override { m_operand->Close(); }
        bool IsOpen() const override { return m_operand->IsOpen(); }
        bool IsConstant() const override { return m_operand->IsConstant(); }

        /// Forgets the cached piece and resets the operand.
        void Reset() override;

        /// Served from the cached piece when it holds what is asked; else the
        /// operand is asked once more at the request's offset.
        bool RetrieveData(ETDataRequest& io_request) override;

        const ETParameter* GetAsParameter() const override { return m_operand->GetAsParameter(); }
        ETParameter* GetAsParameter() override { return m_operand->GetAsParameter(); }
        const ETColumnRef* GetAsColumnRef() const override { return m_operand->GetAsColumnRef(); }
        ETColumnRef* GetAsColumnRef() override { return m_operand->GetAsColumnRef(); }

        /// Forgets the cached piece only.
        void ClearCache() { m_isCached = false; }

    private:
        void Load(Support::SqlTypeMetadata* in_readerType, quarn_int64 in_offset, quarn_int64 in_maxSize);
        bool RetrieveFromCache(ETDataRequest& io_request);
        bool IsSameType(const Support::SqlTypeMetadata* in_type) const;

        Support::AutoPtr<ETDataRequest> m_data;
        bool m_isCached;
        bool m_hasMoreData;
        quarn_int64 m_lastRetrievedOffset;
        Support::SharedPtr<ETValueExpr> m_operand;
    };

    /// One WHEN condition THEN result of a searched CASE.
    class ETSearchedWhenClause : public ETValueExpr
    {
    public:
        /// Null parts throw the invalid-argument error.
        ETSearchedWhenClause(Support::AutoPtr<ETBooleanExpr> in_condition, Support::SharedPtr<ETValueExpr> in_result);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CASE; }
        quarn_size_t GetChildCount() const override { return 2; }

        /// 0 the condition, 1 the result.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSearchedWhenClause"); }

        void Open() override;
        void Close() override;
        bool IsOpen() const override { return m_condition->IsOpen() && m_result->IsOpen(); }
        void Reset() override;
        bool IsConstant() const override { return m_condition->IsConstant() && m_result->IsConstant(); }
        bool MarkCell() override { return m_result->MarkCell(); }
        bool RetrieveData(ETDataRequest& io_request) override { return m_result->RetrieveData(io_request); }

        ETBooleanExpr* GetCondition() const { return m_condition.Get(); }

    private:
        Support::AutoPtr<ETBooleanExpr> m_condition;
        Support::SharedPtr<ETValueExpr> m_result;
    };

    /// One WHEN value THEN result of a simple CASE.
    class ETSimpleWhenClause : public ETValueExpr
    {
    public:
        /// Null parts throw the invalid-argument error.
        ETSimpleWhenClause(Support::SharedPtr<ETValueExpr> in_whenValue, Support::SharedPtr<ETValueExpr> in_result);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SIMPLE_WHEN_CLAUSE; }
        quarn_size_t GetChildCount() const override { return 2; }

        /// 0 the WHEN value, 1 the result.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSimpleWhenClause"); }

        void Open() override;
        void Close() override;
        bool IsOpen() const override { return m_whenValue->IsOpen() && m_result->IsOpen(); }
        void Reset() override;
        bool IsConstant() const override { return m_whenValue->IsConstant() && m_result->IsConstant(); }
        bool MarkCell() override { return m_result->MarkCell(); }
        bool RetrieveData(ETDataRequest& io_request) override { return m_result->RetrieveData(io_request); }

        const Support::SharedPtr<ETValueExpr>& GetWhenValue() const { return m_whenValue; }

    private:
        Support::SharedPtr<ETValueExpr> m_whenValue;
        Support::SharedPtr<ETValueExpr> m_result;
    };

    /// CASE WHEN condition THEN result ... [ELSE result] END: the result of
    /// the first clause whose condition is TRUE, else the ELSE (NULL without one).
    class ETSearchedCase : public ETValueExpr
    {
    public:
        /// A null list throws the invalid-argument error; without an ELSE the
        /// node delivers NULL when no condition holds.
        ETSearchedCase(Support::AutoPtr<ETValueList> in_whenClauses, Support::SharedPtr<ETValueExpr> in_else);

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CASE; }
        quarn_size_t GetChildCount() const override { return 2; }

        /// 0 the WHEN list, 1 the ELSE.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSearchedCase"); }

        void Open() override;
        void Close() override;
        bool IsOpen() const override { return m_whenClauses->IsOpen() && m_else->IsOpen(); }
        void Reset() override;
        bool IsConstant() const override;
        bool MarkCell() override { return ChooseBranch()->MarkCell(); }
        bool RetrieveData(ETDataRequest& io_request) override { return ChooseBranch()->RetrieveData(io_request); }

    private:
        ETValueExpr* ChooseBranch();

        Support::SharedPtr<ETValueExpr> m_else;
        Support::AutoPtr<ETValueList> m_whenClauses;
    };

    /// CASE operand WHEN value THEN result ... [ELSE result] END: the result
    /// of the first WHEN value equal to the operand (a NULL operand or WHEN
    /// NULL equals nothing), else the ELSE (NULL without one).
    class ETSimpleCase : public ETValueExpr
    {
    public:
        /// Builds one comparison per clause: the operand, converted to left
        /// type i where it differs, equal to WHEN value i in right type i
        /// (with collation i), WHEN NULL as well. The type lists hold
        /// one entry per clause; null parts throw the invalid-argument error.
        ETSimpleCase(Support::SharedPtr<ETValueExpr> in_operand,
                     Support::AutoPtr<ETValueList> in_whenClauses,
                     Support::SharedPtr<ETValueExpr> in_else,
                     IValueMaterializer* in_materializer,
                     Support::SqlTypeMetadata* in_operandMetadata,
                     const std::vector<Support::SqlTypeMetadata*>& in_leftTypes,
                     const std::vector<Support::SqlTypeMetadata*>& in_rightTypes,
                     const std::vector<const DSI::DSIColumnMetadata*>& in_collations);
        ~ETSimpleCase() override;

        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_CASE; }
        quarn_size_t GetChildCount() const override { return 2; }

        /// 0 the WHEN list, 1 the ELSE; the operand is not a child.
        ETNode* GetChild(quarn_size_t in_index) const override;
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETSimpleCase"); }

        void Open() override;
        void Close() override;
        bool IsOpen() const override { return m_whenClauses->IsOpen() && m_else->IsOpen(); }
        void Reset() override;
        bool IsConstant() const override;
        bool MarkCell() override;
        bool RetrieveData(ETDataRequest& io_request) override;

        /// The comparisons, one per clause (for the tree's readers).
        const std::vector<ETBooleanExpr*>& GetComparisons() const { return m_comparisons; }

    private:
        ETValueExpr* ChooseBranch();

        Support::SharedPtr<ETValueExpr> m_cachedOperand;
        std::vector<ETBooleanExpr*> m_comparisons;
        Support::SharedPtr<ETValueExpr> m_else;
        Support::AutoPtr<ETValueList> m_whenClauses;
        ETCachedValueExpr* m_cache;
    };
}
}
