// The arithmetic nodes per row: a + b over BIGINT, DOUBLE and NUMERIC(18,2),
// a - b and a * b over BIGINT (exact, checked for overflow), a * b and a / b
// over DOUBLE, the NUMERIC product, and one row of a
// 10,000-term BIGINT chain (rows counted as chain evaluations). The operands
// are constant nodes, so the figures are the node's own cost; allocations are
// counted per row.
#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "SQLEngine/ETree/Value/ETArithmeticExprFactory.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include "../AllocationCounter.h"

namespace arithmetic_bench
{
using QuarnBench::s_allocations;
}

namespace arithmetic_bench
{
using namespace Quarn;
using namespace Quarn::SQLEngine;
using Support::AutoPtr;
using Support::SharedPtr;
using Support::SqlTypeMetadata;

/// A constant operand: copies its bytes into the request.
class Constant : public ETValueExpr
{
public:
    // T must be no larger than TDWExactNumericType, which sizes m_bytes. The value is kept as raw
    // bytes, so T also decides how much RetrieveData writes: 8 bytes for a quarn_int64.
    template <typename T>
    explicit Constant(const T& in_value) : m_size(sizeof(T))
    {
        std::memcpy(m_bytes, &in_value, sizeof(T));
    }

    void AcceptVisitor(ETNodeVisitor*) override {}
    ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
    quarn_size_t GetChildCount() const override { return 0; }
    ETNode* GetChild(quarn_size_t) const override { return nullptr; }
    quarn_wstring GetLogString() const override { return quarn_wstring(u"Constant"); }
    void Close() override {}
    bool IsOpen() const override { return true; }
    void Open() override {}
    // Writes m_size bytes straight into the request's buffer, so the request's SQL type must have
    // the same in-memory form as T, as SQL_BIGINT has with quarn_int64. The null flag is left as
    // it is.
    bool RetrieveData(ETDataRequest& io_request) override
    {
        std::memcpy(io_request.GetSqlData()->GetBuffer(), m_bytes, m_size);
        return false;
    }

private:
    unsigned char m_bytes[sizeof(Support::TDWExactNumericType)];
    size_t m_size;
};

// The caller owns the returned metadata. Whichever call comes first creates the factory singleton,
// and the HasInstance test keeps later calls from replacing it.
AutoPtr<SqlTypeMetadata> Type(quarn_int16 in_type)
{
    using Factory = Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>;
    if (!Factory::HasInstance())
    {
        Factory::SetInstance(new Support::SqlTypeMetadataFactory(Support::ENC_UTF8, Support::ENC_UTF16_LE));
    }
    AutoPtr<SqlTypeMetadata> type(Factory::GetInstance()->CreateNewSqlTypeMetadata(in_type, false));
    if ((SQL_NUMERIC == in_type) || (SQL_DECIMAL == in_type))
    {
        type->SetPrecision(18);
        type->SetScale(2);
    }
    return type;
}

// One metadata object serves as all three type arguments of the node and as the type of the
// request, so T must match in_type. It is declared before the node and the request and therefore
// destroyed after them, which keeps the raw pointers they were given valid.
template <typename T>
void RunRows(benchmark::State& io_state, quarn_int16 in_type, QRArithmeticFnId in_op, T in_left, T in_right)
{
    AutoPtr<SqlTypeMetadata> type = Type(in_type);
    AutoPtr<ETValueExpr> node = ETArithmeticExprFactory::MakeNewBinaryExpr(
        in_op, type.Get(), type.Get(), SharedPtr<ETValueExpr>(new Constant(in_left)), type.Get(),
        SharedPtr<ETValueExpr>(new Constant(in_right)), nullptr);
    ETDataRequest request(type.Get(), false);
    // Read after the tree and the request are built, so their allocations stay out of the figure.
    // Nothing is evaluated before the loop, so whatever the first evaluation allocates is spread
    // over the iterations.
    const long before = s_allocations.load();
    for (auto _ : io_state)
    {
        node->RetrieveData(request);
        // Without this use of the buffer the compiler could treat the result as unused.
        benchmark::DoNotOptimize(request.GetSqlData()->GetBuffer());
    }
    io_state.SetItemsProcessed(io_state.iterations());
    io_state.counters["allocs/row"] =
        static_cast<double>(s_allocations.load() - before) / static_cast<double>(io_state.iterations());
}

// Decimal text keeps the operand exact; 0.01, for one, has no exact double. strlen leaves the
// terminating zero out of the length.
Support::TDWExactNumericType Exact(const char* in_text)
{
    return Support::TDWExactNumericType(in_text, static_cast<quarn_int32>(std::strlen(in_text)), true);
}

// T is spelled out because 40 and 2 alone would deduce int, and Constant would then copy 4 bytes
// for an 8-byte BIGINT.
void BM_BigIntAdd(benchmark::State& s) { RunRows<quarn_int64>(s, SQL_BIGINT, QR_ARITH_ADDITION, 40, 2); }
void BM_BigIntSubtract(benchmark::State& s) { RunRows<quarn_int64>(s, SQL_BIGINT, QR_ARITH_SUBTRACTION, 40, 2); }
void BM_BigIntMultiply(benchmark::State& s) { RunRows<quarn_int64>(s, SQL_BIGINT, QR_ARITH_MULTIPLICATION, 40, 2); }
void BM_DoubleAdd(benchmark::State& s) { RunRows<double>(s, SQL_DOUBLE, QR_ARITH_ADDITION, 40.5, 2.25); }
void BM_DoubleMultiply(benchmark::State& s) { RunRows<double>(s, SQL_DOUBLE, QR_ARITH_MULTIPLICATION, 40.5, 2.25); }
void BM_DoubleDivide(benchmark::State& s) { RunRows<double>(s, SQL_DOUBLE, QR_ARITH_DIVISION, 40.5, 2.25); }
void BM_NumericAdd(benchmark::State& s)
{
    RunRows(s, SQL_NUMERIC, QR_ARITH_ADDITION, Exact("123456.78"), Exact("0.01"));
}
void BM_NumericMultiply(benchmark::State& s)
{
    // The exact product is 9740.6784, four decimals against the declared scale of 2, whereas the
    // sum in BM_NumericAdd, 123456.79, fits the scale as it is.
    RunRows(s, SQL_NUMERIC, QR_ARITH_MULTIPLICATION, Exact("1234.56"), Exact("7.89"));
}

void BM_TenThousandTermChain(benchmark::State& io_state)
{
    AutoPtr<SqlTypeMetadata> type = Type(SQL_BIGINT);
    SharedPtr<ETValueExpr> chain(new Constant(quarn_int64(1)));
    // Starts at 1 because the chain already holds one constant: 9,999 additions join 10,000 ones,
    // and the result is 10000.
    for (int i = 1; i < 10000; ++i)
    {
        // The previous chain becomes the left operand of the new node, so the tree grows one level
        // deeper per pass. Detach hands the node from the factory's AutoPtr to the SharedPtr,
        // leaving a single owner.
        chain = SharedPtr<ETValueExpr>(ETArithmeticExprFactory::MakeNewBinaryExpr(
                                           QR_ARITH_ADDITION, type.Get(), type.Get(), chain, type.Get(),
                                           SharedPtr<ETValueExpr>(new Constant(quarn_int64(1))), nullptr)
                                           .Detach());
    }
    ETDataRequest request(type.Get(), false);
    // One evaluation ahead of the count keeps one-time allocations out of allocs/row.
    chain->RetrieveData(request);
    const long before = s_allocations.load();
    for (auto _ : io_state)
    {
        chain->RetrieveData(request);
        benchmark::DoNotOptimize(request.GetSqlData()->GetBuffer());
    }
    io_state.SetItemsProcessed(io_state.iterations());
    io_state.counters["allocs/row"] =
        static_cast<double>(s_allocations.load() - before) / static_cast<double>(io_state.iterations());
}

BENCHMARK(BM_BigIntAdd);
BENCHMARK(BM_BigIntSubtract);
BENCHMARK(BM_BigIntMultiply);
BENCHMARK(BM_DoubleAdd);
BENCHMARK(BM_DoubleMultiply);
BENCHMARK(BM_DoubleDivide);
BENCHMARK(BM_NumericAdd);
BENCHMARK(BM_NumericMultiply);
BENCHMARK(BM_TenThousandTermChain);
}
