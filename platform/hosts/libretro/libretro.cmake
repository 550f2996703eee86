# SPDX-License-Identifier: MIT
# The libretro core, mode13_libretro.so: the machine with the ten programs
# in one shared object that frontends (RetroArch and others) load. Built
# against the libretro header of Debian's retroarch-dev; without it the core
# is left out and the configuration says so.

find_path(LIBRETRO_INCLUDE_DIR libretro.h PATH_SUFFIXES libretro-common)
if(NOT LIBRETRO_INCLUDE_DIR)
  message(STATUS "libretro.h not found (Debian package retroarch-dev): the libretro core is not built")
  return()
endif()
find_package(Threads REQUIRED)

set(retro_dir ${PROJECT_SOURCE_DIR}/platform/hosts/libretro)
set(retro_gen ${CMAKE_BINARY_DIR}/libretro)

# The machine, its devices and its outputs, compiled once more as code that
# can sit in a shared object, with what every host's run shares: the key
# rules, the one pass of option checks and the sound input's check (a WAV
# file's samples decoded by SDL's audio conversion, which needs no SDL
# subsystem started).
get_target_property(retro_machine_sources mode13_core SOURCES)
add_library(mode13_retro_machine STATIC ${retro_machine_sources}
  ${PROJECT_SOURCE_DIR}/platform/hosts/keys.cpp
  ${PROJECT_SOURCE_DIR}/platform/hosts/run_checks.cpp
  ${PROJECT_SOURCE_DIR}/platform/hosts/sound/sound_check.cpp
  ${PROJECT_SOURCE_DIR}/platform/hosts/sound/wav_file.cpp)
target_include_directories(mode13_retro_machine PUBLIC ${PROJECT_SOURCE_DIR})
get_target_property(retro_machine_libs mode13_core LINK_LIBRARIES)
target_link_libraries(mode13_retro_machine PUBLIC ${retro_machine_libs} SDL2::SDL2)
# The machine's own definitions (the recorders it has libraries for), but
# the place of the data, which is the core's own (below).
get_target_property(retro_machine_defs mode13_core COMPILE_DEFINITIONS)
list(FILTER retro_machine_defs EXCLUDE REGEX "^MODE13_DATA_FROM_EXE")
target_compile_definitions(mode13_retro_machine PRIVATE ${retro_machine_defs})
# Installed, the core is in lib/<multiarch>/libretro, where Debian puts
# cores, and finds the font in share/mode13 from there.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(MODE13_CORE_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/libretro)
else()
  set(MODE13_CORE_DIR ${CMAKE_INSTALL_LIBDIR}/libretro)
endif()
file(RELATIVE_PATH retro_data_from_core ${CMAKE_INSTALL_PREFIX}/${MODE13_CORE_DIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/mode13)
target_compile_definitions(mode13_retro_machine PRIVATE MODE13_SHARED_OBJECT
  MODE13_DATA_FROM_EXE="${retro_data_from_core}")
set_target_properties(mode13_retro_machine PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The programs. Each is compiled inside a namespace of its own
# (mode13_program_NAME), so that names two programs both define (crosswarp's
# and voidglide's stars) stay apart and each entry point has its own name,
# mode13_NAME_main. The pieces programs share (the libraries a program's
# code links beside the toolkit: the farewell box, the star field, the
# colour ramp and the glow run) are compiled into each of them.
set(retro_wrappers "")
set(retro_declarations "")
set(retro_entries "")
set(retro_rows "")
foreach(p IN LISTS MODE13_PROGRAMS)
  if(NOT TARGET ${p}_logic)
    continue()
  endif()
  set(units "")
  get_target_property(dir ${p}_logic SOURCE_DIR)
  get_target_property(srcs ${p}_logic SOURCES)
  foreach(s IN LISTS srcs)
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir})
    list(APPEND units ${s})
  endforeach()
  get_target_property(libs ${p}_logic LINK_LIBRARIES)
  foreach(lib IN LISTS libs)
    if(TARGET ${lib} AND NOT lib STREQUAL mode13_toolkit)
      get_target_property(lib_srcs ${lib} SOURCES)
      foreach(s IN LISTS lib_srcs)
        cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
        list(APPEND units ${s})
      endforeach()
    endif()
  endforeach()
  set(MODE13_NAME ${p})
  set(MODE13_UNITS "")
  foreach(u IN LISTS units)
    string(APPEND MODE13_UNITS "#include \"${u}\"\n")
  endforeach()
  configure_file(${retro_dir}/program_unit.cpp.in ${retro_gen}/program_${p}.cpp @ONLY)
  list(APPEND retro_wrappers ${retro_gen}/program_${p}.cpp)
  set_property(SOURCE ${retro_gen}/program_${p}.cpp APPEND PROPERTY OBJECT_DEPENDS ${units})

  mode13_read_program_data(${PROJECT_SOURCE_DIR}/${p})
  string(APPEND retro_entries "int mode13_${p}_main(int argc, char* argv[]);\n")
  string(APPEND retro_declarations "namespace data_${p} {\n"
         "const char* const keys = R\"mode13keys(${MODE13_KEYS})mode13keys\";\n"
         "const ProgramArgument arguments[] = {\n${MODE13_ARGUMENTS}    {nullptr, nullptr, 0, 0, nullptr},\n};\n"
         "const ProgramSwitch switches[] = {\n${MODE13_SWITCHES}    {nullptr, nullptr, nullptr},\n};\n"
         "const ArgumentChoice choices[] = {\n${MODE13_CHOICES}    {nullptr, 0, nullptr},\n};\n"
         "}  // namespace data_${p}\n\n")
  string(APPEND retro_rows "    {\"${p}\", mode13_${p}_main, data_${p}::keys, data_${p}::arguments, "
         "data_${p}::switches, data_${p}::choices},\n")
