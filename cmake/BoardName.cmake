# The board's name for the bulletin header, given to CMake as UTF-8 text (a
# Linux shell's character set) and built into the programs as code page 437
# bytes, the character set of the bulletins.
#
#   zavi_board_name_to_cp437(<name> <literal_var> <hex_var>)
#
# Converts <name>, refuses with a fatal configuration error a name that code
# page 437 cannot hold, that holds a control character, or that has more than
# ZAVI_BOARD_NAME_LIMIT characters, and sets <literal_var> to the body of a C string literal of
# the code page 437 bytes and <hex_var> to those bytes in lower-case hex.
# Names of plain printable ASCII need nothing else; any other name is
# converted with iconv, whose CP437 table is the one the programs use.

# ZAVI_BOARD_NAME_LIMIT: the programs' own limit, which a name from the
# environment is held to at run time, read from where they define it.
set(zavi_board_name_header "${CMAKE_CURRENT_LIST_DIR}/../board/board_name.h")
file(STRINGS "${zavi_board_name_header}" zavi_board_name_limit
  REGEX "^inline constexpr std::size_t kBoardNameCharacterLimit = [0-9]+;")
string(REGEX REPLACE "^.* = ([0-9]+).*$" "\\1" ZAVI_BOARD_NAME_LIMIT "${zavi_board_name_limit}")
if(NOT ZAVI_BOARD_NAME_LIMIT MATCHES "^[0-9]+$")
  message(FATAL_ERROR "${zavi_board_name_header} defines no kBoardNameCharacterLimit.")
endif()
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${zavi_board_name_header}")
endif()

function(zavi_board_name_to_cp437 name literal_var hex_var)
  string(HEX "${name}" utf8_hex)
  if(utf8_hex MATCHES "^(([2-6][0-9a-f])|(7[0-9a-e]))*$")
    set(hex "${utf8_hex}")
  else()
    find_program(ZAVI_ICONV iconv)
    if(NOT ZAVI_ICONV)
      message(FATAL_ERROR
        "ZAVI_BOARD_NAME \"${name}\" is not plain ASCII, and iconv, needed to convert it "
        "to code page 437, was not found.")
    endif()
    set(scratch "${CMAKE_CURRENT_BINARY_DIR}/zavi-board-name")
    file(WRITE "${scratch}.utf8" "${name}")
    execute_process(
      COMMAND "${ZAVI_ICONV}" -f UTF-8 -t CP437
      INPUT_FILE "${scratch}.utf8"
      OUTPUT_FILE "${scratch}.cp437"
      RESULT_VARIABLE converted
      ERROR_QUIET)
    if(NOT converted EQUAL 0)
      file(REMOVE "${scratch}.utf8" "${scratch}.cp437")
      message(FATAL_ERROR
        "ZAVI_BOARD_NAME \"${name}\" holds a character that code page 437 cannot show "
        "(or is not UTF-8 text); the bulletins are written in code page 437.")
    endif()
    file(READ "${scratch}.cp437" hex HEX)
    file(REMOVE "${scratch}.utf8" "${scratch}.cp437")
  endif()

  string(LENGTH "${hex}" hex_length)
  math(EXPR characters "${hex_length} / 2")
  if(characters GREATER ZAVI_BOARD_NAME_LIMIT)
    message(FATAL_ERROR
      "ZAVI_BOARD_NAME \"${name}\" has ${characters} characters; "
      "the bulletin header holds at most ${ZAVI_BOARD_NAME_LIMIT}.")
  endif()

  # Printable ASCII stands for itself; every other byte becomes a \x escape
  # that ends its literal piece, so that no letter after it is read as a
  # further hex digit.
  set(literal "")
  set(at 0)
  while(at LESS hex_length)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR at "${at} + 2")
    math(EXPR value "0x${byte}")
    if(value LESS 32 OR value EQUAL 127)
      message(FATAL_ERROR
        "ZAVI_BOARD_NAME \"${name}\" holds a control character (code ${value}); "
        "the bulletin header takes printable characters only.")
    endif()
    if(value GREATER 127 OR value EQUAL 34 OR value EQUAL 92 OR value EQUAL 63)
      string(APPEND literal "\\x${byte}\" \"")
    else()
      string(ASCII ${value} character)
      string(APPEND literal "${character}")
    endif()
  endwhile()
  set(${literal_var} "${literal}" PARENT_SCOPE)
  set(${hex_var} "${hex}" PARENT_SCOPE)
endfunction()
