# Installation as a Debian system lays out games: the programs of the table (cmake/worm_programs.cmake) and the
# recorder wormsim, which runs any of them, in games/ (a package in the games section keeps its commands there, not in bin/), the screensaver
# wormsaver and its option file where the screensaver daemon finds them, the manual pages, the
# desktop entries of the listed programs with their icon, the copyright and the changelog. cpack.cmake builds the Debian
# package from the same rules. Included at the end of the top-level CMakeLists.txt, after every target exists.
include(GNUInstallDirs)

set(WORM_INSTALL_GAMESDIR "games" CACHE STRING "Where the programs are installed, relative to the prefix")

# Every mode is the install's own, whatever the modes of the tree it was built from and the umask: the programs
# 0755 (install(TARGETS) sets it), every other file 0644 (install(FILES) sets it) and every folder 0755.
set(WORM_FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(WORM_PROGRAMS "")
foreach(program IN LISTS WORM_PROGRAM_NAMES)
  if(TARGET ${program})  # built only with the SDL backend
    list(APPEND WORM_PROGRAMS ${program})
  endif()
endforeach()

# The programs and the recorder.
if(WORM_PROGRAMS)
  install(TARGETS ${WORM_PROGRAMS} RUNTIME DESTINATION ${WORM_INSTALL_GAMESDIR})
endif()
install(TARGETS wormsim RUNTIME DESTINATION ${WORM_INSTALL_GAMESDIR})

# The screensaver, where Debian's screensaver daemon looks for its programs and their option files.
if(TARGET wormsaver)
  install(TARGETS wormsaver RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/wormsaver.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
endif()

# The manual pages, compressed as Debian keeps them: worm(6) for every program (the other programs' names are
# symbolic links to it) and wormsim(1).
find_program(WORM_GZIP gzip REQUIRED)
set(worm_man_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging/man)
set(worm_man_pages "")
foreach(page IN ITEMS worm.6 wormsim.1)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/man/${page}.in ${worm_man_dir}/${page} @ONLY)
  # -n: no name or time stamp in the file, so the same page always gives the same bytes.
  add_custom_command(OUTPUT ${worm_man_dir}/${page}.gz
                     COMMAND ${WORM_GZIP} -9nkf ${page}
                     DEPENDS ${worm_man_dir}/${page}
                     WORKING_DIRECTORY ${worm_man_dir}
                     COMMENT "Compressing the manual page ${page}")
  list(APPEND worm_man_pages ${worm_man_dir}/${page}.gz)
endforeach()
add_custom_target(worm_manual_pages ALL DEPENDS ${worm_man_pages})
install(FILES ${worm_man_dir}/wormsim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(WORM_PROGRAMS)
  install(FILES ${worm_man_dir}/worm.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  set(worm_man_links ${WORM_PROGRAMS})
  list(REMOVE_ITEM worm_man_links worm)
  foreach(name IN LISTS worm_man_links)
    file(CREATE_LINK worm.6.gz ${worm_man_dir}/${name}.6.gz SYMBOLIC)
    install(FILES ${worm_man_dir}/${name}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  endforeach()
endif()

# The desktop entries start the installed program by its full path, so they are finished at install time, when
# the prefix is known (cmake --install --prefix, or the package's /usr): the names, summaries and keywords of
# identity.cmake go in now, the path then. Each install writes its own copy (its prefix's), then installs it with
# the install's modes.
worm_programs(worm_listed_programs LISTED)
foreach(entry IN LISTS worm_listed_programs)
  if(TARGET ${entry})
    string(TOUPPER ${entry} upper)
    if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/desktop/${entry}.desktop.in OR NOT DEFINED WORM_APP_NAME_${upper})
      message(FATAL_ERROR "${entry} is listed (cmake/worm_programs.cmake), so it needs its desktop entry, "
                          "packaging/desktop/${entry}.desktop.in, and its name, WORM_APP_NAME_${upper} in "
                          "packaging/identity.cmake")
    endif()
    set(WORM_ENTRY_NAME "${WORM_APP_NAME_${upper}}")
    set(WORM_ENTRY_CATEGORIES "${WORM_APP_CATEGORIES};")
    set(WORM_ENTRY_KEYWORDS "${WORM_APP_KEYWORDS};")
    set(WORM_ENTRY_KEYWORDS_NL "${WORM_APP_KEYWORDS_NL};")
    set(WORM_GAMES_PATH "@WORM_GAMES_PATH@")  # kept for the install
    configure_file(${CMAKE_CURRENT_LIST_DIR}/desktop/${entry}.desktop.in
                   ${CMAKE_CURRENT_BINARY_DIR}/packaging/desktop/${entry}.desktop.in @ONLY NO_SOURCE_PERMISSIONS)
    install(CODE "
      set(WORM_GAMES_PATH \"\${CMAKE_INSTALL_PREFIX}/${WORM_INSTALL_GAMESDIR}\")
      string(MD5 staged \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
      set(staged \"${CMAKE_CURRENT_BINARY_DIR}/packaging/desktop/\${staged}/${entry}.desktop\")
      configure_file(\"${CMAKE_CURRENT_BINARY_DIR}/packaging/desktop/${entry}.desktop.in\" \"\${staged}\" @ONLY
                     NO_SOURCE_PERMISSIONS)
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
           PERMISSIONS ${WORM_FILE_PERMISSIONS} DIR_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS}
           FILES \"\${staged}\")
    ")
  endif()
endforeach()
if(WORM_PROGRAMS)
  foreach(size IN ITEMS 48 256)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/icon/worm-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME worm.png)
  endforeach()
endif()

install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${CMAKE_CURRENT_SOURCE_DIR}/NOTICE ${CMAKE_CURRENT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/cpack.cmake)

# The changelog, in the Debian format and compressed as a Debian system keeps it (changelog.gz, the name of a
# package without a separate Debian revision); it names the package's maintainer, set in cpack.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.cmake)

# The software-centre listing of each desktop program, with the changelog's releases.
include(${CMAKE_CURRENT_LIST_DIR}/metainfo/metainfo.cmake)
foreach(entry IN LISTS worm_listed_programs)
  if(TARGET ${entry})
    worm_write_metainfo(metainfo ${CMAKE_CURRENT_BINARY_DIR}/packaging/metainfo ${entry})
    install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  endif()
endforeach()