endforeach()
set(MODE13_ENTRIES "${retro_entries}")
set(MODE13_DECLARATIONS "${retro_declarations}")
set(MODE13_ROWS "${retro_rows}")
configure_file(${retro_dir}/core_programs.cpp.in ${retro_gen}/core_programs.cpp @ONLY)

get_target_property(retro_toolkit_sources mode13_toolkit SOURCES)
add_library(mode13_retro_programs STATIC ${retro_wrappers} ${retro_toolkit_sources})
target_include_directories(mode13_retro_programs PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(mode13_retro_programs PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The programs' image: their code and the toolkit's in one relocatable
# object whose writable data (initialised and zeroed) is in two sections of
# its own. Each run starts from that data as it was before the first run
# (program_image.cpp), as a program loaded afresh does. Their own calls to
# allocate and free go to the run's memory (run_memory.syms, run_memory.h),
# which the core gives back when the run ends.
set(retro_image ${retro_gen}/programs_image.o)
add_custom_command(OUTPUT ${retro_image}
  COMMAND ${CMAKE_LINKER} -r -o ${retro_image}
    --whole-archive $<TARGET_FILE:mode13_retro_programs> --no-whole-archive
  COMMAND ${CMAKE_OBJCOPY}
    --rename-section .data=mode13_image_data
    --rename-section .data.rel.local=mode13_image_data
    --rename-section .data.rel=mode13_image_data
    --rename-section .bss=mode13_image_bss
    --redefine-syms=${retro_dir}/run_memory.syms
    ${retro_image}
  DEPENDS mode13_retro_programs ${retro_dir}/run_memory.syms
  COMMENT "The programs' image for the libretro core")
set_source_files_properties(${retro_image} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)

file(GLOB retro_sources CONFIGURE_DEPENDS ${retro_dir}/*.cpp)
add_library(mode13_libretro SHARED ${retro_sources} ${retro_gen}/core_programs.cpp
  ${retro_image})
target_include_directories(mode13_libretro PRIVATE ${PROJECT_SOURCE_DIR} ${LIBRETRO_INCLUDE_DIR})
target_compile_definitions(mode13_libretro PRIVATE MODE13_VERSION="${PROJECT_VERSION}")
target_link_libraries(mode13_libretro PRIVATE mode13_retro_machine Threads::Threads)
# Frontends look for NAME_libretro.so; only the retro_* entry points are
# exported, so nothing of ours meets a name of the frontend's.
set_target_properties(mode13_libretro PROPERTIES PREFIX "" OUTPUT_NAME mode13_libretro
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
  LINK_DEPENDS ${retro_dir}/exports.map)
target_link_options(mode13_libretro PRIVATE -Wl,--version-script=${retro_dir}/exports.map
  -Wl,--no-undefined)

# In the build tree the font is beside the core, as it is beside the programs.
if(TARGET regular_font)
  add_custom_command(TARGET mode13_libretro POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/REGULAR.SFF
            ${CMAKE_BINARY_DIR}/lib/REGULAR.SFF)
  add_dependencies(mode13_libretro regular_font)
endif()

# The frontend's description of the core.
configure_file(${retro_dir}/mode13_libretro.info.in ${CMAKE_BINARY_DIR}/lib/mode13_libretro.info @ONLY)
