# SPDX-License-Identifier: MIT
# The hardening a distribution builds its programs with: position-independent
# executables, a stack protector, the checked variants of the C library's
# string and memory functions, and relocations resolved at start and then
# made read-only. The sanitizer and fuzzing builds bring checks of their own
# that these would get in the way of, and the browser build links no ELF.
if(MODE13_SANITIZE OR MODE13_FUZZ OR EMSCRIPTEN)
  return()
endif()
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -fstack-clash-protection)
# The checked functions need the optimiser's object sizes.
add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)
