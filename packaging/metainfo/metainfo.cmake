# The software-centre listing of the desktop programs: one AppStream component for each desktop entry
# (PREFIX.worm, PREFIX.kevrin; packaging/identity.cmake), written at configure time from metainfo.xml.in with the
# names, summaries, categories and keywords of identity.cmake, and the releases of the Debian changelog. Installed
# as share/metainfo/ID.metainfo.xml. Included by packaging/install.cmake once the changelog is configured
# (WORM_CHANGELOG_FILE).

# The screenshots are the project's own documentation pictures, docs/title.png and docs/worm.png, as the host that
# publishes the project's files serves them.
set(WORM_SCREENSHOT_BASE_URL "https://wormtoy.github.io/docs"
    CACHE STRING "The web address of the folder where docs/title.png and docs/worm.png are published")

function(worm_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# ELEMENT for each value of the list, one a line: <ELEMENT ATTRIBUTES>value</ELEMENT>.
function(worm_xml_elements out element attributes)
  set(lines "")
  foreach(value IN LISTS ARGN)
    worm_xml_escape(value "${value}")
    # A character reference for ';', which would split the element where it goes into the list.
    string(REPLACE ";" "&#59;" value "${value}")
    list(APPEND lines "    <${element}${attributes}>${value}</${element}>")
  endforeach()
  string(JOIN "\n" text ${lines})
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The <release> elements from a Debian changelog, newest first as the changelog lists them: each entry's version,
# the day of its trailer line, and its items as the release's list.
function(worm_changelog_releases out changelog)
  file(STRINGS "${changelog}" lines ENCODING UTF-8)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(releases "")
  set(items "")
  set(item "")
  set(version "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\)")
      set(version "${CMAKE_MATCH_1}")
      set(items "")
      set(item "")
    elseif(line MATCHES "^  \\* (.*)$")
      if(item)
        list(APPEND items "${item}")
      endif()
      set(item "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    +(.*)$" AND item)
      string(APPEND item " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- .*  [A-Z][a-z][a-z], +([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
      set(day "${CMAKE_MATCH_1}")
      list(FIND months "${CMAKE_MATCH_2}" month)
      set(year "${CMAKE_MATCH_3}")
      if(NOT version OR month EQUAL -1)
        message(FATAL_ERROR "${changelog}: a trailer line without an entry or with an unknown month: ${line}")
      endif()
      if(item)
        list(APPEND items "${item}")
      endif()
      math(EXPR month "${month} + 1")
      string(LENGTH "${day}" day_digits)
      if(day_digits EQUAL 1)
        set(day "0${day}")
      endif()
      if(month LESS 10)
        set(month "0${month}")
      endif()
      worm_xml_elements(list_items li "" ${items})
      string(REPLACE "\n    " "\n          " list_items "${list_items}")
      string(CONCAT release "    <release version=\"${version}\" date=\"${year}-${month}-${day}\">\n"
             "      <description>\n        <ul>\n      ${list_items}\n        </ul>\n      </description>\n"
             "    </release>")
      list(APPEND releases "${release}")
      set(version "")
      set(items "")
      set(item "")
    endif()
  endforeach()
  if(NOT releases)
    message(FATAL_ERROR "${changelog}: no release found")
  endif()
  string(JOIN "\n" text ${releases})
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The metainfo of one listed program of the table (cmake/worm_programs.cmake) into FOLDER; gives the file's path in
# OUT.
function(worm_write_metainfo out folder program)
  string(TOUPPER "${program}" upper)
  set(WORM_COMPONENT_ID "${WORM_APP_ID_PREFIX}.${program}")
  set(WORM_COMPONENT_DESKTOP_ID "${program}.desktop")
  worm_xml_escape(WORM_COMPONENT_NAME "${WORM_APP_NAME_${upper}}")
  worm_xml_escape(WORM_COMPONENT_SUMMARY "${WORM_APP_SUMMARY}")
  worm_xml_escape(WORM_COMPONENT_SUMMARY_NL "${WORM_APP_SUMMARY_NL}")
  # The edition's language and its second-variant program.
  set(edition ${WORM_PROGRAM_${program}_EDITION})
  set(language ${WORM_EDITION_LANGUAGE_${edition}})
  worm_programs(second_variant EDITION ${edition} VARIANT second)
  worm_join_names(second_variant " and " ${second_variant})
  if(edition STREQUAL "dutch")
    set(language_nl "de Nederlandse uitgave")
    set(in_language_nl "in het Nederlands")
  else()
    set(language_nl "de Engelse uitgave")
    set(in_language_nl "in het Engels")
  endif()
  string(CONCAT WORM_COMPONENT_EDITION
         "${WORM_COMPONENT_NAME} is the ${language} edition: its title screen, key table and messages are in "
         "${language}. ${second_variant} runs the same program on the second variant of the console, with other pitches "
         "for its tunes and a clock in the PC's ticks.")
  string(CONCAT WORM_COMPONENT_EDITION_NL
         "${WORM_COMPONENT_NAME} is ${language_nl}: titelscherm, toetsentabel en meldingen zijn ${in_language_nl}. "
         "${second_variant} laat hetzelfde programma lopen op de tweede variant van de console, met andere toonhoogten "
         "voor de melodieën en een klok in de tikken van de pc.")
  worm_xml_elements(WORM_COMPONENT_CATEGORIES category "" ${WORM_APP_CATEGORIES})
  worm_xml_elements(keywords keyword "" ${WORM_APP_KEYWORDS})
  worm_xml_elements(keywords_nl keyword " xml:lang=\"nl\"" ${WORM_APP_KEYWORDS_NL})
  set(WORM_COMPONENT_KEYWORDS "${keywords}\n${keywords_nl}")
  # The edition's two programs, and the recorder that runs either.
  worm_programs(edition_programs EDITION ${edition})
  worm_xml_elements(WORM_COMPONENT_PROVIDES binary "" ${edition_programs} wormsim)
  worm_changelog_releases(WORM_COMPONENT_RELEASES "${WORM_CHANGELOG_FILE}")
  set(path "${folder}/${WORM_COMPONENT_ID}.metainfo.xml")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/metainfo.xml.in "${path}" @ONLY NO_SOURCE_PERMISSIONS)
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
