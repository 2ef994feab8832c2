// SUM, AVG, MIN and MAX of the aggregate-function framework: one template per
// function over the argument's value representation, each with its state
// record, state manager and updater; and ETExtremeCharHashAggrFn, MIN and MAX
// of character and binary values, whose state keeps the value behind an
// allocator handle. SUM and AVG of the interval types with a seconds field
// carry the argument's fractional-seconds precision in their state, because
// the interval structures do not hold it. Included only by the factory and
// its tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "SQLEngine/ETree/Value/AggregateFunctions/ETAggrUtilities.h"
#include "SQLEngine/ETree/Value/ETHashAggregateFn.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWInterval.h"

namespace Quarn
{
namespace DSI
{
    class ICollator;
}
namespace SQLEngine
{
namespace AggrDetail
{
    /// The running sum of an argument type: native numbers add up in double.
    template <typename TArg>
    using SumOf = std::conditional_t<std::is_arithmetic_v<TArg>, double, TArg>;

    template <typename TArg>
    SumOf<TArg> ToSum(const TArg& in_value)
    {
        if constexpr (std::is_arithmetic_v<TArg>)
        {
            return static_cast<double>(in_value);
        }
        else
        {
            return in_value;
        }
    }

    /// The running sum of integers for SUM: 128 bits, so that no order of
    /// the rows overflows it on the way (the total is checked against BIGINT
    /// at the end), aligned as the aggregate states are.
    struct __attribute__((packed, aligned(8))) IntegerSum
    {
        __int128 m_value = 0;

        IntegerSum& operator+=(const IntegerSum& in_other)
        {
            m_value += in_other.m_value;
            return *this;
        }
    };

    /// SUM's running sum: integers exactly, other types as SumOf.
    template <typename TArg>
    using ExactSumOf = std::conditional_t<std::is_integral_v<TArg>, IntegerSum, SumOf<TArg>>;

    template <typename TArg>
    ExactSumOf<TArg> ToExactSum(const TArg& in_value)
    {
        if constexpr (std::is_integral_v<TArg>)
        {
            return IntegerSum{static_cast<__int128>(in_value)};
        }
        else
        {
            return ToSum(in_value);
        }
    }

    /// The interval structures with a seconds field, whose arithmetic takes
    /// the fractional-seconds precision.
    template <typename T>
    constexpr bool HasSecondsV = std::is_base_of_v<Support::TDWFractionalInterval<T>, T>;

    template <typename T>
    constexpr bool IsIntervalV = std::is_base_of_v<Support::TDWIntervalBase<T>, T>;

    /// The state field of the precision in the forms without seconds: nothing.
    struct NoPrecision
    {
    };

    template <typename TArg>
    using PrecisionField = std::conditional_t<HasSecondsV<TArg>, quarn_int16, NoPrecision>;

    inline quarn_int16 PrecisionOf(quarn_int16 in_precision) { return in_precision; }
    inline quarn_int16 PrecisionOf(NoPrecision) { return 0; }
    inline void SetPrecision(quarn_int16& out_field, quarn_int16 in_precision) { out_field = in_precision; }
    inline void SetPrecision(NoPrecision&, quarn_int16) {}

    /// io_sum += in_value in the sum's arithmetic. An interval without
    /// seconds keeps a running sum whose leading field may pass its limit as
    /// long as it fits 32 bits (beyond: "IntervalArithOverflow"), so that an
    /// average may still be formed from it; one with seconds adds at the
    /// fractional-seconds precision.
    template <typename TSum>
    void Accumulate(TSum& io_sum, const TSum& in_value, quarn_int16 in_precision)
    {
        if constexpr (HasSecondsV<TSum>)
        {
            io_sum = io_sum.Add(in_value, in_precision);
        }
        else
        {
            io_sum += in_value;
        }
    }

