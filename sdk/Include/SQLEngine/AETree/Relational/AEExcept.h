// AEExcept: a set operation of two inputs (see AESetOperationExpr).
#pragma once

#include "SQLEngine/AETree/Relational/AESetOperationExpr.h"
