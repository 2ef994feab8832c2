// The converter factory with its three creator tables and the builder
// registry, and the Support singleton factory.
#include "Support/TypedDataWrapper/SqlConverterFactory.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/TypedDataWrapper/Conversions/CToSqlTable.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCTable.h"
#include "Support/TypedDataWrapper/Conversions/SqlToSqlTable.h"

#include <atomic>
#include <cstring>

namespace Quarn
{
namespace Support
{
    namespace SqlConverterFactoryDetail
    {
        // The converters of all three directions live in this library, so
        // their tables are built in from the start; a test may register
        // another builder.
        std::atomic<SqlToCTableBuilder> s_sqlToCBuilder{ &InitSqlToCTable };
        // Like its neighbours, this is initialised with a constant function address, so it is
        // ready before dynamic initialisation starts and a factory built by another static object
        // finds it set.
        std::atomic<SqlToSqlTableBuilder> s_sqlToSqlBuilder{ &InitSqlToSqlTable };
        std::atomic<CToSqlTableBuilder> s_cToSqlBuilder{ &InitCToSqlTable };

        // The ids are signed, so the lower bound matters as well as the upper one.
        bool IsTypeId(quarn_int32 in_id)
        {
            return (in_id >= 0) && (in_id < TDW_TYPE_COUNT);
        }

        /// The creator at (source, target), null outside the id range.
        template <typename Creator>
        Creator Lookup(const Creator* in_table, quarn_int32 in_source, quarn_int32 in_target)
        {
            // Each id is checked on its own, because checking the combined index would not be
            // enough. With N types, source 1 and target N give N + N = 2N, a valid index that
            // belongs to the pair (2, 0).
            if (!IsTypeId(in_source) || !IsTypeId(in_target))
            {
                return nullptr;
            }
            // One flat array holds the pairs row by row, the source choosing the row. An entry
            // inside the range can still be null, which means the pair has no converter.
            return in_table[in_source * TDW_TYPE_COUNT + in_target];
        }
    }

    using namespace SqlConverterFactoryDetail;

    // The settings are still null while the tables are built, so a builder is handed null settings
    // here; the creators receive the member's value later, at conversion time.
    SqlConverterFactory::SqlConverterFactory() : m_typeConversionInfo(nullptr), m_conversionSettings(nullptr)
    {
        // Zeroed first because a builder need not fill every pair, and an entry it leaves alone
        // must read as null to be refused. The sizeof covers the whole table only as long as the
        // members are real arrays, not pointers.
        std::memset(m_sqlToCTable, 0, sizeof(m_sqlToCTable));
        std::memset(m_sqlToSqlTable, 0, sizeof(m_sqlToSqlTable));
        std::memset(m_cToSqlTable, 0, sizeof(m_cToSqlTable));
        // The acquire load pairs with the release store of the matching Register method. A null
        // builder is skipped and leaves this direction's table empty, so every pair the custom
        // hook declines is refused.
        if (SqlToCTableBuilder builder = s_sqlToCBuilder.load(std::memory_order_acquire))
        {
            builder(m_conversionSettings, m_sqlToCTable);
        }
        if (SqlToSqlTableBuilder builder = s_sqlToSqlBuilder.load(std::memory_order_acquire))
        {
            builder(m_conversionSettings, m_sqlToSqlTable);
        }
        if (CToSqlTableBuilder builder = s_cToSqlBuilder.load(std::memory_order_acquire))
        {
            builder(m_conversionSettings, m_cToSqlTable);
        }
    }

    SqlConverterFactory::~SqlConverterFactory() = default;

    // Replaces the builder for factories constructed afterwards. Existing factories keep the table
    // they filled in their constructor, so registration has to come before the factory is created.
    void SqlConverterFactory::RegisterSqlToCTableBuilder(SqlToCTableBuilder in_builder)
    {
        s_sqlToCBuilder.store(in_builder, std::memory_order_release);
    }

    void SqlConverterFactory::RegisterSqlToSqlTableBuilder(SqlToSqlTableBuilder in_builder)
    {
        s_sqlToSqlBuilder.store(in_builder, std::memory_order_release);
    }

    void SqlConverterFactory::RegisterCToSqlTableBuilder(CToSqlTableBuilder in_builder)
    {
        s_cToSqlBuilder.store(in_builder, std::memory_order_release);
    }

    // CreateNewSqlToCConverter does not go by this answer; it goes by whether
    // CreateCustomSqlToCConverter returns a converter.
    bool SqlConverterFactory::IsCustomSqlToCPair(const SqlTypeMetadata*, const SqlCTypeMetadata*)
    {
        return false;
    }

    bool SqlConverterFactory::IsCustomCToSqlPair(const SqlCTypeMetadata*, const SqlTypeMetadata*)
    {
        return false;
    }