    /// Accumulate, for the states of SUM and AVG: an exact sum past the
    /// engine's digits is kept as the digits it needed (io_overflowDigits),
    /// and fails as its type's overflow when it is read, not while the rows
    /// are read, so that it is that cell's error as any other result's.
    template <typename TSum>
    void AccumulateSum(TSum& io_sum, const TSum& in_value, quarn_int16 in_precision, quarn_int32& io_overflowDigits)
    {
        if constexpr (std::is_same_v<TSum, Support::TDWExactNumericType>)
        {
            if (0 == io_overflowDigits)
            {
                io_overflowDigits = ETAggrUtilities::AddExact(io_sum, in_value);
            }
        }
        else
        {
            Accumulate(io_sum, in_value, in_precision);
        }
    }

    /// A state returned to empty; the seconds forms keep their precision.
    template <typename TState>
    TState EmptyLike(const TState& in_state)
    {
        TState empty;
        if constexpr (requires { in_state.m_precision; })
        {
            empty.m_precision = in_state.m_precision;
        }
        return empty;
    }

    template <typename TState>
    TState& StateOf(void* in_state)
    {
        return *static_cast<TState*>(in_state);
    }

    template <typename TState>
    const TState& StateOf(const void* in_state)
    {
        return *static_cast<const TState*>(in_state);
    }

    template <typename TValue>
    void Deliver(ETDataRequest& io_request, const TValue& in_value)
    {
        Support::SqlData* data = io_request.GetSqlData();
        std::memcpy(data->GetBuffer(), &in_value, sizeof(TValue));
        data->SetNull(false);
    }

    inline void DeliverNull(ETDataRequest& io_request) { io_request.GetSqlData()->SetNull(true); }

    /// The updater of the fixed-size functions: it reads the argument from
    /// the buffer pointer taken once, and hands each non-NULL value to Fold.
    template <typename TArg, typename Fold>
    class FixedUpdater final : public ETAggrFnStateUpdater
    {
    public:
        FixedUpdater(Support::SharedPtr<ETValueExpr> in_operand, Support::SqlTypeMetadata* in_metadata) :
            ETAggrFnStateUpdater(std::move(in_operand), in_metadata),
            m_value(static_cast<const TArg*>(m_request->GetSqlData()->GetBuffer()))
        {
        }

        void Update(IAggStateAllocator&, void* io_state) override
        {
            if (FetchArgument())
            {
                Fold::Apply(io_state, *m_value);
            }
        }

    private:
        const TArg* m_value;
    };

    /// One function class over its state traits: the traits give the state
    /// record and the fold, init, merge and retrieve steps.
    template <typename Traits>
    class TypedFn final : public ETHashAggregateFn
    {
    public:
        using State = typename Traits::State;
        static_assert(std::is_trivially_copyable_v<State>, "aggregate states are copied as bytes");

        TypedFn(Support::SqlTypeMetadata* in_metadata, quarn_int32 in_functionId, quarn_int32 in_setQuantifier) :
            ETHashAggregateFn(in_metadata, in_functionId, in_setQuantifier, false)
        {
        }

        quarn_wstring GetLogString() const override { return quarn_wstring(Traits::LOG_NAME); }
        quarn_uint32 GetStateSize() const override { return sizeof(State); }
        quarn_uint32 GetStateAlignment() const override { return alignof(State); }

        ETAggrFnStateManager* CreateStateManager() const override { return new Manager(m_metadata); }

        ETAggrFnStateUpdater* CreateStateUpdater(Support::SharedPtr<ETValueExpr> in_operand) const override
        {
            return new FixedUpdater<typename Traits::Argument, Traits>(std::move(in_operand), m_metadata);
        }

    private:
        class Manager final : public ETAggrFnStateManager
        {
        public:
            using ETAggrFnStateManager::ETAggrFnStateManager;

            void InitializeState(void* io_state) override
            {
                State* state = new (io_state) State();
                if constexpr (requires { state->m_precision; })
                {
                    SetPrecision(state->m_precision, m_metadata->GetPrecision());
                }
            }

            void ReleaseState(IAggStateAllocator&, void*) override {}

            void ResetState(IAggStateAllocator&, void* io_state) override
            {
                State& state = StateOf<State>(io_state);
                state = EmptyLike(state);
            }

            void MergeState(IAggStateAllocator&, void* in_left, IAggStateAllocator&, void* in_right,
                            IAggStateAllocator&, void* out_state) override
            {
                const State left = StateOf<State>(in_left);
                const State right = StateOf<State>(in_right);
                Traits::Merge(left, right, StateOf<State>(out_state));
            }

