// SqlConverterFactory: where every per-value converter is made.  Three flat
// tables of creators (SQL to C, SQL to SQL, C to SQL), indexed by source id x
// 81 + target id, so choosing a converter is one index and one call.
//
// The tables are filled in every constructor by the table builders that the
// converter modules register (SQL to C first, then SQL to SQL, then C to
// SQL); the builders of this library are registered from the start, and a
// pair without a creator is refused with "DataConvAlgorithmNotSupported".  One factory serves the process; each connection makes
// its own, bound to its conversion settings and type conversion information.
#pragma once

#include "Support/TypedDataWrapper/ISqlConverters.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Quarn
{
namespace Support
{
    class IWarningListener;
    class TypeConversionInfo;
    class TypeMetadata;

    /// Fills a table of TDW_TYPE_COUNT x TDW_TYPE_COUNT creators; the settings
    /// are those of the factory at that moment and are not to be read.
    typedef void (*SqlToCTableBuilder)(IConversionSettings* in_settings, SqlToCConverterCreator* io_table);
    typedef void (*SqlToSqlTableBuilder)(IConversionSettings* in_settings, SqlToSqlConverterCreator* io_table);
    typedef void (*CToSqlTableBuilder)(IConversionSettings* in_settings, CToSqlConverterCreator* io_table);

    class SqlConverterFactory
    {
    public:
        static constexpr quarn_int32 TABLE_SIZE = TDW_TYPE_COUNT * TDW_TYPE_COUNT;

        /// Zeroed tables, then the registered builders in their order. Never fails.
        SqlConverterFactory();
        virtual ~SqlConverterFactory();

        SqlConverterFactory(const SqlConverterFactory&) = delete;
        SqlConverterFactory& operator=(const SqlConverterFactory&) = delete;

        /// Registration of the builders of the converter modules; a factory
        /// made afterwards calls them.  Null removes a builder (tests).
        /// Registration belongs to start-up, before any factory is made.
        static void RegisterSqlToCTableBuilder(SqlToCTableBuilder in_builder);
        static void RegisterSqlToSqlTableBuilder(SqlToSqlTableBuilder in_builder);
        static void RegisterCToSqlTableBuilder(CToSqlTableBuilder in_builder);

        /// Predicates a derived factory may give a meaning; false here.
        virtual bool IsCustomSqlToCPair(const SqlTypeMetadata* in_source, const SqlCTypeMetadata* in_target);
        virtual bool IsCustomCToSqlPair(const SqlCTypeMetadata* in_source, const SqlTypeMetadata* in_target);

        /// Hooks through which a derived factory takes over conversions; they
        /// are asked first and give no converter here.
        virtual AutoPtr<ISqlToCConverter> CreateCustomSqlToCConverter(
            SqlData* in_source, SqlCData* in_target, IWarningListener* in_warningListener);
        virtual AutoPtr<ICToSqlConverter> CreateCustomCToSqlConverter(
            SqlCData* in_source, SqlData* in_target, IWarningListener* in_warningListener);
        virtual AutoPtr<ISqlToSqlConverter> CreateCustomSqlToSqlConverter(
            SqlData* in_source, SqlData* in_target, IWarningListener* in_warningListener);

        /// A new converter for the pair; InvalidTypeConversionException
        /// "DataConvAlgorithmNotSupported" with both type names when the pair
        /// has none.  SQL_C_DEFAULT stands for the default C type of the SQL side.
        AutoPtr<ISqlToCConverter> CreateNewSqlToCConverter(
            SqlData* in_source, SqlCData* in_target, IWarningListener* in_warningListener);
        AutoPtr<ICToSqlConverter> CreateNewCToSqlConverter(
            SqlCData* in_source, SqlData* in_target, IWarningListener* in_warningListener);
        AutoPtr<ISqlToSqlConverter> CreateNewSqlToSqlConverter(
            SqlData* in_source, SqlData* in_target, IWarningListener* in_warningListener);

        [[noreturn]] void ThrowUnsupportedConversionException(const TypeMetadata* in_source,
                                                              const TypeMetadata* in_target) const;

        void SetConversionSettings(IConversionSettings* in_settings) { m_conversionSettings = in_settings; }
        IConversionSettings* GetConversionSettings() const { return m_conversionSettings; }

        /// Not owned; null means the process-wide default.
        void SetTypeConversionInfo(const TypeConversionInfo* in_info) { m_typeConversionInfo = in_info; }
        const TypeConversionInfo* GetTypeConversionInfo() const;

        /// The creator of a pair, null when unsupported (tests, diagnostics).
        SqlToCConverterCreator GetSqlToCCreator(TDWType in_source, TDWType in_target) const;
        SqlToSqlConverterCreator GetSqlToSqlCreator(TDWType in_source, TDWType in_target) const;
        CToSqlConverterCreator GetCToSqlCreator(TDWType in_source, TDWType in_target) const;

    private:
        template <typename Converter, typename Creator, typename SourceMeta, typename TargetMeta>
        AutoPtr<Converter> CreateFromTable(AutoPtr<Converter> io_converter, const Creator* in_table,
                                           SourceMeta* in_sourceMeta, TargetMeta* in_targetMeta,
                                           quarn_int32 in_sourceId, quarn_int32 in_targetId);

        SqlToCConverterCreator m_sqlToCTable[TABLE_SIZE];
        SqlToSqlConverterCreator m_sqlToSqlTable[TABLE_SIZE];
        CToSqlConverterCreator m_cToSqlTable[TABLE_SIZE];
        const TypeConversionInfo* m_typeConversionInfo;
        IConversionSettings* m_conversionSettings;
    };
}
}
