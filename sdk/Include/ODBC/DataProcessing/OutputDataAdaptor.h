// OutputDataAdaptor: where an output data strategy reads a character or
// binary value from, one chunk at a time, with what is known of the bytes
// that follow the last chunk.  A result-set column and an output parameter
// each have their own adaptor.
#pragma once

#include <sqlext.h>

#include "Support/PlatformAbstraction/QuarnTypes.h"

namespace Quarn
{
namespace Support
{
    class SqlData;
    class SqlTypeMetadata;
}

namespace ODBC
{
    class OutputDataAdaptor
    {
    public:
        virtual ~OutputDataAdaptor() = default;

        /// The value holding the chunk of at most in_maxSize bytes from
        /// in_offset on; its null flag is set for a NULL value.
        virtual Support::SqlData* GetData(quarn_uint64 in_offset, quarn_int32 in_maxSize) = 0;

        /// The value handed out from now on.
        virtual void ResetSqlData(Support::SqlData* in_value) = 0;

        /// The application reads the value in parts (SQLGetData): an adaptor
        /// that can hold the whole value reads it once and hands out its
        /// parts, so that each part knows the length of what remains.
        virtual void SetKeepsWholeValue(bool) {}

        /// The whole value when the adaptor holds it (see SetKeepsWholeValue), else null.
        virtual const Support::SqlData* GetWholeValue() const { return nullptr; }

        /// An unknown remaining length counts as remaining.
        bool DataRemaining() const { return 0 != m_remainingLength; }

        /// Bytes after the last chunk; SQL_NO_TOTAL when unknown.
        quarn_int64 GetRemainingLength() const { return m_remainingLength; }

        bool IsRetrieved() const { return m_retrieved; }

        /// Before a new row or a new read of the value.
        void Restart()
        {
            m_remainingLength = SQL_NO_TOTAL;
            m_retrieved = false;
        }

        Support::SqlTypeMetadata* GetSourceMetadata() const { return m_metadata; }
        quarn_uint16 GetNumber() const { return m_number; }

    protected:
        OutputDataAdaptor(Support::SqlData* in_value, Support::SqlTypeMetadata* in_metadata, quarn_uint16 in_number)
            : m_value(in_value), m_metadata(in_metadata), m_number(in_number)
        {
        }

        Support::SqlData* m_value;
        Support::SqlTypeMetadata* m_metadata;
        quarn_uint16 m_number;
        quarn_int64 m_remainingLength = SQL_NO_TOTAL;
        bool m_retrieved = false;
    };
}
}
