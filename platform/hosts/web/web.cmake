# The browser build (configured with Emscripten's toolchain: cmake --preset
# web, or scripts/build-web.sh). The same machine, toolkit and programs as
# the native build; the browser host stands in for the window, the terminal
# and the host libraries (SDL, libpng, giflib), which the page does not have.

set(web_dir ${PROJECT_SOURCE_DIR}/platform/hosts/web)

# The machine's sources, less the ones that talk to SDL, libpng and giflib
# or to a real terminal, and less the native process entry: the browser host
# has its own of each.
file(GLOB web_platform_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*.cpp)
foreach(native IN ITEMS entry window term_backend speaker audio_in image_out)
  list(REMOVE_ITEM web_platform_sources ${PROJECT_SOURCE_DIR}/platform/${native}.cpp)
endforeach()
add_library(mode13_platform STATIC ${web_platform_sources}
  ${web_dir}/web_host.cpp ${web_dir}/web_backend.cpp ${web_dir}/web_speaker.cpp
  ${web_dir}/web_image_out.cpp ${web_dir}/web_audio_in.cpp)
target_include_directories(mode13_platform PUBLIC ${PROJECT_SOURCE_DIR})

add_subdirectory(toolkit)

# The font the text-drawing programs read, made by the native build.
set(MODE13_NATIVE_BIN "${PROJECT_SOURCE_DIR}/build/release/bin" CACHE PATH
    "The native build's bin directory (REGULAR.SFF)")

# Link flags, pinned for Debian's Emscripten 3.1.6 (no ports: nothing is
# downloaded at build time). Why each is there: see the README.
set(MODE13_WEB_LINK_FLAGS
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sFILESYSTEM=1)

function(mode13_program name)
  add_library(${name}_logic STATIC ${ARGN})
  target_link_libraries(${name}_logic PUBLIC mode13_toolkit)
  add_executable(${name} ${web_dir}/web_entry.cpp)
  target_compile_definitions(${name} PRIVATE MODE13_PROGRAM="${name}")
  target_link_libraries(${name} PRIVATE ${name}_logic)
  target_link_options(${name} PRIVATE ${MODE13_WEB_LINK_FLAGS} -sEXPORT_NAME=mode13_${name})
  if(name STREQUAL "glowbugs" OR name STREQUAL "cinders")
    target_link_options(${name} PRIVATE "SHELL:--embed-file ${MODE13_NATIVE_BIN}/REGULAR.SFF@/REGULAR.SFF")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${MODE13_NATIVE_BIN}/REGULAR.SFF)
  endif()
endfunction()

set(MODE13_PROGRAMS worms fireworks sandfall crosswarp bounce3d glowbugs cinders snow puddle voidglide)
foreach(p IN LISTS MODE13_PROGRAMS)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${p}/CMakeLists.txt)
    add_subdirectory(${p})
  endif()
endforeach()
