// AESubtract: binary arithmetic (see AEBinaryValueExpr).
#pragma once

#include "SQLEngine/AETree/Value/AEBinaryValueExpr.h"
