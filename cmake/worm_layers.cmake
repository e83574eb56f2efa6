# The layers, as the links must state them: each library of the program's own folders and the libraries it may
# link (worm_warnings and the system's libraries aside). worm_check_layers() stops the configuration when a
# library links anything else, so a layer cannot quietly reach one it does not stand on; and since a library sees
# only the headers of what it links (worm_headers.cmake), it cannot include from one either. The programs' main
# (desktop/), the recorder (tools/wormsim/), the tests, benchmarks and measuring harnesses are the composition roots
# that put the layers together; they alone link the backends, platform/sdl and platform/virtual.
set(WORM_LAYERS
  "platform_common:"
  "platform_tone:platform_common"
  "platform_host:platform_common"
  "platform_sdl:platform_common platform_tone platform_host"
  "platform_virtual:platform_common"
  "platform_saver:platform_common platform_host"
  "platform_web:platform_common platform_tone platform_host"
  "console_faults:"
  "console_music:console_faults platform_common"
  "console:console_music console_faults platform_common"
  "edition_texts:"
  "edition_dutch:edition_texts"
  "edition_english:edition_texts"
  "worm_program:edition_texts console"
  "usage_dutch:"
  "usage_english:"
  "saver_parts:worm_program platform_saver platform_common"
)
set(WORM_LAYERS_OUTSIDE worm_warnings SDL2::SDL2 X11::X11 Threads::Threads PNG::PNG ${CMAKE_DL_LIBS})

function(worm_check_layers)
  foreach(entry IN LISTS WORM_LAYERS)
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 library)
    list(LENGTH entry parts)
    set(allowed "")
    if(parts GREATER 1)
      list(GET entry 1 allowed)
      separate_arguments(allowed UNIX_COMMAND "${allowed}")
    endif()
    if(NOT TARGET ${library})
      continue()  # not part of this build (the SDL backend without SDL)
    endif()
    get_target_property(type ${library} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${library} LINK_LIBRARIES)
    endif()
    get_target_property(interface_links ${library} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface_links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")  # a static library's private links
      if(NOT link OR link IN_LIST allowed OR link IN_LIST WORM_LAYERS_OUTSIDE)
        continue()
      endif()
      message(FATAL_ERROR "${library} links ${link}, which is not a layer it stands on (cmake/worm_layers.cmake)")
    endforeach()
  endforeach()
endfunction()
