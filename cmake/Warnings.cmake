# kestrelle_warnings: the warning set every target of ours builds with.
# Argument records are structs filled with designated initialisers that leave defaulted fields out
# on purpose; GCC 12 warns about each of those, so that one warning is off.
add_library(kestrelle_warnings INTERFACE)
target_compile_options(kestrelle_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
