// The per-value converter interfaces: SQL value to application C buffer,
// application C buffer to SQL value, SQL value to SQL value.  A converter is
// made once per bound column or parameter by SqlConverterFactory and reused
// for every row; Convert reports data problems as a result (owned, or null
// for success), never by throwing.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ConversionResult.h"

namespace Quarn
{
namespace Support
{
    class IConversionSettings;
    class SqlCData;
    class SqlCTypeMetadata;
    class SqlData;
    class SqlTypeMetadata;

    class ISqlToCConverter
    {
    public:
        virtual ~ISqlToCConverter() = default;
        virtual AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlCData& io_target) = 0;
    };

    class ICToSqlConverter
    {
    public:
        virtual ~ICToSqlConverter() = default;
        virtual AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) = 0;
    };

    class ISqlToSqlConverter
    {
    public:
        virtual ~ISqlToSqlConverter() = default;
        virtual AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& io_target) = 0;
    };

    // A creator makes the converter of its one pair, copying from the
    // descriptions and the settings (which may be null) what it needs; it
    // stores the converter in the place given and returns that place.
    typedef AutoPtr<ISqlToCConverter>& (*SqlToCConverterCreator)(
        AutoPtr<ISqlToCConverter>& out_converter,
        SqlTypeMetadata* in_source,
        SqlCTypeMetadata* in_target,
        IConversionSettings* in_settings);

    typedef AutoPtr<ICToSqlConverter>& (*CToSqlConverterCreator)(
        AutoPtr<ICToSqlConverter>& out_converter,
        SqlCTypeMetadata* in_source,
        SqlTypeMetadata* in_target,
        IConversionSettings* in_settings);

    typedef AutoPtr<ISqlToSqlConverter>& (*SqlToSqlConverterCreator)(
        AutoPtr<ISqlToSqlConverter>& out_converter,
        SqlTypeMetadata* in_source,
        SqlTypeMetadata* in_target,
        IConversionSettings* in_settings);
}
}