            bool RetrieveDataFromState(IAggStateAllocator&, ETDataRequest& io_request, const void* in_state) override
            {
                Traits::Retrieve(io_request, StateOf<State>(in_state));
                return false;
            }
        };
    };

    /// SUM: of integers exactly (a BIGINT), of floating point in double, of
    /// exact numerics exactly, of intervals in their own arithmetic; an
    /// interval sum must fit the leading precision of the result type when
    /// it is read back.
    template <typename TArg>
    struct SumTraits
    {
        static constexpr const char16_t* LOG_NAME =
            HasSecondsV<TArg> ? u"ETSumIntervalSecondHashAggrFn" : u"ETSumHashAggrFn";
        using Argument = TArg;
        struct State
        {
            ExactSumOf<TArg> m_sum{};
            [[no_unique_address]] PrecisionField<TArg> m_precision{};
            quarn_int32 m_overflowDigits = 0;
            bool m_hasValue = false;
        };
        static_assert(alignof(State) <= 8, "aggregate states are aligned to 8 bytes at most");

        static void Apply(void* io_state, const TArg& in_value)
        {
            State& state = StateOf<State>(io_state);
            state.m_hasValue = true;
            AccumulateSum(state.m_sum, ToExactSum(in_value), PrecisionOf(state.m_precision), state.m_overflowDigits);
        }

        /// An empty side adds its zero sum; out keeps its own precision.
        static void Merge(const State& in_left, const State& in_right, State& io_out)
        {
            io_out.m_hasValue = in_left.m_hasValue || in_right.m_hasValue;
            io_out.m_sum = in_left.m_sum;
            io_out.m_overflowDigits = std::max(in_left.m_overflowDigits, in_right.m_overflowDigits);
            AccumulateSum(io_out.m_sum, in_right.m_sum, PrecisionOf(in_left.m_precision), io_out.m_overflowDigits);
        }

        static void Retrieve(ETDataRequest& io_request, const State& in_state)
        {
            if (!in_state.m_hasValue)
            {
                DeliverNull(io_request);
                return;
            }
            if constexpr (std::is_integral_v<TArg>)
            {
                ETAggrUtilities::DeliverIntegerSum(io_request, in_state.m_sum.m_value);
                return;
            }
            if constexpr (std::is_same_v<TArg, Support::TDWExactNumericType>)
            {
                if (0 != in_state.m_overflowDigits)
                {
                    ETAggrUtilities::ThrowExactOverflow(io_request, in_state.m_overflowDigits);
                }
                ETAggrUtilities::DeliverExact(io_request, in_state.m_sum, true);
                return;
            }
            Deliver(io_request, in_state.m_sum);
            if constexpr (IsIntervalV<TArg>)
            {
                ETAggrUtilities::CheckLeadingPrecision(in_state.m_sum, io_request);
            }
        }
    };

    /// AVG: the sum as SUM keeps it and the count of values; intervals are
    /// divided by the count in their own arithmetic.
    template <typename TArg>
    struct AvgTraits
    {
        static constexpr const char16_t* LOG_NAME =
            HasSecondsV<TArg> ? u"ETAvgIntervalSecondHashAggrFn" : u"ETAvgHashAggrFn";
        using Argument = TArg;
        struct State
        {
            quarn_uint64 m_count = 0;
            SumOf<TArg> m_sum{};
            [[no_unique_address]] PrecisionField<TArg> m_precision{};
            quarn_int32 m_overflowDigits = 0;
        };

        static void Apply(void* io_state, const TArg& in_value)
        {
            State& state = StateOf<State>(io_state);
            ++state.m_count;
            AccumulateSum(state.m_sum, ToSum(in_value), PrecisionOf(state.m_precision), state.m_overflowDigits);
        }

        static void Merge(const State& in_left, const State& in_right, State& io_out)
        {
            io_out = EmptyLike(io_out);
            io_out.m_count = in_left.m_count + in_right.m_count;
            io_out.m_sum = in_left.m_sum;
            io_out.m_overflowDigits = std::max(in_left.m_overflowDigits, in_right.m_overflowDigits);
            AccumulateSum(io_out.m_sum, in_right.m_sum, PrecisionOf(in_left.m_precision), io_out.m_overflowDigits);
        }

