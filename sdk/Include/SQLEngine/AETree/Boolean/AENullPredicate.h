// AENullPredicate: the null test of a value list (see AEInPredicate.h).
#pragma once

#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
