# Checks the configure-time conversion of a board name, run by CTest as
#
#   cmake -DNAME=<name> -DEXPECT_HEX=<hex> -DSOURCE_DIR=<src> -DCXX=<compiler>
#         -DWORK_DIR=<scratch> -P board_name_check.cmake
#
# The name is converted as CMakeLists.txt converts ZAVI_BOARD_NAME; the code
# page 437 bytes must be EXPECT_HEX, and the generated header, compiled,
# must hold exactly those bytes. A name that is refused ends the script with
# the refusal, which the test matches.
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(CMAKE_CURRENT_BINARY_DIR "${WORK_DIR}")
include("${SOURCE_DIR}/cmake/BoardName.cmake")
zavi_board_name_to_cp437("${NAME}" ZAVI_BOARD_NAME_LITERAL hex)
if(NOT hex STREQUAL EXPECT_HEX)
  message(FATAL_ERROR "\"${NAME}\" gave the bytes ${hex}, not ${EXPECT_HEX}")
endif()

set(PROJECT_VERSION 0.0)
configure_file("${SOURCE_DIR}/cmake/build_config.h.in" "${WORK_DIR}/build_config.h" @ONLY)
file(WRITE "${WORK_DIR}/print_name.cpp" [=[
#include <cstdio>
#include "build_config.h"
int main() {
    for (const char* c = zavi::build::kBoardName; *c != 0; ++c) {
        std::printf("%02x", static_cast<unsigned char>(*c));
    }
    std::printf("\n");
}
]=])
execute_process(
  COMMAND "${CXX}" -std=c++20 -I "${WORK_DIR}" "${WORK_DIR}/print_name.cpp" -o "${WORK_DIR}/print_name"
  RESULT_VARIABLE compiled
  ERROR_VARIABLE compile_errors)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "The header for \"${NAME}\" does not compile:\n${compile_errors}")
endif()
execute_process(COMMAND "${WORK_DIR}/print_name" OUTPUT_VARIABLE printed OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT printed STREQUAL EXPECT_HEX)
  message(FATAL_ERROR "The header for \"${NAME}\" holds ${printed}, not ${EXPECT_HEX}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "board name accepted: ${hex}")
