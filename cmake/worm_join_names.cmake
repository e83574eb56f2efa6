# Names joined for a sentence, as the build's messages and generated texts give them.
include_guard(GLOBAL)

# worm_join_names(OUT LAST_SEPARATOR NAME...): the names for a sentence, "a, b, c or d" (LAST_SEPARATOR " or ").
function(worm_join_names out last_separator)
  set(names ${ARGN})
  list(POP_BACK names last)
  if(names)
    list(JOIN names ", " text)
    set(text "${text}${last_separator}${last}")
  else()
    set(text "${last}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