    // A null result means the hook declines and the table is used. The hook runs before the source
    // and target are checked, so a replacement can be handed null data pointers.
    AutoPtr<ISqlToCConverter> SqlConverterFactory::CreateCustomSqlToCConverter(SqlData*, SqlCData*, IWarningListener*)
    {
        return AutoPtr<ISqlToCConverter>();
    }

    AutoPtr<ICToSqlConverter> SqlConverterFactory::CreateCustomCToSqlConverter(SqlCData*, SqlData*, IWarningListener*)
    {
        return AutoPtr<ICToSqlConverter>();
    }

    AutoPtr<ISqlToSqlConverter> SqlConverterFactory::CreateCustomSqlToSqlConverter(SqlData*, SqlData*,
                                                                                  IWarningListener*)
    {
        return AutoPtr<ISqlToSqlConverter>();
    }

    /// The steps every direction shares once the custom hook declined: both
    /// descriptions present, the creator of the pair, or the refusal.
    template <typename Converter, typename Creator, typename SourceMeta, typename TargetMeta>
    AutoPtr<Converter> SqlConverterFactory::CreateFromTable(AutoPtr<Converter> io_converter, const Creator* in_table,
                                                          SourceMeta* in_sourceMeta, TargetMeta* in_targetMeta,
                                                          quarn_int32 in_sourceId, quarn_int32 in_targetId)
    {
        // Null stands for both an id outside the range and a pair without an entry, so the one
        // check below covers both refusals.
        const Creator creator = Lookup(in_table, in_sourceId, in_targetId);
        if (nullptr == creator)
        {
            // This always throws; if it returned, the null creator would be called next.
            ThrowUnsupportedConversionException(in_sourceMeta, in_targetMeta);
        }
        // The converter passed in is still empty here, since the callers return early when the
        // hook filled it. The std::move makes the creator's result an rvalue, so ownership passes
        // to the returned AutoPtr instead of being copied.
        return std::move(creator(io_converter, in_sourceMeta, in_targetMeta, m_conversionSettings));
    }

    AutoPtr<ISqlToCConverter> SqlConverterFactory::CreateNewSqlToCConverter(
        SqlData* in_source, SqlCData* in_target, IWarningListener* in_warningListener)
    {
        // The listener goes to the custom hook only. Creators from the table get the two
        // descriptions and the settings.
        QUARN_ASSERT(in_warningListener);
        AutoPtr<ISqlToCConverter> converter = CreateCustomSqlToCConverter(in_source, in_target, in_warningListener);
        if (!converter.IsNull())
        {
            return converter;
        }
        // A missing data object gives a null description, so the asserts below catch both a null
        // argument and data without metadata.
        SqlTypeMetadata* sourceMeta = in_source ? in_source->GetMetadata() : nullptr;
        SqlCTypeMetadata* targetMeta = in_target ? in_target->GetMetadata() : nullptr;
        QUARN_ASSERT(sourceMeta);
        QUARN_ASSERT(targetMeta);
        // TDW_C_DEFAULT names no concrete type, so the SQL source decides which C type is looked
        // up. Only the lookup id changes: the creator still receives targetMeta, which goes on
        // saying TDW_C_DEFAULT.
        const quarn_int32 targetId = (TDW_C_DEFAULT == targetMeta->GetTDWType())
            ? TypeConversionInfo::GetCDefaultType(sourceMeta->GetTDWType())
            : targetMeta->GetTDWType();
        return CreateFromTable(std::move(converter), m_sqlToCTable, sourceMeta, targetMeta, sourceMeta->GetTDWType(),
                               targetId);
    }

    AutoPtr<ICToSqlConverter> SqlConverterFactory::CreateNewCToSqlConverter(
        SqlCData* in_source, SqlData* in_target, IWarningListener* in_warningListener)
    {
        QUARN_ASSERT(in_warningListener);
        AutoPtr<ICToSqlConverter> converter = CreateCustomCToSqlConverter(in_source, in_target, in_warningListener);
        if (!converter.IsNull())
        {
            return converter;
        }
        SqlCTypeMetadata* sourceMeta = in_source ? in_source->GetMetadata() : nullptr;
        SqlTypeMetadata* targetMeta = in_target ? in_target->GetMetadata() : nullptr;
        QUARN_ASSERT(sourceMeta);
        QUARN_ASSERT(targetMeta);
        // The mirror case: here the C side is the source, so its default is resolved from the SQL
        // target. For a target T the pair looked up is GetCDefaultType(T) and T.
        const quarn_int32 sourceId = (TDW_C_DEFAULT == sourceMeta->GetTDWType())
            ? TypeConversionInfo::GetCDefaultType(targetMeta->GetTDWType())
            : sourceMeta->GetTDWType();
        return CreateFromTable(std::move(converter), m_cToSqlTable, sourceMeta, targetMeta, sourceId,
                               targetMeta->GetTDWType());
    }

