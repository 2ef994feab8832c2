// ETSeekConditionDataSource: one key value of an index seek, taken from the
// comparison value of an indexable predicate (a literal, a parameter, a
// column of an outer relation) and delivered as a key segment in the index
// column's representation. The converting form converts the value to the
// column's type and reports whether that was exact, rounded down or up, or
// fell outside the column's range. A source re-reads its value only when a
// relation or parameter it depends on told it the value may have changed.
#pragma once

#include "SQLEngine/Core/DSIExtKeyBuffer.h"
#include "SQLEngine/ETree/ETCacheInvalidationListener.h"
#include "SQLEngine/Core/ETDataRequest.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoPtr.h"
#include "Support/ThreadSafeSharedObject.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
}
namespace Support
{
    class ISqlToSqlConverter;
    class IWarningListener;
    class SqlData;
    class SqlTypeMetadata;
}
namespace SQLEngine
{

    /// How the current value relates to the index column's type.
    enum ETSeekDataStatus : quarn_int32
    {
        ET_SEEK_DATA_EXACT = 0,
        ET_SEEK_DATA_BELOW_RANGE = 1,
        ET_SEEK_DATA_ABOVE_RANGE = 2,
        ET_SEEK_DATA_ROUNDED_DOWN = 3,
        ET_SEEK_DATA_ROUNDED_UP = 4
    };

    class ETSeekConditionDataSource : public ETCacheInvalidationListener
    {
    public:
        ~ETSeekConditionDataSource() override;

        ETSeekConditionDataSource(const ETSeekConditionDataSource&) = delete;
        ETSeekConditionDataSource& operator=(const ETSeekConditionDataSource&) = delete;

        /// Re-reads the value when a dependency changed; true when it did
        /// (the value may differ), false when nothing was done. The status of
        /// the current value goes to out_status in both cases.
        virtual bool UpdateData(ETSeekDataStatus& out_status) = 0;

        /// The current value's segment (a null pointer for NULL); the
        /// invalid-operation error "GetData" while the value lies outside the
        /// column's range.
        const DSIExtKeySegment& GetData() const;

        ETValueExpr* GetValueExpr() const { return m_valueExpr.Get(); }

    protected:
        /// A null expression or type is the invalid-argument error; a type
        /// over an attached buffer the invalid-operation error
        /// "ETSeekConditionDataSource".
        ETSeekConditionDataSource(Support::SharedPtr<ETValueExpr> in_valueExpr,
                                  const Support::SqlTypeMetadata* in_valueType, bool in_isNullEmpty);

        /// Removes one trailing NUL character of a character value.
        static void TrimTrailingNul(Support::SqlData& io_value);
        void AssignSegment(const Support::SqlData& in_value);
        void ClearSegment() { m_segment = DSIExtKeySegment(); }

        /// Reads the value expression into the request's value.
        Support::SqlData& Retrieve();

        Support::SharedPtr<ETValueExpr> m_valueExpr;
        ETDataRequest m_request;
        ETSeekDataStatus m_status = ET_SEEK_DATA_EXACT;
        DSIExtKeySegment m_segment;
        bool m_isNullEmpty;
    };

    /// The value has the index column's own type: always exact.
    class ETPlainSeekConditionDataSource final : public ETSeekConditionDataSource
    {
    public:
        /// A NULL character value is the empty string when in_option is set.
        ETPlainSeekConditionDataSource(Support::SharedPtr<ETValueExpr> in_valueExpr,
                                       const Support::SqlTypeMetadata* in_valueType, bool in_option);

        bool UpdateData(ETSeekDataStatus& out_status) override;
    };

    class ETConvertingSeekConditionDataSource final : public ETSeekConditionDataSource
    {
    public:
        /// in_valueLength is the comparison value's column length, which
        /// sizes the converted value's buffer once. A null listener, and a
        /// conversion an index seek does not support, are the invalid-argument
        /// error. in_connection (may be null) gives the converter factory.
        ETConvertingSeekConditionDataSource(Support::SharedPtr<ETValueExpr> in_valueExpr,
                                            const Support::SqlTypeMetadata* in_valueType, quarn_uint32 in_valueLength,
                                            const Support::SqlTypeMetadata* in_columnType,
                                            Support::IWarningListener* in_warningListener, bool in_option,
                                            DSI::IConnection* in_connection);
        ~ETConvertingSeekConditionDataSource() override;

        bool UpdateData(ETSeekDataStatus& out_status) override;

    private:
        Support::AutoPtr<Support::SqlTypeMetadata> m_targetMetadata;
        Support::AutoPtr<Support::SqlData> m_convertedValue;
        Support::AutoPtr<Support::ISqlToSqlConverter> m_converter;
        Support::IWarningListener* m_warningListener;
    };
}
}
