// A join condition for the block joins' tests and benchmarks: left column +
// offset < right column, both BIGINT columns read from the join's own row.
#pragma once

#include "RelationalTestSupport.h"

namespace QuarnRelationalTest
{
    // Tests whether one BIGINT cell of the join's row plus an offset is less than another.
    // Evaluate reads both cells through the join itself, so the join must stand on a row before
    // the call. One request serves both reads, which is why the left value is copied out before
    // the second read reuses it. The join is only borrowed and must outlive the condition.
    class LessThanCondition : public ETBooleanExpr
    {
    public:
        LessThanCondition(ETRelationalExpr* in_join, quarn_uint16 in_left, quarn_uint16 in_right,
                          quarn_int64 in_offset = 0) :
            m_join(in_join), m_left(in_left), m_right(in_right), m_offset(in_offset),
            m_type(TypeFactoryGuard::NewType(SQL_BIGINT)), m_request(m_type.Get(), false)
        {
        }

        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->VisitComparison(this); }
        ETNodeType GetNodeType() const override { return ET_NT_COMPARISON; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_ARGUMENT(); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"LessThanCondition"); }
        void Open() override { m_isOpen = true; }
        void Close() override { m_isOpen = false; }
        bool IsOpen() const override { return m_isOpen; }
        ETBoolean Evaluate() override
        {
            m_join->RetrieveData(m_left, m_request);
            // With offset 5 and left value 3, a right value of 9 gives 8 < 9, TRUE, and a right
            // value of 8 gives FALSE.
            const quarn_int64 left = BigIntOf(m_request.GetSqlData()) + m_offset;
            m_join->RetrieveData(m_right, m_request);
            return (left < BigIntOf(m_request.GetSqlData())) ? ET_TRUE : ET_FALSE;
        }

    private:
        ETRelationalExpr* m_join;
        quarn_uint16 m_left;
        quarn_uint16 m_right;
        quarn_int64 m_offset;
        // Declared before m_request, whose constructor takes this pointer.
        Support::AutoPtr<Support::SqlTypeMetadata> m_type;
        ETDataRequest m_request;
        bool m_isOpen = false;
    };
}
