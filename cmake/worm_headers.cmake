# worm_headers(TARGET FOLDER [ONLY header...] [EXCEPT header...]): the headers of FOLDER (all of them, only those,
# or all but those) become TARGET's; a target may take several folders, one call each. They are linked into an
# include folder of TARGET's own, under the path they have in the source tree, so "console/console.h" is found only
# by the targets that link the console.
get_filename_component(WORM_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(worm_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ONLY;EXCEPT")
  set(source ${WORM_SOURCE_ROOT}/${folder})
  if(arg_ONLY)
    list(TRANSFORM arg_ONLY PREPEND ${source}/ OUTPUT_VARIABLE headers)
  else()
    file(GLOB headers CONFIGURE_DEPENDS ${source}/*.h ${source}/*.inc)
  endif()
  foreach(name IN LISTS arg_EXCEPT)
    list(REMOVE_ITEM headers ${source}/${name})
  endforeach()
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root}/${folder})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

