// The per-statement state of the SQL engine: property snapshot, connection
// property cache, memory context and cancel flag, parameters, CTE scope ids,
// the type-name map and the engine services.
#include "SQLEngine/Context/DSIExtDataEngineContext.h"

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/IColumn.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IEnvironment.h"
#include "DSI/Core/IResult.h"
#include "DSI/Core/IStatement.h"
#include "DSI/MemoryManager/StatementMemoryContext.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtDataEngineProperties.h"
#include "SQLEngine/Context/DSIExtEngineServices.h"
#include "SQLEngine/Context/DSIExtDataSource.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/Variant.h"

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace Quarn
{
namespace SQLEngine
{
namespace
{
    // Minus one converted to an unsigned type is its largest value; as the size limit it lets
    // RetrieveData deliver a value in full.
    constexpr quarn_unsigned_native DEC_WHOLE_VALUE = static_cast<quarn_unsigned_native>(-1);

    // DATA_TYPE of the type information is a SMALLINT column.
    constexpr quarn_int16 DEC_SQL_SMALLINT = 5;
    // These follow ODBC's SQL_IC_ values for identifier case. Zero is not among them, which
    // DecReadCase uses for a missing property.
    constexpr quarn_uint16 DEC_IC_UPPER = 1;
    constexpr quarn_uint16 DEC_IC_LOWER = 2;
    constexpr quarn_uint16 DEC_IC_SENSITIVE = 3;
    constexpr quarn_uint16 DEC_IC_MIXED = 4;

    // Sensitive and mixed form one group in the constructor's comparison: 3 on one side and 4 on
    // the other still agree.
    bool DecIsSensitiveOrMixed(quarn_uint16 in_case)
    {
        return (DEC_IC_SENSITIVE == in_case) || (DEC_IC_MIXED == in_case);
    }

    // An absent property reads as 0, which matches no group, so the constructor refuses a
    // connection that does not state its cases.
    quarn_uint16 DecReadCase(const Support::AttributeData* in_value)
    {
        return (nullptr == in_value) ? 0 : static_cast<quarn_uint16>(in_value->GetInt32Value());
    }
}

    // The order of the steps matters. The pointers are checked before use, the property snapshot
    // is taken before GetProperty reads from it, and the engine services are set up once both are
    // in place. The identifier cases are checked last, and a mismatch abandons the whole context.
    DSIExtDataEngineContext::DSIExtDataEngineContext(DSI::IStatement* in_statement,
                                                     DSIExtDataSource* in_dataEngine) :
        m_dataEngine(in_dataEngine),
        m_warningListener(nullptr),
        m_statement(in_statement),
        m_nextCteScopeId(1),
        m_isWideApplication(false),
        m_property0Flag(false),
        m_isTypeNameMapBuilt(false),
        m_ownCancelFlag(false)
    {
        if ((nullptr == in_statement) || (nullptr == in_dataEngine))
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_memoryContext = DSI::StatementMemoryContext::Create(in_statement);
        QUARN_ASSERT(nullptr != in_statement->GetParentConnection());
        QUARN_ASSERT(!m_memoryContext.IsNull());

        // A data source that says it has catalogs must also name a current one; the assertion
        // states that agreement.
        const Support::AttributeData* catalogName = GetConnectionProperty(DSI::DSI_CONN_CATALOG_NAME);
        if ((nullptr != catalogName) && (Support::ATTR_WSTRING == catalogName->GetAttributeType()) &&
            (catalogName->GetWStringValue() == quarn_wstring(u"Y")))
        {
            QUARN_ASSERT(nullptr != GetConnectionProperty(DSI::DSI_CONN_CURRENT_CATALOG));
        }

        // Each value is cloned, so a later change to the data engine's properties does not reach a
        // statement already under way.
        for (const auto& property : in_dataEngine->GetProperties())
        {
            m_properties[property.first].Reset(property.second->Clone());
        }

        m_warningListener = in_statement->GetWarningListener();

        const Support::AttributeData* ansiApp = GetConnectionProperty(DSI::DSI_CONN_ANSI_APP);
        // Wide needs the property to be present and 0; if it is missing, the application counts as
        // ANSI.
        m_isWideApplication = (nullptr != ansiApp) && (0 == ansiApp->GetInt32Value());

        // This has to follow the snapshot loop: GetProperty throws for an unknown key, so the data
        // engine must define this property.
        m_property0Flag = GetProperty(DSIEXT_DATAENGINE_MATERIALIZER_NULL_COMPARISONS)
                              ->GetWStringValue()
                              .IsEqual(quarn_wstring(u"Y"), false);

        m_engineServices.Reset(in_dataEngine->CreateEngineServices().Detach());
        // A data engine may supply no services, hence the test. Initialize comes before the
        // conversions so that they are created on services that already have their data engine.
        if (m_engineServices)
        {
            m_engineServices->Initialize(in_dataEngine);
            m_engineServices->CreateSupportedConversions();
        }

        // A data source whose identifier cases disagree would have names
        // matched one way and quoted names another: refuse it outright.
        const quarn_uint16 identifierCase = DecReadCase(GetConnectionProperty(DSI::DSI_CONN_IDENTIFIER_CASE));
        const quarn_uint16 quotedCase = DecReadCase(GetConnectionProperty(DSI::DSI_CONN_QUOTED_IDENTIFIER_CASE));
        // Upper with upper, lower with lower, and any pairing of sensitive and mixed pass. Upper
        // (1) with sensitive (3) fails, and so does a missing property read as 0.
        const bool casesAgree = ((DEC_IC_UPPER == identifierCase) && (DEC_IC_UPPER == quotedCase)) ||
                                ((DEC_IC_LOWER == identifierCase) && (DEC_IC_LOWER == quotedCase)) ||
                                (DecIsSensitiveOrMixed(identifierCase) && DecIsSensitiveOrMixed(quotedCase));
        if (!casesAgree)
        {
            QR_THROW_LOGIC_ERROR();
        }
    }

    // Makes a context with no statement and no data engine. The cancel flag, query id, timeout and
    // memory context then fall back to the object itself, GetConnectionProperty returns null and
    // GetProperty throws for every key. Methods that reach the connection through m_statement must
    // not be called on it.
    DSIExtDataEngineContext::DSIExtDataEngineContext() :
        m_dataEngine(nullptr),
        m_warningListener(nullptr),
        m_statement(nullptr),
        m_nextCteScopeId(1),
        m_isWideApplication(false),
        m_property0Flag(false),
        m_isTypeNameMapBuilt(false),
        m_ownCancelFlag(false)
    {
    }

    DSIExtDataEngineContext::~DSIExtDataEngineContext() = default;

    const std::atomic<bool>* DSIExtDataEngineContext::GetCancelFlag()
    {
        // SetCanceled makes the same choice between the two flags. Change both together, or a
        // cancel would be written to one flag while the readers watch the other.
        return m_memoryContext.IsNull() ? &m_ownCancelFlag : m_memoryContext->GetCancelFlag();
    }

    const void* DSIExtDataEngineContext::GetQueryID()
    {
        // Without a memory context the object's own address serves as the id, which is distinct
        // among contexts alive at the same time.
        return m_memoryContext.IsNull() ? static_cast<const void*>(this) : m_memoryContext->GetQueryID();
    }

    quarn_uint32 DSIExtDataEngineContext::GetTimeout()
    {
        return m_memoryContext.IsNull() ? 0 : m_memoryContext->GetTimeout();
    }

    DSI::IMemoryContext* DSIExtDataEngineContext::GetMemoryContext()
    {
        // The fallback works because this class is itself an IMemoryContext, so callers get a
        // usable one in either case.
        return m_memoryContext.IsNull() ? static_cast<DSI::IMemoryContext*>(this) : m_memoryContext.Get();
    }

    // Reads the snapshot alone and never asks the data engine again. The context keeps ownership
    // of the value returned.
    const Support::AttributeData* DSIExtDataEngineContext::GetProperty(quarn_int32 in_key) const
    {
        auto found = m_properties.find(in_key);
        if (m_properties.end() == found)
        {
            // The key is made unsigned before it is widened, so a key of -1 would be shown as
            // 4294967295.
            QR_THROW(QRSqlErrorException(QR_ERR_INVALID_DATAENGINE_PROP,
                                         Support::LocalizableStringVecBuilder()
                                             .AddParameter(static_cast<quarn_uint64>(static_cast<quarn_uint32>(in_key)))
                                             .GetParameters()));
        }
        return found->second.Get();
    }

    // The first value read is cloned and kept, so the statement sees one steady value even if the
    // connection's property changes later. A missing property is not remembered and is asked for
    // again on the next call.
    const Support::AttributeData* DSIExtDataEngineContext::GetConnectionProperty(quarn_int32 in_key)
    {
        auto found = m_connectionProperties.find(in_key);
        if (m_connectionProperties.end() != found)
        {
            return found->second.Get();
        }
        if (nullptr == m_statement)
        {
            return nullptr;
        }
        DSI::DSIPropertyValue value = m_statement->GetParentConnection()->GetProperty(in_key);
        if (!value)
        {
            return nullptr;
        }
        // The slot is made only once there is a value to store; an empty slot would be found by
        // the lookup above and returned as a cached null. The clone is needed because the value
        // read is local to this call.
        Support::AutoPtr<Support::AttributeData>& slot = m_connectionProperties[in_key];
        slot.Reset(value->Clone());
        return slot.Get();
    }

    // The node is not owned; in_lifetime tells whether it still exists. A registration made with
    // an empty weak pointer counts as expired and goes at the next ForgetDroppedParameters.
    void DSIExtDataEngineContext::RegisterParameter(AEParameter* in_parameter, quarn_uint16 in_index,
                                                    std::weak_ptr<const void> in_lifetime, bool in_takesDefaultValue)
    {
        QUARN_ASSERT(nullptr != in_parameter);
        // m_registrations is the master record from which the other lists can be made again, so it
        // is filled before ListParameter runs.
        m_registrations.push_back({in_parameter, std::move(in_lifetime), in_index, in_takesDefaultValue});
        ListParameter(m_registrations.back());
    }

    void DSIExtDataEngineContext::ListParameter(const RegisteredParameter& in_registration)
    {
        m_parameters.push_back(in_registration.m_node);
        // A parameter that takes its default returns early and does not claim its index, so
        // another node with that index can still enter m_nonDefaultParameters.
        if (in_registration.m_takesDefaultValue)
        {
            m_defaultParameters.push_back(in_registration.m_node);
            return;
        }
        // A marker built twice (the tested value of BETWEEN is) is still one
        // parameter of the statement; each of its nodes stays in m_parameters.
        const quarn_uint16 index = in_registration.m_index;
        // The flags grow on demand: index 4 on an empty vector makes 5 entries, with the gaps left
        // false until their own parameters arrive.
        if (index >= m_registeredIndices.size())
        {
            m_registeredIndices.resize(static_cast<quarn_size_t>(index) + 1, false);
        }
        if (!m_registeredIndices[index])
        {
            m_registeredIndices[index] = true;
            m_nonDefaultParameters.push_back(in_registration.m_node);
        }
    }

    void DSIExtDataEngineContext::ForgetDroppedParameters()
    {
        // The lists are made again from the live registrations alone: a
        // destroyed node's address may already hold a new node, so no
        // pointer of the old lists is compared or followed.
        std::erase_if(m_registrations,
                      [](const RegisteredParameter& in_registration) { return in_registration.m_lifetime.expired(); });
        // erase_if keeps the order of the survivors, so the new lists keep the order of
        // registration. The index flags must be cleared as well, or the survivors would look like
        // duplicates and be missing from m_nonDefaultParameters. If two nodes shared index 2 and
        // the first is gone, the second now stands for it.
        m_parameters.clear();
        m_nonDefaultParameters.clear();
        m_defaultParameters.clear();
        m_registeredIndices.clear();
        for (const RegisteredParameter& registration : m_registrations)
        {
            ListParameter(registration);
        }
    }

    // The registrations go too; otherwise the next ForgetDroppedParameters would bring the cleared
    // parameters back.
    void DSIExtDataEngineContext::ClearParameters()
    {
        m_registrations.clear();
        m_parameters.clear();
        m_nonDefaultParameters.clear();
        m_defaultParameters.clear();
        m_registeredIndices.clear();
    }

    quarn_uint32 DSIExtDataEngineContext::GenerateCommonTableExprScopeID()
    {
        // Ids start at 1, so 0 here means that the counter has wrapped round. It then stays at 0
        // and each further call throws, which keeps an id from being given out twice.
        if (0 == m_nextCteScopeId)
        {
            QR_THROW_LOGIC_ERROR();
        }
        return m_nextCteScopeId++;
    }

    quarn_int16 DSIExtDataEngineContext::GetDataTypeForTypeName(const quarn_wstring& in_typeName)
    {
        // The type information is read at the first lookup and not in the constructor, so
        // statements that never name a type do not pay for it. The flag is set after the build, so
        // if the build throws, the next call tries again.
        if (!m_isTypeNameMapBuilt)
        {
            BuildTypeNameMap();
            m_isTypeNameMapBuilt = true;
        }
        // The map's keys are upper case, so a copy of the name is folded the same way. An unknown
        // name gives 0, which CreateColumn treats as a refusal.
        quarn_wstring key(in_typeName);
        key.ToUpper();
        auto found = m_typeNames.find(key);
        return (m_typeNames.end() == found) ? 0 : found->second;
    }

    void DSIExtDataEngineContext::BuildTypeNameMap()
    {
        QUARN_ASSERT(nullptr != m_dataEngine);
        // In ODBC, type 0 asks for the information on all types, so one result fills the whole
        // map.
        std::vector<Support::Variant> allTypes{Support::Variant(static_cast<quarn_int16>(0))};
        Support::AutoPtr<DSI::IResult> typeInfo =
            m_dataEngine->MakeNewMetadataResult(DSI::DSI_MDT_TYPE_INFO, allTypes, quarn_wstring(u"\\"),
                                                quarn_wstring(u"\""), false);
        DSI::IColumns* columns = typeInfo->GetSelectColumns();
        // The first two columns are read by position, the type name at 0 and its code at 1, so
        // both must be there.
        QUARN_ASSERT((nullptr != columns) && (columns->GetColumnCount() >= 2));
        Support::SqlDataFactory* dataFactory = GetSqlDataFactory();
        // The two buffers take their shape from the column metadata and are used again for every
        // row.
        Support::AutoPtr<Support::SqlData> typeName = dataFactory->CreateNewSqlData(columns->GetColumn(0)->GetMetadata());
        Support::AutoPtr<Support::SqlData> dataType = dataFactory->CreateNewSqlData(columns->GetColumn(1)->GetMetadata());
        QUARN_ASSERT(typeName->GetMetadata()->IsAnyCharacterType());
        // This backs the memcpy below, which takes exactly the two bytes of a SMALLINT out of the
        // buffer.
        QUARN_ASSERT(DEC_SQL_SMALLINT == dataType->GetMetadata()->GetSqlType());

        // The cursor starts before the first row, so the move comes ahead of the first read, and
        // an empty result leaves the map empty.
        while (typeInfo->Move(DSI::DSI_DIR_NEXT, 0))
        {
            typeInfo->RetrieveData(0, typeName.Get(), static_cast<quarn_signed_native>(0), DEC_WHOLE_VALUE);
            typeInfo->RetrieveData(1, dataType.Get(), static_cast<quarn_signed_native>(0), DEC_WHOLE_VALUE);
            QUARN_ASSERT(!typeName->IsNull() && !dataType->IsNull());
            quarn_int16 code = 0;
            std::memcpy(&code, dataType->GetBuffer(), sizeof(code));
            quarn_wstring name(typeName.Get());
            name.ToUpper();
            // The type an ODBC client lists first for a name is the one with
            // the smallest DATA_TYPE; keep that one whatever the row order.
            auto inserted = m_typeNames.emplace(name, code);
            // If one name comes with 93 and later with 11, emplace leaves 93 in place and this
            // step lowers it to 11. The comparison is signed, so a negative code wins over any
            // positive one.
            if (!inserted.second && (code < inserted.first->second))
            {
                inserted.first->second = code;
            }
        }
        typeInfo->CloseCursor();
    }

    quarn_int32 DSIExtDataEngineContext::GetEnvironmentClientKind()
    {
        QUARN_ASSERT(nullptr != m_statement);
        const Support::AttributeData* value =
            m_statement->GetParentConnection()->GetParentEnvironment()->GetProperty(DSI::DSI_ENV_CLIENT_KIND);
        // A client kind that was not set reads as 0. The environment is asked on every call, since
        // the cache holds connection properties only.
        return (nullptr != value) ? value->GetInt32Value() : 0;
    }

    bool DSIExtDataEngineContext::IsODBC2Application()
    {
        QUARN_ASSERT(nullptr != m_statement);
        const Support::AttributeData* value =
            m_statement->GetParentConnection()->GetParentEnvironment()->GetProperty(DSI::DSI_ENV_ODBC_VERSION);
        // An environment with no ODBC version set is not taken for ODBC 2.
        return (nullptr != value) && (2 == value->GetInt32Value());
    }

    // Passing false clears the flag again, so one context can serve another execution after a
    // cancel.
    void DSIExtDataEngineContext::SetCanceled(bool in_canceled)
    {
        if (m_memoryContext.IsNull())
        {
            m_ownCancelFlag.store(in_canceled);
        }
        else
        {
            m_memoryContext->SetCanceled(in_canceled);
        }
    }

    // The pool, like the three factories below, is fetched from the connection on each call, and
    // the context keeps no pointer of its own. All four need a statement and cannot be used on a
    // default-constructed context.
    Support::SqlCDataPool* DSIExtDataEngineContext::GetCDataPool()
    {
        return m_statement->GetParentConnection()->GetSqlCDataPool();
    }

    Support::SqlConverterFactory* DSIExtDataEngineContext::GetConverterFactory()
    {
        return m_statement->GetParentConnection()->GetSqlConverterFactory();
    }

    Support::SqlDataFactory* DSIExtDataEngineContext::GetSqlDataFactory()
    {
        return m_statement->GetParentConnection()->GetSqlDataFactory();
    }

    Support::SqlTypeMetadataFactory* DSIExtDataEngineContext::GetSqlTypeMetadataFactory()
    {
        return m_statement->GetParentConnection()->GetSqlTypeMetadataFactory();
    }

    namespace DataEngineContextDetail
    {
        /// The generator's lock; held through a fork, so that a child's
        /// queries do not wait for a thread of the parent's.
        Support::CriticalSection& IdentifierLock()
        {
            // A function-local static is built at its first use, so the lock is ready for the
            // load-time handler whatever the order in which other globals are initialised.
            static Support::CriticalSection s_lock;
            return s_lock;
        }

        // Set in a forked child: the generator is seeded again at its next
        // use, so that no two processes of a family draw one identifier.
        bool s_seedAgain = false;

        void SeedIdentifiersAgainInChild()
        {
            // Setting a flag is all that is done at the fork; the costlier read of the random
            // device waits until an identifier is wanted.
            s_seedAgain = true;
        }

        // Runs when the library is loaded, so both handlers are in place before a later fork can
        // copy the generator's state into a child.
        __attribute__((constructor)) void AddIdentifierForkHandlers()
        {
            Support::ForkHold::AddLock<&IdentifierLock>(Support::ForkHold::RANK_LEAVES);
            Support::ForkHold::Add(Support::ForkHold::RANK_LEAVES, nullptr, nullptr, &SeedIdentifiersAgainInChild);
        }

        void SeedFromDevice(std::mt19937& io_generator)
        {
            std::random_device source;
            // The generator's state is 624 words of 32 bits, and as many are drawn. A seed of one
            // word could start only 2^32 different sequences, which would make equal identifiers
            // in separate processes far more likely.
            std::vector<std::uint32_t> words(std::mt19937::state_size);
            for (std::uint32_t& word : words)
            {
                word = source();
            }
            std::seed_seq seed(words.begin(), words.end());
            io_generator.seed(seed);
        }
    }

    quarn_wstring DSIExtDataEngineContext::GenerateRandomIdentifier()
    {
        static const char s_alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        static std::mt19937* s_generator = nullptr;

        char16_t identifier[30];
        {
            // The lock covers the generator, its pointer and s_seedAgain. Drawing a number changes
            // the generator, so even a call that finds it seeded must hold the lock.
            Support::CriticalSectionLock lock(DataEngineContextDetail::IdentifierLock());
            if (nullptr == s_generator)
            {
                static std::mt19937 generator;
                DataEngineContextDetail::SeedFromDevice(generator);
                // The pointer is set only after seeding, so if the device throws, it stays null
                // and the next call starts over.
                s_generator = &generator;
                // The seed was just drawn in this process, so a mark left by a fork before the
                // first use no longer matters.
                DataEngineContextDetail::s_seedAgain = false;
            }
            else if (DataEngineContextDetail::s_seedAgain)
            {
                // The child inherited a copy of the parent's state and would otherwise go on with
                // the very same identifiers.
                DataEngineContextDetail::SeedFromDevice(*s_generator);
                DataEngineContextDetail::s_seedAgain = false;
            }
            // Positions 10 to 35 of the alphabet are A to Z, so the identifier starts with a
            // letter: 10 gives A and 35 gives Z. The other 29 characters may also be digits.
            std::uniform_int_distribution<int> first(10, 35);
            std::uniform_int_distribution<int> rest(0, 35);
            identifier[0] = static_cast<char16_t>(s_alphabet[first(*s_generator)]);
            for (int i = 1; i < 30; ++i)
            {
                identifier[i] = static_cast<char16_t>(s_alphabet[rest(*s_generator)]);
            }
        }
        // The array has no terminating zero, so the length must be passed.
        return quarn_wstring(identifier, 30);
    }
}
}
