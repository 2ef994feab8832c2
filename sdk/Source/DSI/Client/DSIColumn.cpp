// Columns and their metadata: defaults, copies, equality, the base-name
// fall-backs and the column's log lines.
#include "DSI/Client/DSIColumn.h"

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIHasherFactory.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/ILogger.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/QuarnAssert.h"

namespace Quarn
{
namespace DSI
{
namespace ColumnDetail
{
    /// No lock of its own: the instance is made once, thread-safely, and its
    /// count is atomic (a lock here would also be one that a forked child
    /// could find held by a thread it does not have).
    Support::SharedPtr<ICollation> DefaultCollation()
    {
        return DSIBinaryCollation::GetInstance();
    }
}

quarn_wstring IColumn::GetBaseColumnName()
{
    quarn_wstring name;
    GetName(name);
    return name;
}

quarn_wstring IColumn::GetBaseTableName()
{
    quarn_wstring name;
    GetTableName(name);
    return name;
}

DSIColumnMetadata::DSIColumnMetadata(Support::SharedPtr<ICollation> in_collation) :
    m_collation(in_collation.Get() ? in_collation : ColumnDetail::DefaultCollation()),
    m_name(u""),
    m_tableName(u""),
    m_schemaName(u""),
    m_catalogName(u"")
{
}

DSIColumnMetadata* DSIColumnMetadata::Clone() const
{
    return new DSIColumnMetadata(*this);
}

bool DSIColumnMetadata::operator==(const DSIColumnMetadata& in_metadata) const
{
    QUARN_ASSERT(GetType() >= 0 && GetType() <= QUARN_RESERVED_TYPE_UPPER && in_metadata.GetType() >= 0 &&
                 in_metadata.GetType() <= QUARN_RESERVED_TYPE_UPPER);
    if (GetType() != in_metadata.GetType() || !m_collation->IsSameCollation(in_metadata.m_collation.Get()))
    {
        return false;
    }
    return m_label == in_metadata.m_label && m_baseColumnName == in_metadata.m_baseColumnName &&
           m_name == in_metadata.m_name && m_baseTableName == in_metadata.m_baseTableName &&
           m_tableName == in_metadata.m_tableName && m_schemaName == in_metadata.m_schemaName &&
           m_catalogName == in_metadata.m_catalogName && m_nullable == in_metadata.m_nullable &&
           m_searchable == in_metadata.m_searchable && m_updatable == in_metadata.m_updatable &&
           m_collatingCoercibility == in_metadata.m_collatingCoercibility &&
           m_columnLength == in_metadata.m_columnLength && m_autoUnique == in_metadata.m_autoUnique &&
           m_caseSensitive == in_metadata.m_caseSensitive && m_unnamed == in_metadata.m_unnamed &&
           m_fourthFlag == in_metadata.m_fourthFlag;
}

DSIColumn::DSIColumn(Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                     Support::AutoPtr<DSIColumnMetadata> in_columnMetadata) :
    m_metadata(std::move(in_metadata)),
    m_columnMetadata(std::move(in_columnMetadata))
{
    if (m_columnMetadata.IsNull() || nullptr == m_columnMetadata->m_collation.Get())
    {
        QUARN_THROW_INVALID_ARGUMENT();
    }
}

quarn_unsigned_native DSIColumn::GetColumnSize()
{
    return m_metadata->GetColumnSize(m_columnMetadata->m_columnLength);
}

quarn_wstring DSIColumn::GetBaseColumnName()
{
    return m_columnMetadata->m_baseColumnName.IsNull() ? m_columnMetadata->m_name : m_columnMetadata->m_baseColumnName;
}

quarn_wstring DSIColumn::GetBaseTableName()
{
    return m_columnMetadata->m_baseTableName.IsNull() ? m_columnMetadata->m_tableName : m_columnMetadata->m_baseTableName;
}

void DSIColumn::LogColumn(Support::ILogger* in_log)
{
    QUARN_ASSERT(in_log);
    in_log->LogFunctionEntrance("Quarn::DSI", "DSIColumn", "LogColumn");
    Support::quarn_string name;
    m_columnMetadata->m_name.GetAsAnsiStringInAppEncoding(name);
    in_log->LogTrace("Quarn::DSI", "DSIColumn", "LogColumn", "%s", ("\tName: " + name).c_str());
    Support::quarn_string type;
    if (!m_metadata.IsNull())
    {
        m_metadata->GetTypeName().GetAsAnsiStringInAppEncoding(type);
    }
    in_log->LogTrace("Quarn::DSI", "DSIColumn", "LogColumn", "%s", ("\tType: " + type).c_str());
}

Support::AutoPtr<Support::IHasher> DSIColumn::CreateHasher(quarn_uint32 in_seed)
{
    Support::AutoPtr<Support::IHasher> hasher;
    DSIHasherFactory::CreateHasher(hasher, this, in_seed);
    return hasher;
}
}
}
