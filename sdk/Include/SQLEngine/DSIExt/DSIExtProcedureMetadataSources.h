// The engine's generic SQLProcedures and SQLProcedureColumns sources: every
// procedure the metadata helper names that the data engine opens, one row
// each, and the parameters of each such procedure followed by the columns of
// each of its result sets.  The data engine makes them only for a connection
// that reports stored procedures.
#pragma once

#include "SQLEngine/DSIExt/DSIExtPartiallyFilteredMetadataSource.h"
#include "SQLEngine/Core/DSIExtProcedure.h"
#include "Support/AutoPtr.h"

#include <map>
#include <memory>
#include <vector>

namespace Quarn
{
namespace DSI
{
    class IColumns;
    class IResult;
    class IResults;
}

namespace Support
{
    class SqlTypeMetadata;
}

namespace SQLEngine
{
    class DSIExtSqlDataEngine;

    class DSIExtProceduresMetadataSource : public DSIExtPartiallyFilteredMetadataSource
    {
    public:
        /// "InvalidArgument" for a null data engine.
        DSIExtProceduresMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                       Support::AutoPtr<DSIExtMetadataHelper> in_helper, DSIExtSqlDataEngine* in_engine);
        ~DSIExtProceduresMetadataSource() override;

        void CloseCursor() override;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        /// The next procedure that opens; one the data engine cannot open is
        /// logged and passed over.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        std::shared_ptr<DSIExtProcedure> m_current;
        DSIExtSqlDataEngine* m_engine;
    };

    class DSIExtProcedureColumnsMetadataSource : public DSIExtPartiallyFilteredMetadataSource
    {
    public:
        /// Reads the data engine's type information once for the TYPE_NAME
        /// column; its errors propagate.  "InvalidArgument" for a null data
        /// engine.
        DSIExtProcedureColumnsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                             Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                             DSIExtSqlDataEngine* in_engine);
        ~DSIExtProcedureColumnsMetadataSource() override;

        void CloseCursor() override;
        bool GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data, quarn_signed_native in_offset,
                         quarn_signed_native in_maxSize) override;
        /// The next parameter of the current procedure, else the next column
        /// of its results, else the first row of the next procedure that opens.
        bool Move(quarn_int32 in_direction, quarn_signed_native in_offset) override;

    private:
        /// The first name the type information gives each SQL type code.
        void InitializeTypeNames();
        /// Opens the next matching procedure; false when there is none.
        bool GetNextProcedure();
        /// Steps to the next column of the current procedure's results.
        bool MoveToNextResultColumn();
        /// Describes the current parameter's type for the rows that read it.
        void DescribeCurrentParameter();

        DSIExtSqlDataEngine* m_engine;
        std::map<quarn_int16, Support::quarn_wstring> m_typeNames;
        std::shared_ptr<DSIExtProcedure> m_current;
        const std::vector<DSIExtParameterMetadata*>* m_parameters = nullptr;
        size_t m_currentParameter = 0;
        /// The current parameter's type, made when the walk reaches it.
        Support::AutoPtr<Support::SqlTypeMetadata> m_parameterType;
        DSI::IResults* m_results = nullptr;
        DSI::IResult* m_currentResult = nullptr;
        DSI::IColumns* m_columns = nullptr;
        quarn_uint16 m_currentResultColumn = 0;
        bool m_started = false;
        bool m_reportingParameters = true;
        bool m_returnValueFirst = false;
        bool m_walkingParameters = false;
        bool m_walkingResults = false;
    };
}
}
