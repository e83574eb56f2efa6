# The programs, in one table: each is a name, an edition (the language of its texts and messages) and a variant
# (the implementation of the console it runs on), and whether the desktop lists it (a desktop entry and a
# software-centre listing of its own). Every per-program target, install rule and test is made from this table,
# and the build writes it out for the code that cannot read CMake:
#   BUILD/layers/worm_program_table/generated/worm_programs.h   for the C++ (the library worm_program_table)
#   BUILD/worm_programs.json                                      for the Python and shell scripts
# A program's module name, for the fatal-error report, is its name in capitals. Included by the top
# CMakeLists.txt in every build (the native and the web one), before any folder that makes programs.

include(${CMAKE_CURRENT_LIST_DIR}/worm_join_names.cmake)

#   NAME      EDITION   VARIANT   LISTED
set(WORM_PROGRAM_TABLE
    worm      dutch     first     yes
    kevrin    english   first     yes
    worm2     dutch     second    no
    kevrin2   english   second    no)

# Each edition's language as the messages and the C++ name it (the edition "dutch" is MessageLanguage::Dutch).
set(WORM_EDITION_LANGUAGE_dutch Dutch)
set(WORM_EDITION_LANGUAGE_english English)
set(WORM_VARIANTS first second)

set(WORM_PROGRAM_NAMES "")
set(WORM_EDITIONS "")
list(LENGTH WORM_PROGRAM_TABLE worm_table_cells)
math(EXPR worm_table_partial "${worm_table_cells} % 4")
if(worm_table_cells EQUAL 0 OR NOT worm_table_partial EQUAL 0)
  message(FATAL_ERROR "cmake/worm_programs.cmake: the table needs four cells a row (NAME EDITION VARIANT LISTED); "
                      "it has ${worm_table_cells}")
endif()
math(EXPR worm_table_last "${worm_table_cells} - 1")
foreach(worm_at RANGE 0 ${worm_table_last} 4)
  math(EXPR worm_edition_at "${worm_at} + 1")
  math(EXPR worm_variant_at "${worm_at} + 2")
  math(EXPR worm_listed_at "${worm_at} + 3")
  list(GET WORM_PROGRAM_TABLE ${worm_at} worm_name)
  list(GET WORM_PROGRAM_TABLE ${worm_edition_at} worm_edition)
  list(GET WORM_PROGRAM_TABLE ${worm_variant_at} worm_variant)
  list(GET WORM_PROGRAM_TABLE ${worm_listed_at} worm_listed)
  if(NOT DEFINED WORM_EDITION_LANGUAGE_${worm_edition} OR NOT worm_variant IN_LIST WORM_VARIANTS OR
     NOT worm_listed MATCHES "^(yes|no)$")
    message(FATAL_ERROR "cmake/worm_programs.cmake: the row of ${worm_name} names an unknown edition or variant, "
                        "or its LISTED is neither yes nor no: ${worm_edition} ${worm_variant} ${worm_listed}")
  endif()
  list(APPEND WORM_PROGRAM_NAMES ${worm_name})
  if(NOT worm_edition IN_LIST WORM_EDITIONS)
    list(APPEND WORM_EDITIONS ${worm_edition})
  endif()
  set(WORM_PROGRAM_${worm_name}_EDITION ${worm_edition})
  set(WORM_PROGRAM_${worm_name}_VARIANT ${worm_variant})
  set(WORM_PROGRAM_${worm_name}_LISTED ${worm_listed})
  string(TOUPPER ${worm_name} WORM_PROGRAM_${worm_name}_MODULE)
endforeach()

