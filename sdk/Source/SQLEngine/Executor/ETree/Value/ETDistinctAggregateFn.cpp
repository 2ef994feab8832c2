// DISTINCT aggregates over the distinct values of a group, which count
// against the memory budget.
#include "SQLEngine/ETree/ETDistinctAggregateFn.h"

#include <cstring>

#include "SQLEngine/AETree/AEAggrFunction.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/QRUtils.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtEngineServices.h"
#include "SQLEngine/DSIExt/DSIExtExecutorContext.h"
#include "SQLEngine/Core/DSIExtSortKeyGetterFactory.h"
#include "SQLEngine/ETree/ETHashAggrFnFactory.h"
#include "SQLEngine/ETree/ETNodeVisitor.h"
#include "SQLEngine/Core/QROperationCanceledException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        /// What the ordered map spends on one value beside its key's and its
        /// value's bytes: the tree node and the two strings.
        constexpr quarn_uint64 DISTINCT_VALUE_OVERHEAD = sizeof(void*) * 4 + 2 * sizeof(std::string);
    }

    ETDistinctValueStore::ETDistinctValueStore(Support::AutoPtr<Support::ISortKeyGetter> in_sortKeyGetter,
                                               Support::AutoPtr<Support::RightTrimmer> in_trimmer,
                                               DSI::IMemoryContext* in_memoryContext,
                                               DSI::MemoryManager* in_memoryManager) :
        m_sortKeyGetter(std::move(in_sortKeyGetter)),
        m_trimmer(std::move(in_trimmer)),
        m_reservation(in_memoryContext, in_memoryManager)
    {
    }

    void ETDistinctValueStore::Add(const void* in_bytes, quarn_uint32 in_length, bool in_isApproximate)
    {
        static const char s_empty = 0;
        if (!m_trimmer.IsNull() && (0 != in_length))
        {
            // Values equal but for trailing blanks are one value; the first
            // one seen is the one kept.
            const Support::RightTrimResult trimmed =
                m_trimmer->RightTrim(static_cast<const quarn_uint8*>(in_bytes), in_length);
            in_bytes = trimmed.first;
            in_length = trimmed.second;
        }
        const char* bytes = (0 == in_length) ? &s_empty : static_cast<const char*>(in_bytes);
        if (m_sortKeyGetter.IsNull() || (0 == in_length))
        {
            m_key.assign(bytes, in_length);
            if (in_isApproximate)
            {
                // -0 and 0 are one value.
                if ((sizeof(double) == in_length) && (0.0 == *reinterpret_cast<const double*>(bytes)))
                {
                    const double zero = 0.0;
                    m_key.assign(reinterpret_cast<const char*>(&zero), sizeof(zero));
                }
                else if ((sizeof(float) == in_length) && (0.0f == *reinterpret_cast<const float*>(bytes)))
                {
                    const float zero = 0.0f;
                    m_key.assign(reinterpret_cast<const char*>(&zero), sizeof(zero));
                }
            }
        }
        else
        {
            const quarn_size_t length = m_sortKeyGetter->GetSortKeyLength(bytes, in_length);
            m_key.resize(length);
            m_key.resize(m_sortKeyGetter->GetSortKey(bytes, in_length, reinterpret_cast<quarn_uint8*>(m_key.data()), length));
        }
        const auto at = m_values.lower_bound(m_key);
        if ((m_values.end() != at) && (at->first == m_key))
        {
            return;
        }
        m_reservation.Take(DISTINCT_VALUE_OVERHEAD + m_key.size() + in_length);
        m_values.emplace_hint(at, m_key, std::string(bytes, in_length));
    }

    namespace
    {
        /// The trimmer of the argument's encoding when it is character data.
        Support::AutoPtr<Support::RightTrimmer> CharacterTrimmer(const ETHashAggregateFn* in_function)
        {
            Support::AutoPtr<Support::RightTrimmer> trimmer;
            const Support::SqlTypeMetadata* type = (nullptr == in_function) ? nullptr : in_function->GetArgumentMetadata();
            if ((nullptr != type) && type->IsAnyCharacterType())
            {
                Support::RightTrimmer::Create(trimmer, type->GetEncoding());
            }
            return trimmer;
        }
    }

    /// The value node through which the kept values reach the function.
    class ETDistinctAggregateFn::Feed final : public ETValueExpr
    {
    public:
        void AcceptVisitor(ETNodeVisitor* in_visitor) override { in_visitor->DefaultVisit(this); }
        ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
        quarn_size_t GetChildCount() const override { return 0; }
        ETNode* GetChild(quarn_size_t) const override { QR_THROW_INVALID_OPERATION("GetChild"); }
        quarn_wstring GetLogString() const override { return quarn_wstring(u"ETDistinctValue"); }
        void Open() override {}
        void Close() override {}
        bool IsOpen() const override { return true; }

        bool RetrieveData(ETDataRequest& io_request) override
        {
            static const char s_empty = 0;
            return io_request.SatisfyWith(m_value->empty() ? &s_empty : m_value->data(),
                                          static_cast<quarn_uint32>(m_value->size()));
        }

        const std::string* m_value = nullptr;
    };

    ETDistinctAggregateFn::ETDistinctAggregateFn(std::unique_ptr<ETHashAggregateFn> in_function,
                                                 Support::SharedPtr<ETValueExpr> in_operand,
                                                 Support::AutoPtr<Support::ISortKeyGetter> in_sortKeyGetter,
                                                 const std::atomic<bool>* in_cancelFlag,
                                                 DSI::IMemoryContext* in_memoryContext) :
        m_function(std::move(in_function)),
        m_operand(std::move(in_operand)),
        m_distinctValues(std::move(in_sortKeyGetter), CharacterTrimmer(m_function.get()), in_memoryContext),
        m_feed(new Feed()),
        m_cancelFlag(in_cancelFlag),
        m_hasCachedValue(false)
    {
        Support::SharedPtr<ETValueExpr> feed(m_feed);
        if (!m_function || m_operand.IsNull() || (nullptr == m_function->GetArgumentMetadata()))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_request = std::make_unique<ETDataRequest>(m_function->GetArgumentMetadata(), false);
        m_request->SetMaxSize(-1);
        m_stateManager.reset(m_function->CreateStateManager());
        m_stateUpdater.reset(m_function->CreateStateUpdater(feed));
        m_state.reset(new quarn_uint64[(m_function->GetStateSize() + 7) / 8 + 1]());
        m_stateManager->InitializeState(m_state.get());
    }

    ETDistinctAggregateFn::~ETDistinctAggregateFn()
    {
        m_stateUpdater.reset();
        m_stateManager.reset();
    }

    void ETDistinctAggregateFn::AcceptVisitor(ETNodeVisitor* in_visitor)
    {
        QUARN_ASSERT(in_visitor);
        in_visitor->VisitDistinctAggrFn(this);
    }

    ETNode* ETDistinctAggregateFn::GetChild(quarn_size_t in_index) const
    {
        if (0 != in_index)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        return m_operand.Get();
    }

    quarn_wstring ETDistinctAggregateFn::GetLogString() const
    {
        return quarn_wstring(u"ETDistinctAggregateFn: ") + m_function->GetLogString();
    }

    void ETDistinctAggregateFn::Close()
    {
        m_operand->Close();
        Reset();
    }

    void ETDistinctAggregateFn::Reset()
    {
        m_distinctValues.Reset();
        m_stateManager->ResetState(m_allocator, m_state.get());
        m_hasCachedValue = false;
    }

    void ETDistinctAggregateFn::Update()
    {
        QUARN_ASSERT(!m_hasCachedValue);
        Support::SqlData* data = m_request->GetSqlData();
        data->SetNull(false);
        m_request->SetOffset(0);
        m_operand->RetrieveData(*m_request);
        if (!data->IsNull())
        {
            m_distinctValues.Add(data->GetBuffer(), data->GetLength(),
                                 data->GetMetadata()->IsApproximateNumericType());
        }
    }

    bool ETDistinctAggregateFn::RetrieveData(ETDataRequest& io_request)
    {
        if (!m_hasCachedValue)
        {
            if (nullptr != m_cancelFlag)
            {
                CheckAndThrowIfCanceled(*m_cancelFlag);
            }
            m_stateManager->ResetState(m_allocator, m_state.get());
            for (const auto& entry : m_distinctValues.GetValues())
            {
                m_feed->m_value = &entry.second;
                m_stateUpdater->Update(m_allocator, m_state.get());
            }
            m_feed->m_value = nullptr;
            m_hasCachedValue = true;
        }
        m_stateManager->RetrieveDataFromState(m_allocator, io_request, m_state.get());
        return false;
    }

    Support::AutoPtr<ETValueExpr> ETAggrFnFactory::MakeNewAggrFn(AEAggrFunction* in_node,
                                                                 Support::SharedPtr<ETValueExpr> in_operand,
                                                                 const std::atomic<bool>* in_cancelFlag,
                                                                 DSIExtExecutorContext* in_context)
    {
        QUARN_ASSERT(in_node);
        QUARN_ASSERT(in_context);
        QUARN_ASSERT(QR_SQ_DISTINCT == in_node->GetSetQuantifier());
        QUARN_ASSERT((QR_FUNCT_MAX != in_node->GetAggrFnID()) && (QR_FUNCT_MIN != in_node->GetAggrFnID()));
        std::unique_ptr<ETHashAggregateFn> fn = ETHashAggrFnFactory::MakeNewHashAggrFn(in_node, in_cancelFlag, in_context);
        DSIExtSortKeyGetterFactory fallback;
        DSIExtSortKeyGetterFactory* factory = &fallback;
        DSIExtDataEngineContext* engine = in_context->GetDataEngineContext();
        if ((nullptr != engine) && (nullptr != engine->GetEngineServices()) &&
            (nullptr != engine->GetEngineServices()->GetSortKeyGetterFactory()))
        {
            factory = engine->GetEngineServices()->GetSortKeyGetterFactory();
        }
        Support::AutoPtr<Support::ISortKeyGetter> getter = factory->CreateSortKeyGetter(in_node->GetOperand());
        return Support::AutoPtr<ETValueExpr>(
            new ETDistinctAggregateFn(std::move(fn), std::move(in_operand), std::move(getter), in_cancelFlag,
                                      (nullptr == engine) ? nullptr : engine->GetMemoryContext()));
    }
}
}