        static void Retrieve(ETDataRequest& io_request, const State& in_state)
        {
            if (0 == in_state.m_count)
            {
                DeliverNull(io_request);
                return;
            }
            if constexpr (std::is_arithmetic_v<TArg>)
            {
                Deliver(io_request, in_state.m_sum / static_cast<double>(in_state.m_count));
            }
            else if constexpr (HasSecondsV<TArg>)
            {
                Deliver(io_request, in_state.m_sum.Divide(in_state.m_count, in_state.m_precision));
            }
            else if constexpr (IsIntervalV<TArg>)
            {
                Deliver(io_request, in_state.m_sum / in_state.m_count);
            }
            else
            {
                // The exact quotient, held to the result type; a sum past
                // the engine's digits leaves an average far past 38 digits.
                if (0 != in_state.m_overflowDigits)
                {
                    ETAggrUtilities::ThrowExactOverflow(io_request, in_state.m_overflowDigits);
                }
                ETAggrUtilities::DeliverExact(io_request, in_state.m_sum / in_state.m_count, false);
            }
        }
    };

    /// MAX (in_isMax) or MIN of a fixed-size value: a later equal value
    /// replaces the current one; in a merge ties go to the right.
    template <typename TArg, bool IsMax>
    struct ExtremeTraits
    {
        static constexpr const char16_t* LOG_NAME = IsMax ? u"ETMaxHashAggrFn" : u"ETMinHashAggrFn";
        using Argument = TArg;
        struct State
        {
            TArg m_value{};
            bool m_hasValue = false;
        };

        /// The order of a sort: a floating-point NaN orders after every
        /// other value (and equals NaN), so that the result does not depend
        /// on where in the rows a NaN comes.
        static bool Less(const TArg& in_left, const TArg& in_right)
        {
            if constexpr (std::is_floating_point_v<TArg>)
            {
                if (std::isnan(in_left))
                {
                    return false;
                }
                if (std::isnan(in_right))
                {
                    return true;
                }
            }
            return in_left < in_right;
        }

        static bool Keeps(const TArg& in_current, const TArg& in_other)
        {
            if constexpr (IsMax)
            {
                return Less(in_other, in_current);
            }
            else
            {
                return Less(in_current, in_other);
            }
        }

        static void Apply(void* io_state, const TArg& in_value)
        {
            State& state = StateOf<State>(io_state);
            if (!state.m_hasValue || !Keeps(state.m_value, in_value))
            {
                state.m_value = in_value;
                state.m_hasValue = true;
            }
        }

        static void Merge(const State& in_left, const State& in_right, State& io_out)
        {
            if (!in_right.m_hasValue)
            {
                io_out = in_left;
            }
            else if (!in_left.m_hasValue)
            {
                io_out = in_right;
            }
            else
            {
                io_out = Keeps(in_left.m_value, in_right.m_value) ? in_left : in_right;
            }
        }

        static void Retrieve(ETDataRequest& io_request, const State& in_state)
        {
            if (!in_state.m_hasValue)
            {
                DeliverNull(io_request);
                return;
            }
            Deliver(io_request, in_state.m_value);
        }
    };

    /// The running statistics of VAR and STDDEV: native numbers by the
    /// one-pass running mean in double, exact numerics by exact sums.
    template <typename TArg>
    struct VarianceState
    {
        quarn_uint64 m_count = 0;
        double m_mean = 0.0;
        double m_m2 = 0.0;

        void Add(const TArg& in_value)
        {
            const double x = static_cast<double>(in_value);
            ++m_count;
            const double delta = x - m_mean;
            m_mean += delta / static_cast<double>(m_count);
            m_m2 += (x - m_mean) * delta;
        }

