# The DOS edition (cmake/djgpp.cmake): ZAVI.EXE, ZAVICFG.EXE and the DPMI host
# HDPMI32.EXE at the top of the build directory, and the DOS programs of the
# tests in dos-tests/.
#
# DJGPP links a program as NAME.exe (asked for NAME.EXE it leaves a NAME.exe
# beside it), so the targets keep their lower-case names and each is copied
# to its DOS name once linked. Each is set to start HDPMI32.EXE, looked for
# in the program's own directory and then along PATH, when no DPMI host is
# resident: a sysop needs nothing loaded beforehand. The stack is 128 KB
# rather than DJGPP's 512 KB: the programs need far less of it, and
# a door shares the machine's memory with the host that started it.

#   zavi_dos_program(target DOS_NAME destination-directory)
function(zavi_dos_program target dos_name destination)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${ZAVI_DJGPP_STUBEDIT} $<TARGET_FILE:${target}> dpmi=HDPMI32.EXE minstack=128k
    COMMAND ${CMAKE_COMMAND} -E make_directory ${destination}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${destination}/${dos_name}
    VERBATIM)
endfunction()

zavi_dos_program(zavi ZAVI.EXE ${CMAKE_BINARY_DIR})
zavi_dos_program(zavicfg ZAVICFG.EXE ${CMAKE_BINARY_DIR})

if(NOT EXISTS "${ZAVI_DJGPP_DPMI_HOST}")
  message(FATAL_ERROR "The DPMI host ${ZAVI_DJGPP_DPMI_HOST} is missing; "
                      "scripts/dos-toolchain.sh builds it with the toolchain.")
endif()
configure_file(${ZAVI_DJGPP_DPMI_HOST} ${CMAKE_BINARY_DIR}/HDPMI32.EXE COPYONLY)

add_subdirectory(tests/dos/helpers)

# FreeDOS for the tests that boot it in QEMU (make test-freedos): what
# scripts/freedos.sh built, under ZAVI_FREEDOS_PREFIX, taken into freedos/ of
# the build directory, and the tests' 16-bit DOS programs built with its Open
# Watcom (tests/dos/watcom). Without it, what an earlier configuration took
# in is removed, so that the FreeDOS tests are skipped, saying why.
set(ZAVI_FREEDOS_PREFIX "" CACHE PATH "FreeDOS as scripts/freedos.sh built it, for the FreeDOS tests")
if(ZAVI_FREEDOS_PREFIX)
  if(NOT EXISTS "${ZAVI_FREEDOS_PREFIX}/.complete")
    message(FATAL_ERROR "ZAVI_FREEDOS_PREFIX=${ZAVI_FREEDOS_PREFIX} holds no finished build of "
                        "scripts/freedos.sh (its .complete is missing).")
  endif()
  foreach(part dos stock boot licences)
    file(COPY "${ZAVI_FREEDOS_PREFIX}/${part}" DESTINATION "${CMAKE_BINARY_DIR}/freedos")
  endforeach()
  add_subdirectory(tests/dos/watcom)
else()
  file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/freedos" "${CMAKE_BINARY_DIR}/dos-tests/STANDIN.EXE")
endif()

# The benchmark's floor program (bench/minimal_run.c), for the DOS figures.
enable_language(C)
# A profiling build (scripts/profile-dos.sh): ZAVI.EXE samples where it
# spends its time (bench/dos_sampler.c).
option(ZAVI_DOS_PROFILE "Build ZAVI.EXE with the sampling profiler of bench/dos_sampler.c" OFF)
if(ZAVI_DOS_PROFILE)
  target_sources(zavi PRIVATE bench/dos_sampler.c)
endif()
# A counting build (scripts/bench-dos.sh): the console notes how many cells
# the programs write into the text buffer (platform/msdos/msdos_console.cpp).
option(ZAVI_DOS_CELL_COUNT "Build the DOS console to note the cells it writes, in C:\\CELLS.TXT" OFF)
if(ZAVI_DOS_CELL_COUNT)
  target_compile_definitions(zavi_platform PRIVATE ZAVI_DOS_CELL_COUNT)
endif()
add_executable(minimal_run bench/minimal_run.c)
target_compile_options(minimal_run PRIVATE -Wall -Wextra $<$<BOOL:${ZAVI_WERROR}>:-Werror>)
target_compile_definitions(minimal_run PRIVATE "BOARD_NAME=\"${ZAVI_BOARD_NAME_LITERAL}\"")
zavi_dos_program(minimal_run MINIMAL.EXE ${CMAKE_BINARY_DIR}/bench)
# What times them inside DOS (bench/dos_measure.c).
add_executable(dos_measure bench/dos_measure.c)
target_compile_options(dos_measure PRIVATE -Wall -Wextra $<$<BOOL:${ZAVI_WERROR}>:-Werror>)
zavi_dos_program(dos_measure MEASURE.EXE ${CMAKE_BINARY_DIR}/bench)
# Speed on a small machine (make bench shows the DOS figures). The programs
# are built small (-Os), but at -Os GCC makes every string operation a call
# and copies byte by byte: the code a run goes through for every node (the
# host's records, the row's cells, the line reader and the byte source, the
# DOS file calls, the progress screen and the console that draws it) took
# half again as long on a 386 that way. Those files are built for speed,
# which costs ZAVI.EXE about 30 KB.
set_source_files_properties(
  board/row_format.cpp board/node_row.cpp board/host_records.cpp board/speed_file.cpp
  board/frame_lines.cpp generator/node_rows.cpp generator/bulletin.cpp generator/drop_file.cpp
  generator/progress_screen.cpp common/line_reader.cpp
  DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS -O2)
set_source_files_properties(
  platform/byte_source.cpp platform/text_screen.cpp platform/ansi.cpp
  platform/cell_terminal.cpp platform/msdos/msdos_files.cpp platform/msdos/msdos_console.cpp
  DIRECTORY ${PROJECT_SOURCE_DIR}/platform PROPERTIES COMPILE_OPTIONS -O2)
# Only the setup program's own code uses exceptions (it ends a dialogue by
# throwing, and catches that within setup/), so everything else is built
# without them: DJGPP's GCC unwinds by setjmp and longjmp, which makes every
# function with a destructor to run register itself on the way in and out,
# and a run of ZAVI.EXE took a tenth longer with common/ and platform/ built
# that way. No code of common/ or platform/ calls back into setup/, so no
# exception of the setup program passes through them. The one throw there is
# operator new's std::bad_alloc (msdos_memory.cpp), which nothing catches.
target_compile_options(zavi_board PRIVATE -fno-exceptions)
target_compile_options(zavi_generator PRIVATE -fno-exceptions)
target_compile_options(zavi PRIVATE -fno-exceptions)
target_compile_options(zavi_common PRIVATE -fno-exceptions)
target_compile_options(zavi_platform PRIVATE -fno-exceptions)
set_source_files_properties(platform/msdos/msdos_memory.cpp
  DIRECTORY ${PROJECT_SOURCE_DIR}/platform PROPERTIES COMPILE_OPTIONS -fexceptions)
