# The sources that compute floating-point conversions (a value's decimal
# text, the fraction of an interval second scaled in single or double
# precision, a floating value into interval fields) are compiled with
# -ffp-contract=off, so that no compiler fuses a multiply and an add into one
# rounding where the code asks for two: 2.1f must give 2.099999 at six places
# on every compiler and target.  Only these files get the flag, not the whole
# build, so the cache entries of every other object stay as they are; and no
# file is built with fast-math.  A source with options of its own stays out
# of the unity batches.  Included before the Support layer is made, so the
# batches count these files out.
set(quarn_floating_sources
  ${QUARN_ROOT}/sdk/Source/Support/PlatformAbstraction/NumberConverterFloat.cpp
  ${QUARN_ROOT}/sdk/Source/Support/TypedDataWrapper/ConversionFunctors/CApproxToSqlFunctor.cpp
  ${QUARN_ROOT}/sdk/Source/Support/TypedDataWrapper/ConversionFunctors/SqlApproxNumericToCFunctor.cpp
  ${QUARN_ROOT}/sdk/Source/Support/TypedDataWrapper/Conversions/ToIntervalCvt.cpp)
set_source_files_properties(${quarn_floating_sources} PROPERTIES
  COMPILE_OPTIONS "-ffp-contract=off"
  SKIP_UNITY_BUILD_INCLUSION ON)