    AutoPtr<ISqlToSqlConverter> SqlConverterFactory::CreateNewSqlToSqlConverter(
        SqlData* in_source, SqlData* in_target, IWarningListener* in_warningListener)
    {
        QUARN_ASSERT(in_warningListener);
        AutoPtr<ISqlToSqlConverter> converter =
            CreateCustomSqlToSqlConverter(in_source, in_target, in_warningListener);
        if (!converter.IsNull())
        {
            return converter;
        }
        SqlTypeMetadata* sourceMeta = in_source ? in_source->GetMetadata() : nullptr;
        SqlTypeMetadata* targetMeta = in_target ? in_target->GetMetadata() : nullptr;
        QUARN_ASSERT(sourceMeta);
        QUARN_ASSERT(targetMeta);
        // Both sides are SQL types, so there is no default to resolve and the ids are used as they
        // stand.
        return CreateFromTable(std::move(converter), m_sqlToSqlTable, sourceMeta, targetMeta, sourceMeta->GetTDWType(),
                               targetMeta->GetTDWType());
    }

    void SqlConverterFactory::ThrowUnsupportedConversionException(const TypeMetadata* in_source,
                                                                  const TypeMetadata* in_target) const
    {
        // Goes through the getter because the member is null in a newly built factory, and the
        // names are needed for the message.
        const TypeConversionInfo* info = GetTypeConversionInfo();
        // The order matters, source name first and target name second, because the message takes
        // its parameters by position.
        const std::vector<quarn_wstring> parameters{ info->GetNameStringForTypeMetadata(in_source),
                                                     info->GetNameStringForTypeMetadata(in_target) };
        QUARN_THROW(InvalidTypeConversionException(SupportError(QU_ERR_DATA_CONV_ALG_NOT_SUPPORTED), parameters));
    }

    // The fallback is a shared instance, so the result is not to be deleted.
    const TypeConversionInfo* SqlConverterFactory::GetTypeConversionInfo() const
    {
        return (nullptr != m_typeConversionInfo) ? m_typeConversionInfo : &TypeConversionInfo::GetDefaultInstance();
    }

    // Lets a caller find out whether a pair is supported without an exception: null means it is
    // not. It reads the table alone, so TDW_C_DEFAULT is not resolved and the custom hooks are not
    // asked.
    SqlToCConverterCreator SqlConverterFactory::GetSqlToCCreator(TDWType in_source, TDWType in_target) const
    {
        return Lookup(m_sqlToCTable, in_source, in_target);
    }

    SqlToSqlConverterCreator SqlConverterFactory::GetSqlToSqlCreator(TDWType in_source, TDWType in_target) const
    {
        return Lookup(m_sqlToSqlTable, in_source, in_target);
    }

    // The C type is the source here, so it comes first; swapped ids would read a different entry.
    CToSqlConverterCreator SqlConverterFactory::GetCToSqlCreator(TDWType in_source, TDWType in_target) const
    {
        return Lookup(m_cToSqlTable, in_source, in_target);
    }

    // ---- SupportSingletonFactory ----

    SupportSingletonFactory::~SupportSingletonFactory() = default;

    // Each call makes a new object that the caller must own. The constructor fills the converter
    // tables, so other builders have to be registered before this call.
    SqlConverterFactory* SupportSingletonFactory::CreateSqlConverterFactory()
    {
        return new SqlConverterFactory();
    }

    SqlDataFactory* SupportSingletonFactory::CreateSqlDataFactory()
    {
        return new SqlDataFactory();
    }

    SqlDataTypeUtilities* SupportSingletonFactory::CreateSqlDataTypeUtilities()
    {
        return new SqlDataTypeUtilities();
    }

    SqlTypeMetadataFactory* SupportSingletonFactory::CreateSqlTypeMetadataFactory(EncodingType in_charEncoding,
                                                                                  EncodingType in_wcharEncoding)
    {
        return new SqlTypeMetadataFactory(in_charEncoding, in_wcharEncoding);
    }

    // Goes through the two-argument overload with the database encodings of the moment, so the
    // factory is constructed in one place.
    SqlTypeMetadataFactory* SupportSingletonFactory::CreateSqlTypeMetadataFactory()
    {
        return CreateSqlTypeMetadataFactory(quarn_wstring::GetDatabaseCharEncoding(),
                                            GetDataBaseWCharEncoding());
    }

    SqlCDataTypeUtilities* SupportSingletonFactory::CreateSqlCDataTypeUtilities()
    {
        return new SqlCDataTypeUtilities();
    }

    // The new factory reads the application encoding in its constructor, so that setting has to be
    // in place before this call.
    SqlCTypeMetadataFactory* SupportSingletonFactory::CreateSqlCTypeMetadataFactory()
    {
        return new SqlCTypeMetadataFactory();
    }
}
}
