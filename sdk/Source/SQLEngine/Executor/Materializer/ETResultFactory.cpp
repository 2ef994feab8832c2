// ETResultFactory: a factory runs at most one execution at a time.
#include "SQLEngine/ETree/ETResultFactory.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    ETResultFactory::Execution::Execution(ETResultFactory* in_factory, quarn_uint32 in_numParamSets) :
        m_factory(in_factory), m_numParamSets(in_numParamSets)
    {
        QUARN_ASSERT(in_factory);
        if (nullptr != in_factory->m_currentExecution)
        {
            QR_THROW_INVALID_OPERATION("Execution");
        }
        in_factory->m_currentExecution = this;
    }

    ETResultFactory::Execution::~Execution()
    {
        if (this == m_factory->m_currentExecution)
        {
            m_factory->m_currentExecution = nullptr;
        }
    }
}
}
