// CustomBehaviorProvider: the engine's shared defaults.
#include "SQLEngine/Context/CustomBehaviorProvider.h"

namespace Quarn
{
namespace SQLEngine
{
    CustomBehaviorProvider& CustomBehaviorProvider::GetDefault()
    {
        // Built on the first call, thread-safely, then shared by every caller.
        static CustomBehaviorProvider s_default;
        return s_default;
    }
}
}
