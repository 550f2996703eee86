# SPDX-License-Identifier: MIT
# The browser build (configured with Emscripten's toolchain: cmake --preset
# web, or scripts/build-web.sh). The same machine, devices, toolkit and
# programs as the native build; the browser host takes the place of the
# native hosts (SDL, the terminal), and the pictures the machine writes do
# without libpng and giflib, which the page does not have.

set(web_dir ${PROJECT_SOURCE_DIR}/platform/hosts/web)

# mode13_core: the machine, its devices and its output, less the PNG and
# GIF writer; the headless host as in the native build.
file(GLOB core_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/machine/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/devices/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/output/*.cpp)
list(REMOVE_ITEM core_sources ${PROJECT_SOURCE_DIR}/platform/machine/entry.cpp
     ${PROJECT_SOURCE_DIR}/platform/output/image_out.cpp)
add_library(mode13_core STATIC ${core_sources} ${PROJECT_SOURCE_DIR}/platform/hosts/headless.cpp
  ${PROJECT_SOURCE_DIR}/platform/hosts/sound/sound_source.cpp ${web_dir}/web_image_out.cpp)
target_include_directories(mode13_core PUBLIC ${PROJECT_SOURCE_DIR})

# mode13_hosts: the browser host, with the text mirror the page reads.
add_library(mode13_hosts STATIC ${web_dir}/web_host.cpp ${web_dir}/web_audio_in.cpp
  ${PROJECT_SOURCE_DIR}/platform/hosts/sound/sound_check.cpp
  ${PROJECT_SOURCE_DIR}/platform/hosts/sound/live_ring.cpp
  ${web_dir}/web_entry.cpp ${PROJECT_SOURCE_DIR}/platform/hosts/term/text_mirror_plain.cpp
  ${PROJECT_SOURCE_DIR}/platform/hosts/keys.cpp ${PROJECT_SOURCE_DIR}/platform/hosts/run_checks.cpp)
target_link_libraries(mode13_hosts PUBLIC mode13_core)
# The machine's entry, compiled into each program, gives its main to the
# page's (web_entry.cpp).
target_compile_definitions(mode13_hosts INTERFACE main=mode13_machine_main)

# The font the text-drawing programs read, made by the native build.
set(MODE13_NATIVE_BIN "${PROJECT_SOURCE_DIR}/build/release/bin" CACHE PATH
    "The native build's bin directory (REGULAR.SFF)")

# Link flags, pinned for Debian's Emscripten 3.1.6 (no ports: nothing is
# downloaded at build time). Why each is there: see the README.
target_link_options(mode13_hosts INTERFACE
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sFILESYSTEM=1)

# After the programs: each is the factory mode13_NAME, and the readers of
# the font get it in their file system.
function(mode13_web_programs)
  foreach(p IN LISTS MODE13_PROGRAMS)
    if(NOT TARGET ${p})
      continue()
    endif()
    target_link_options(${p} PRIVATE -sEXPORT_NAME=mode13_${p})
    if(p STREQUAL "glowbugs" OR p STREQUAL "cinders")
      target_link_options(${p} PRIVATE "SHELL:--embed-file ${MODE13_NATIVE_BIN}/REGULAR.SFF@/REGULAR.SFF")
      set_property(TARGET ${p} APPEND PROPERTY LINK_DEPENDS ${MODE13_NATIVE_BIN}/REGULAR.SFF)
    endif()
  endforeach()
endfunction()