# worm_programs(OUT [EDITION edition] [VARIANT variant] [LISTED]): the names of the programs that have that edition,
# that variant and a listing, in the table's order.
function(worm_programs out)
  cmake_parse_arguments(PARSE_ARGV 1 arg "LISTED" "EDITION;VARIANT" "")
  set(names "")
  foreach(name IN LISTS WORM_PROGRAM_NAMES)
    if((arg_EDITION AND NOT WORM_PROGRAM_${name}_EDITION STREQUAL arg_EDITION) OR
       (arg_VARIANT AND NOT WORM_PROGRAM_${name}_VARIANT STREQUAL arg_VARIANT) OR
       (arg_LISTED AND NOT WORM_PROGRAM_${name}_LISTED STREQUAL "yes"))
      continue()
    endif()
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# The C++ header: the table as constants, and the names as the recorder's messages give them.
set(WORM_PROGRAM_COUNT 0)
set(WORM_PROGRAM_ROWS "")
foreach(worm_name IN LISTS WORM_PROGRAM_NAMES)
  math(EXPR WORM_PROGRAM_COUNT "${WORM_PROGRAM_COUNT} + 1")
  set(worm_edition ${WORM_PROGRAM_${worm_name}_EDITION})
  string(SUBSTRING ${WORM_PROGRAM_${worm_name}_VARIANT} 0 1 worm_initial)
  string(SUBSTRING ${WORM_PROGRAM_${worm_name}_VARIANT} 1 -1 worm_rest)
  string(TOUPPER ${worm_initial} worm_initial)
  set(worm_variant "${worm_initial}${worm_rest}")
  string(APPEND WORM_PROGRAM_ROWS
         "    {\"${worm_name}\", \"${WORM_PROGRAM_${worm_name}_MODULE}\", "
         "Edition::${WORM_EDITION_LANGUAGE_${worm_edition}}, VariantNumber::${worm_variant}},\n")
endforeach()
set(WORM_EDITION_ENUMERATORS "")
foreach(worm_edition IN LISTS WORM_EDITIONS)
  list(APPEND WORM_EDITION_ENUMERATORS ${WORM_EDITION_LANGUAGE_${worm_edition}})
endforeach()
list(JOIN WORM_EDITION_ENUMERATORS ", " WORM_EDITION_ENUMERATORS)
worm_join_names(WORM_PROGRAM_NAMES_TEXT " or " ${WORM_PROGRAM_NAMES})
worm_programs(worm_second_variant VARIANT second)
worm_join_names(WORM_SECOND_VARIANT_NAMES_TEXT " and " ${worm_second_variant})
add_library(worm_program_table INTERFACE)
configure_file(${CMAKE_CURRENT_LIST_DIR}/worm_programs.h.in
               ${CMAKE_BINARY_DIR}/layers/worm_program_table/generated/worm_programs.h @ONLY)
target_include_directories(worm_program_table INTERFACE ${CMAKE_BINARY_DIR}/layers/worm_program_table)

# The JSON file: {"programs": [{"name": ..., "module": ..., "edition": ..., "variant": ..., "listed": ...}, ...]}.
set(worm_rows "")
foreach(worm_name IN LISTS WORM_PROGRAM_NAMES)
  if(WORM_PROGRAM_${worm_name}_LISTED STREQUAL "yes")
    set(worm_listed true)
  else()
    set(worm_listed false)
  endif()
  list(APPEND worm_rows
       "    {\"name\": \"${worm_name}\", \"module\": \"${WORM_PROGRAM_${worm_name}_MODULE}\", \"edition\": \"${WORM_PROGRAM_${worm_name}_EDITION}\", \"variant\": \"${WORM_PROGRAM_${worm_name}_VARIANT}\", \"listed\": ${worm_listed}}")
endforeach()
list(JOIN worm_rows ",\n" worm_rows)
set(WORM_PROGRAMS_JSON ${CMAKE_BINARY_DIR}/worm_programs.json)
file(CONFIGURE OUTPUT ${WORM_PROGRAMS_JSON}
     CONTENT "{\n  \"about\": \"The programs of this build, written from cmake/worm_programs.cmake.\",\n  \"programs\": [\n${worm_rows}\n  ]\n}\n"
     @ONLY)
