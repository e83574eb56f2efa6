# Debian's hardening flags (dpkg-buildflags with hardening=+all) for every target of an optimised, unsanitized
# build, the one the package is made from: stack protector, stack clash protection, control-flow protection where
# the processor has it, fortified libc calls, a read-only relocation table bound at start (relro, bindnow) and
# position-independent executables. A sanitized build keeps its own instrumentation instead; fortify needs the
# optimiser, so a Debug build leaves it out. Included before any target is defined.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

option(WORM_HARDENING "Build with Debian's hardening flags (not with WORM_SANITIZE)" ON)

if(WORM_HARDENING AND NOT WORM_SANITIZE)
  foreach(flag IN ITEMS -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "WORM_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      add_compile_options(${flag})
    endif()
  endforeach()
  add_compile_options(-Wformat -Werror=format-security)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  # Position-independent executables, and -fPIE (not the -fPIC of CMAKE_POSITION_INDEPENDENT_CODE) for the static
  # libraries linked into them too: -fPIC would keep calls inside a library interposable, and the recorder's hot
  # loop measurably slower.
  check_pie_supported(LANGUAGES CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    add_compile_options(-fPIE)
    add_link_options(-pie)
  endif()
endif()
