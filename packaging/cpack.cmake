# The Debian package "worm", built by CPack from the install rules: cpack -G DEB in the build folder (or
# cmake --build BUILD --target package) writes worm_<version>_<architecture>.deb.
set(WORM_PACKAGE_MAINTAINER "The worm authors <worm@example.org>"
    CACHE STRING "The Debian package's maintainer, as \"Name <address>\"")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME worm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the worm authors")
set(CPACK_PACKAGE_CONTACT "${WORM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "retro screen toy: a worm of rings crawls over a 16-colour screen")
# worm_wrap_lines(OUT TEXT): TEXT's words in lines of at most 79 characters, as a list of the lines.
function(worm_wrap_lines out text)
  string(REPLACE " " ";" words "${text}")
  set(lines "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER 79)
      list(APPEND lines "${line}")
      set(line "${word}")
    else()
      set(line "${line} ${word}")
    endif()
  endforeach()
  list(APPEND lines "${line}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The long description, in lines that fit the package tools' 80 columns; the editions' programs from the table
# (cmake/worm_programs.cmake).
worm_programs(worm_dutch_programs EDITION dutch)
worm_programs(worm_english_programs EDITION english)
list(JOIN worm_dutch_programs ", " worm_dutch_programs)
list(JOIN worm_english_programs ", " worm_english_programs)
worm_wrap_lines(worm_package_holds
  "The package holds the Dutch edition (${worm_dutch_programs}) and the English one (${worm_english_programs}), each in two variants, wormsim, which runs them on a virtual machine and records their screens, traces and sound, and wormsaver, the worm as a silent screensaver for X11 desktops.")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A worm made of circle rings crawls at random over a 640x480, 16-colour screen."
  "Single keys change its rings, their size and spacing, its speed, its head, how"
  "sharply it turns and its colours; a title screen with a table of the keys and a"
  "square-wave tune comes first."
  "."
  ${worm_package_holds})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WORM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# wormsaver runs under the X11 screensaver daemon, which finds it by its option file.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Beside bsdgames, which installs its own /usr/games/worm and worm(6): the maintainer scripts divert those two
# paths to worm.bsdgames while this package is installed (packaging/debian/preinst, postrm).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/preinst ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)

# Installed under /usr through DESTDIR, so that the install rules see the real prefix (the desktop entries
# name /usr/games/worm, not the staging folder).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)

# The dependencies: from the binaries themselves when dpkg-shlibdeps (dpkg-dev) is there, with their versions;
# otherwise the libraries they link, by their Debian names.
find_program(WORM_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(WORM_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libpng16-16, libsdl2-2.0-0, libgif7, libx11-6")
endif()
# wormsim loads FFmpeg's libraries only for --video, so no binary names them: the package recommends them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${WORM_FFMPEG_RUNTIME_PACKAGES}")

include(CPack)
