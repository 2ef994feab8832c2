// AEDivide: binary arithmetic (see AEBinaryValueExpr).
#pragma once

#include "SQLEngine/AETree/AEBinaryValueExpr.h"
