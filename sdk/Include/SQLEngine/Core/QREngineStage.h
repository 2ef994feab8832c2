// The failure of a statement that needs a stage of the SQL engine this build
// does not carry (the algebra builder, the tree dumps, the execution-tree
// materializer): the text was accepted, but it cannot run.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace SQLEngine
{
    /// Raises QRSqlEngineException "SqlEngineStageNotAvailable" (general
    /// error) with the stage's name as its parameter.
    [[noreturn]] void ThrowEngineStageNotAvailable(const Support::quarn_wstring& in_stageName);
}
}
