# Compiler rules that targets opt into by linking them.

# Warnings on everywhere; GALEVOX_WERROR makes them errors (CI-style builds).
option(GALEVOX_WERROR "Treat compiler warnings as errors" OFF)
add_library(galevox_warnings INTERFACE)
target_compile_options(galevox_warnings INTERFACE -Wall -Wextra $<$<BOOL:${GALEVOX_WERROR}>:-Werror>)

# The library, the driver and the front ends also warn on shadowed names and on every
# implicit narrowing or float-to-double promotion: in this code a silent
# change of precision is a question of bits in a box, so each one is written
# out. Linked instead of galevox_warnings.
add_library(galevox_strict_warnings INTERFACE)
target_compile_options(galevox_strict_warnings INTERFACE -Wshadow -Wconversion -Wdouble-promotion)
target_link_libraries(galevox_strict_warnings INTERFACE galevox_warnings)

# Boxes are reproducible bit for bit: every float and double step is evaluated
# exactly as written, so no contraction into fused multiply-adds and no
# fast-math. Linked privately by everything that computes box values.
add_library(galevox_exact_float INTERFACE)
target_compile_options(galevox_exact_float INTERFACE -ffp-contract=off -fno-fast-math)

# The vector kernels take and return GCC vector types by value, and GCC
# notes (-Wpsabi) that the ABI for passing such values changed in GCC 4.6.
# Those functions are built and called by one compiler inside the library, so
# the note tells nothing: off for the sources that compile the kernels.
add_library(galevox_vector_kernels INTERFACE)
target_compile_options(galevox_vector_kernels INTERFACE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-psabi>)

option(GALEVOX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(GALEVOX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
