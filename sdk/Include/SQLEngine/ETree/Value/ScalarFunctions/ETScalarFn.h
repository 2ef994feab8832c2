// ETScalarFn: the base of every scalar-function node of the execution tree,
// ETNullaryFn for the functions without arguments, and the argument shapes
// ETUnaryFnT ... ETQuaternaryFnT. A shape owns the argument list and keeps one
// data request per argument, made once for that argument's type and reused
// for every row, with a typed pointer to its value buffer; a function class
// adds only its name and its computation. Include it only where function
// classes are defined: the factory (ETScalarFnFactory.h) is what others use.
#pragma once

#include <type_traits>
#include <vector>

#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNode.h"
#include "SQLEngine/ETree/Statement/ETValueList.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Quarn
{
namespace Support
{
    class SqlTypeMetadata;
    struct TDWExactNumericType;
    struct TDWTimestamp;
}
namespace SQLEngine
{
    /// The argument types of a scalar function, entry i for argument i.
    using ETScalarFnArgTypes = std::vector<Support::SqlTypeMetadata*>;

    /// What a function reads an argument's buffer as; ET_ARG_BYTES for the
    /// bytes of any type (text, binary, a value copied whole). The shapes
    /// name bytes unsigned char, which is also the unsigned TINYINT: one
    /// byte is read within any buffer, so that kind is not told apart.
    enum ETArgValueKind
    {
        ET_ARG_BYTES,
        ET_ARG_INT8,
        ET_ARG_INT16,
        ET_ARG_UINT16,
        ET_ARG_INT32,
        ET_ARG_UINT32,
        ET_ARG_INT64,
        ET_ARG_UINT64,
        ET_ARG_REAL,
        ET_ARG_DOUBLE,
        ET_ARG_EXACT,
        ET_ARG_TIMESTAMP
    };

    template <typename T>
    constexpr ETArgValueKind ETArgValueKindOf()
    {
        if constexpr (std::is_same_v<T, quarn_int8>) return ET_ARG_INT8;
        else if constexpr (std::is_same_v<T, quarn_int16>) return ET_ARG_INT16;
        else if constexpr (std::is_same_v<T, quarn_uint16>) return ET_ARG_UINT16;
        else if constexpr (std::is_same_v<T, quarn_int32>) return ET_ARG_INT32;
        else if constexpr (std::is_same_v<T, quarn_uint32>) return ET_ARG_UINT32;
        else if constexpr (std::is_same_v<T, quarn_int64>) return ET_ARG_INT64;
        else if constexpr (std::is_same_v<T, quarn_uint64>) return ET_ARG_UINT64;
        else if constexpr (std::is_same_v<T, float>) return ET_ARG_REAL;
        else if constexpr (std::is_same_v<T, double>) return ET_ARG_DOUBLE;
        else if constexpr (std::is_same_v<T, Support::TDWExactNumericType>) return ET_ARG_EXACT;
        else if constexpr (std::is_same_v<T, Support::TDWTimestamp>) return ET_ARG_TIMESTAMP;
        else return ET_ARG_BYTES;
    }

    /// A node that read a value of one type from the buffer of another
    /// would read garbage, or past the buffer: an internal error instead.
    void ETCheckArgumentHolds(const Support::SqlTypeMetadata* in_type, ETArgValueKind in_kind);

    class ETScalarFn : public ETValueExpr
    {
    public:
        void AcceptVisitor(ETNodeVisitor* in_visitor) override;
        ETNodeType GetNodeType() const override { return ET_NT_SCALAR_FN; }
        quarn_size_t GetChildCount() const override { return 0; }

        /// Without arguments: the invalid-operation error "GetChild".
        ETNode* GetChild(quarn_size_t in_index) const override;
        bool MarkCell() override { return false; }
    };

    class ETNullaryFn : public ETScalarFn
    {
    public:
        void Open() override {}
        void Close() override {}
        bool IsOpen() const override { return true; }
        bool IsConstant() const override { return true; }
    };

    /// What every shape of N arguments holds.
    template <quarn_size_t N>
    class ETScalarFnArgsT : public ETScalarFn
    {
    public:
        quarn_size_t GetChildCount() const override
        {
            QUARN_ASSERT(N == m_arguments->GetChildCount());
            return N;
        }

        ETNode* GetChild(quarn_size_t in_index) const override { return m_arguments->GetChild(in_index); }

        void Open() override
        {
            m_arguments->Open();
            for (quarn_size_t i = 0; i < N; ++i)
            {
                m_argNode[i] = m_arguments->GetChild(i);
            }
        }

        void Close() override
        {
            for (quarn_size_t i = 0; i < N; ++i)
            {
                m_argNode[i] = nullptr;
            }
            m_arguments->Close();
        }

        bool IsOpen() const override { return nullptr != m_argNode[0]; }
        void Reset() override { m_arguments->Reset(); }

        bool IsConstant() const override
        {
            for (quarn_size_t i = 0; i < N; ++i)
            {
                if (!m_arguments->GetChild(i)->IsConstant())
                {
                    return false;
                }
            }
            return true;
        }

    protected:
        /// The list must hold exactly N arguments (an internal check); the
        /// types' first N entries describe them.
        ETScalarFnArgsT(const ETScalarFnArgTypes& in_argTypes, Support::AutoPtr<ETValueList> in_arguments) :
            m_arguments(std::move(in_arguments))
        {
            QUARN_ASSERT(!m_arguments.IsNull());
            QUARN_ASSERT(N == m_arguments->GetChildCount());
            QUARN_ASSERT(in_argTypes.size() >= N);
            for (quarn_size_t i = 0; i < N; ++i)
            {
                m_argNode[i] = nullptr;
                m_argRequest[i].Reset(new ETDataRequest(in_argTypes[i], true));
                m_argRequest[i]->SetMaxSize(-1);
            }
        }

        /// Pulls argument i, whole, into its request; true when it is NULL.
        bool Pull(quarn_size_t in_index)
        {
            ETDataRequest& request = *m_argRequest[in_index];
            Support::SqlData* data = request.GetSqlData();
            data->SetNull(false);
            request.SetOffset(0);
            request.SetMaxSize(-1);
            ETValueExpr* node = (nullptr != m_argNode[in_index]) ? m_argNode[in_index] : m_arguments->GetChild(in_index);
            node->RetrieveData(request);
            return data->IsNull();
        }

        /// Pulls every argument in order; true when any of them is NULL.
        bool PullAll()
        {
            bool anyNull = false;
            for (quarn_size_t i = 0; i < N; ++i)
            {
                anyNull = Pull(i) || anyNull;
            }
            return anyNull;
        }

        Support::SqlData* ArgData(quarn_size_t in_index) const { return m_argRequest[in_index]->GetSqlData(); }

        /// Each shape's constructor checks its arguments' buffers against
        /// the types it reads them as.
        template <typename... T>
        void CheckArguments() const
        {
            static_assert(sizeof...(T) == N);
            quarn_size_t i = 0;
            (ETCheckArgumentHolds(ArgData(i++)->GetMetadata(), ETArgValueKindOf<T>()), ...);
        }

        /// The bytes and byte length of a character or binary argument.
        const char* ArgBytes(quarn_size_t in_index) const
        {
            return static_cast<const char*>(ArgData(in_index)->GetBuffer());
        }
        quarn_uint32 ArgLength(quarn_size_t in_index) const { return ArgData(in_index)->GetLength(); }

        template <typename T>
        T& ArgValue(quarn_size_t in_index) const
        {
            return *static_cast<T*>(ArgData(in_index)->GetBuffer());
        }

        Support::AutoPtr<ETValueList> m_arguments;
        ETValueExpr* m_argNode[N];
        Support::AutoPtr<ETDataRequest> m_argRequest[N];
    };

    template <typename T1>
    class ETUnaryFnT : public ETScalarFnArgsT<1>
    {
    public:
        ETUnaryFnT(const ETScalarFnArgTypes& in_argTypes, Support::AutoPtr<ETValueList> in_arguments) :
            ETScalarFnArgsT<1>(in_argTypes, std::move(in_arguments))
        {
            this->template CheckArguments<T1>();
        }

    protected:
        T1& Arg1() const { return this->template ArgValue<T1>(0); }
    };

    template <typename T1, typename T2>
    class ETBinaryFnT : public ETScalarFnArgsT<2>
    {
    public:
        ETBinaryFnT(const ETScalarFnArgTypes& in_argTypes, Support::AutoPtr<ETValueList> in_arguments) :
            ETScalarFnArgsT<2>(in_argTypes, std::move(in_arguments))
        {
            this->template CheckArguments<T1, T2>();
        }

    protected:
        T1& Arg1() const { return this->template ArgValue<T1>(0); }
        T2& Arg2() const { return this->template ArgValue<T2>(1); }
    };

    template <typename T1, typename T2, typename T3>
    class ETTernaryFnT : public ETScalarFnArgsT<3>
    {
    public:
        ETTernaryFnT(const ETScalarFnArgTypes& in_argTypes, Support::AutoPtr<ETValueList> in_arguments) :
            ETScalarFnArgsT<3>(in_argTypes, std::move(in_arguments))
        {
            this->template CheckArguments<T1, T2, T3>();
        }

    protected:
        T1& Arg1() const { return this->template ArgValue<T1>(0); }
        T2& Arg2() const { return this->template ArgValue<T2>(1); }
        T3& Arg3() const { return this->template ArgValue<T3>(2); }
    };

    template <typename T1, typename T2, typename T3, typename T4>
    class ETQuaternaryFnT : public ETScalarFnArgsT<4>
    {
    public:
        ETQuaternaryFnT(const ETScalarFnArgTypes& in_argTypes, Support::AutoPtr<ETValueList> in_arguments) :
            ETScalarFnArgsT<4>(in_argTypes, std::move(in_arguments))
        {
            this->template CheckArguments<T1, T2, T3, T4>();
        }

    protected:
        T1& Arg1() const { return this->template ArgValue<T1>(0); }
        T2& Arg2() const { return this->template ArgValue<T2>(1); }
        T3& Arg3() const { return this->template ArgValue<T3>(2); }
        T4& Arg4() const { return this->template ArgValue<T4>(3); }
    };

    /// Makes the output value NULL; answers false (nothing more to come).
    inline bool ETSetNullResult(ETDataRequest& io_request)
    {
        io_request.GetSqlData()->SetNull(true);
        return false;
    }

    /// Stores a fixed-length result in the output value.
    template <typename T>
    inline bool ETSetFixedResult(ETDataRequest& io_request, const T& in_value)
    {
        Support::SqlData* data = io_request.GetSqlData();
        data->SetNull(false);
        *static_cast<T*>(data->GetBuffer()) = in_value;
        return false;
    }
}
}