        static VarianceState Merge(const VarianceState& in_left, const VarianceState& in_right)
        {
            VarianceState out;
            if ((0 == in_left.m_count) && (0 == in_right.m_count))
            {
                return out;
            }
            const double left = static_cast<double>(in_left.m_count);
            const double right = static_cast<double>(in_right.m_count);
            const double n = left + right;
            out.m_count = in_left.m_count + in_right.m_count;
            out.m_mean = (left * in_left.m_mean + right * in_right.m_mean) / n;
            const double d = in_left.m_mean - in_right.m_mean;
            out.m_m2 = (in_left.m_m2 + in_right.m_m2) + ((d * d) * left) * right / n;
            return out;
        }

        quarn_uint64 Count() const { return m_count; }

        /// The variance with the divisor, and its root when asked.
        void Deliver(ETDataRequest& io_request, quarn_uint64 in_divisor, bool in_root) const
        {
            const double variance = m_m2 / static_cast<double>(in_divisor);
            AggrDetail::Deliver(io_request, in_root ? std::sqrt(variance) : variance);
        }
    };

    template <>
    struct VarianceState<Support::TDWExactNumericType>
    {
        Support::TDWExactNumericType m_sum{};
        Support::TDWExactNumericType m_squares{};
        quarn_uint32 m_count = 0;

        void Add(const Support::TDWExactNumericType& in_value)
        {
            ++m_count;
            m_sum = m_sum + in_value;
            m_squares = m_squares + in_value * in_value;
        }

        static VarianceState Merge(const VarianceState& in_left, const VarianceState& in_right)
        {
            VarianceState out;
            out.m_sum = in_left.m_sum + in_right.m_sum;
            out.m_count = in_left.m_count + in_right.m_count;
            out.m_squares = in_left.m_squares + in_right.m_squares;
            return out;
        }

        quarn_uint64 Count() const { return m_count; }

        void Deliver(ETDataRequest& io_request, quarn_uint64 in_divisor, bool in_root) const
        {
            const quarn_int16 scale = io_request.GetSqlData()->GetMetadata()->GetScale();
            Support::TDWExactNumericType variance =
                (m_squares - (m_sum * m_sum) / static_cast<quarn_uint64>(m_count)) / in_divisor;
            // The deviation is the root of the variance as VAR delivers it.
            variance.Round(scale);
            if (!in_root)
            {
                AggrDetail::Deliver(io_request, variance);
                return;
            }
            Support::TDWExactNumericType root(std::sqrt(variance.GetDouble()));
            if (root.GetScale() > scale)
            {
                root.Round(scale);
            }
            AggrDetail::Deliver(io_request, root);
        }
    };

    /// VAR and VAR_POP, or (IsStdDev) STDDEV and STDDEV_POP.
    template <typename TArg, bool IsStdDev>
    class VarianceFn final : public ETHashAggregateFn
    {
    public:
        using State = VarianceState<TArg>;
        static_assert(std::is_trivially_copyable_v<State>, "aggregate states are copied as bytes");

        VarianceFn(Support::SqlTypeMetadata* in_metadata, quarn_int32 in_functionId, quarn_int32 in_setQuantifier,
                   bool in_isPopulation) :
            ETHashAggregateFn(in_metadata, in_functionId, in_setQuantifier, false), m_isPopulation(in_isPopulation)
        {
        }

        quarn_wstring GetLogString() const override
        {
            if (IsStdDev)
            {
                return quarn_wstring(m_isPopulation ? u"ETStdDevAggrFn - Population" : u"ETStdDevtAggrFn - Sample");
            }
            return quarn_wstring(m_isPopulation ? u"ETVarAggrFn - Population" : u"ETVarAggrFn - Sample");
        }
        quarn_uint32 GetStateSize() const override { return sizeof(State); }
        quarn_uint32 GetStateAlignment() const override { return alignof(State); }
        ETAggrFnStateManager* CreateStateManager() const override { return new Manager(m_metadata, m_isPopulation); }
        ETAggrFnStateUpdater* CreateStateUpdater(Support::SharedPtr<ETValueExpr> in_operand) const override
        {
            return new FixedUpdater<TArg, VarianceFn>(std::move(in_operand), m_metadata);
        }

        static void Apply(void* io_state, const TArg& in_value) { StateOf<State>(io_state).Add(in_value); }

