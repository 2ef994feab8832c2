// The converter factory's SQL-to-SQL table: the builder that fills it with
// the creator of every convertible pair of SQL types, and the creator of the
// character-to-character pairs, which picks the plain copy or a re-encoding
// by the two encodings.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ISqlConverters.h"

namespace Quarn
{
namespace Support
{
    /// Fills the 6561-entry table with the creator of every pair whose
    /// converter exists; the settings are not read.
    void InitSqlToSqlTable(IConversionSettings* in_settings, SqlToSqlConverterCreator* io_table);

    /// The creator of the 36 pairs of two character types.
    AutoPtr<ISqlToSqlConverter>& CreateCharToCharSqlToSqlConverter(AutoPtr<ISqlToSqlConverter>& out_converter,
                                                                   SqlTypeMetadata* in_source,
                                                                   SqlTypeMetadata* in_target,
                                                                   IConversionSettings* in_settings);
}
}
