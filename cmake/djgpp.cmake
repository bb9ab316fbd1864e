# CMake toolchain file for the DOS edition: DJGPP's GCC for i386-pc-msdosdjgpp,
# as scripts/dos-toolchain.sh builds it.
#
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/djgpp.cmake \
#         -DZAVI_DJGPP_PREFIX=$(scripts/dos-toolchain.sh)
#
# Without ZAVI_DJGPP_PREFIX (a CMake or an environment variable) the compiler
# is looked for on PATH. The programs are 32-bit protected-mode programs for
# a 386 or later under a DPMI host; the build makes them small (-Os, unused
# sections dropped, stripped), and the platform seam is built from
# platform/msdos/.

set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(ZAVI_DJGPP_TARGET i386-pc-msdosdjgpp)

if(NOT ZAVI_DJGPP_PREFIX AND DEFINED ENV{ZAVI_DJGPP_PREFIX})
  set(ZAVI_DJGPP_PREFIX "$ENV{ZAVI_DJGPP_PREFIX}")
endif()
if(ZAVI_DJGPP_PREFIX)
  set(ZAVI_DJGPP_PREFIX "${ZAVI_DJGPP_PREFIX}" CACHE PATH "The DJGPP toolchain's prefix")
  set(zavi_djgpp_bin "${ZAVI_DJGPP_PREFIX}/bin/")
  # try_compile projects read this file again; they get the prefix this way.
  set(ENV{ZAVI_DJGPP_PREFIX} "${ZAVI_DJGPP_PREFIX}")
else()
  find_program(zavi_djgpp_gxx ${ZAVI_DJGPP_TARGET}-g++)
  if(NOT zavi_djgpp_gxx)
    message(FATAL_ERROR "No ${ZAVI_DJGPP_TARGET}-g++: set ZAVI_DJGPP_PREFIX to the prefix "
                        "that scripts/dos-toolchain.sh prints, or put its bin/ on PATH.")
  endif()
  get_filename_component(zavi_djgpp_bin "${zavi_djgpp_gxx}" DIRECTORY)
  set(zavi_djgpp_bin "${zavi_djgpp_bin}/")
  get_filename_component(ZAVI_DJGPP_PREFIX "${zavi_djgpp_bin}.." ABSOLUTE)
endif()

set(CMAKE_C_COMPILER "${zavi_djgpp_bin}${ZAVI_DJGPP_TARGET}-gcc")
set(CMAKE_CXX_COMPILER "${zavi_djgpp_bin}${ZAVI_DJGPP_TARGET}-g++")
set(CMAKE_AR "${zavi_djgpp_bin}${ZAVI_DJGPP_TARGET}-ar" CACHE FILEPATH "")
set(CMAKE_RANLIB "${zavi_djgpp_bin}${ZAVI_DJGPP_TARGET}-ranlib" CACHE FILEPATH "")
set(CMAKE_STRIP "${zavi_djgpp_bin}${ZAVI_DJGPP_TARGET}-strip" CACHE FILEPATH "")
set(ZAVI_DJGPP_STUBEDIT "${zavi_djgpp_bin}${ZAVI_DJGPP_TARGET}-stubedit")
# The DPMI host that the programs start from their own directory.
set(ZAVI_DJGPP_DPMI_HOST "${ZAVI_DJGPP_PREFIX}/dos/HDPMI32.EXE")

set(CMAKE_FIND_ROOT_PATH "${ZAVI_DJGPP_PREFIX}/${ZAVI_DJGPP_TARGET}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# DJGPP's link step makes NAME.exe, a DOS program with its stub in front.
set(CMAKE_EXECUTABLE_SUFFIX ".exe")
set(CMAKE_EXECUTABLE_SUFFIX_CXX ".exe")
set(CMAKE_EXECUTABLE_SUFFIX_C ".exe")

# DJGPP's headers declare their DOS and POSIX functions (open, delay,
# __dpmi_regs) only outside strict ISO mode: the GNU dialect of the project's
# standard.
set(CMAKE_CXX_EXTENSIONS ON)
set(CMAKE_C_EXTENSIONS ON)

# Small programs: a door is loaded from disk on every call. Every function and
# object gets its own section, so the linker drops what nothing uses.
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "Build type")
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--gc-sections")
# A profiling build (ZAVI_DOS_PROFILE, scripts/profile-dos.sh) keeps the
# symbols its samples are named by.
if(NOT ZAVI_DOS_PROFILE)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -s")
endif()

set(ZAVI_PLATFORM msdos)