    private:
        class Manager final : public ETAggrFnStateManager
        {
        public:
            Manager(Support::SqlTypeMetadata* in_metadata, bool in_isPopulation) :
                ETAggrFnStateManager(in_metadata), m_isPopulation(in_isPopulation)
            {
            }

            void InitializeState(void* io_state) override { new (io_state) State(); }
            void ReleaseState(IAggStateAllocator&, void*) override {}
            void ResetState(IAggStateAllocator&, void* io_state) override { new (io_state) State(); }

            void MergeState(IAggStateAllocator&, void* in_left, IAggStateAllocator&, void* in_right,
                            IAggStateAllocator&, void* out_state) override
            {
                const State merged = State::Merge(StateOf<State>(in_left), StateOf<State>(in_right));
                StateOf<State>(out_state) = merged;
            }

            bool RetrieveDataFromState(IAggStateAllocator&, ETDataRequest& io_request, const void* in_state) override
            {
                const State& state = StateOf<State>(in_state);
                const quarn_uint64 n = state.Count();
                const quarn_uint64 divisor = m_isPopulation ? n : ((0 < n) ? n - 1 : 0);
                if (0 == divisor)
                {
                    DeliverNull(io_request);
                    return false;
                }
                state.Deliver(io_request, divisor, IsStdDev);
                return false;
            }

        private:
            bool m_isPopulation;
        };

        bool m_isPopulation;
    };
}

    template <typename TArg>
    using ETSumHashAggrFn = AggrDetail::TypedFn<AggrDetail::SumTraits<TArg>>;
    template <typename TArg>
    using ETAvgHashAggrFn = AggrDetail::TypedFn<AggrDetail::AvgTraits<TArg>>;
    /// The forms over the interval structures with seconds (the same
    /// templates, which carry the precision for these structures).
    template <typename TArg>
        requires AggrDetail::HasSecondsV<TArg>
    using ETSumIntervalSecondHashAggrFn = AggrDetail::TypedFn<AggrDetail::SumTraits<TArg>>;
    template <typename TArg>
        requires AggrDetail::HasSecondsV<TArg>
    using ETAvgIntervalSecondHashAggrFn = AggrDetail::TypedFn<AggrDetail::AvgTraits<TArg>>;
    template <typename TArg>
    using ETMaxHashAggrFn = AggrDetail::TypedFn<AggrDetail::ExtremeTraits<TArg, true>>;
    template <typename TArg>
    using ETMinHashAggrFn = AggrDetail::TypedFn<AggrDetail::ExtremeTraits<TArg, false>>;
    template <typename TArg>
    using ETVarAggrFn = AggrDetail::VarianceFn<TArg, false>;
    template <typename TArg>
    using ETStdDevAggrFn = AggrDetail::VarianceFn<TArg, true>;

    /// MIN and MAX of character values through the column's collator, and of
    /// binary values (no collator) byte by byte, the shorter of two values
    /// with a common prefix first. The state is a handle and a length.
    class ETExtremeCharHashAggrFn final : public ETHashAggregateFn
    {
    public:
        struct State
        {
            quarn_uint64 m_handle;
            quarn_uint32 m_length;
        };

        /// in_collator may be null (byte order); the function takes it over.
        ETExtremeCharHashAggrFn(Support::SqlTypeMetadata* in_metadata, quarn_int32 in_functionId,
                                Support::AutoPtr<DSI::ICollator> in_collator);
        ~ETExtremeCharHashAggrFn() override;

        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETExtremeCharHashAggrFn"); }
        quarn_uint32 GetStateSize() const override { return sizeof(State); }
        quarn_uint32 GetStateAlignment() const override { return alignof(State); }
        ETAggrFnStateManager* CreateStateManager() const override;
        ETAggrFnStateUpdater* CreateStateUpdater(Support::SharedPtr<ETValueExpr> in_operand) const override;

        /// Negative, zero or positive as the first value orders before, with
        /// or after the second.
        quarn_int32 Compare(const void* in_left, quarn_uint32 in_leftLength, const void* in_right,
                            quarn_uint32 in_rightLength) const;

    private:
        Support::AutoPtr<DSI::ICollator> m_collator;
    };
}
}
