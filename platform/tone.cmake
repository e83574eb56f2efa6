# The square-wave tone synthesis and the WAV writer, shared by the real sound and the virtual machine's --wav, and
# the ticked synthesiser that the desktop's and the web page's sound share. No SDL here. Included from
# platform/CMakeLists.txt.
add_library(platform_tone STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ticked_synth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tone_synth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wav_writer.cpp
)
worm_headers(platform_tone platform ONLY ticked_synth.h tone_synth.h wav_writer.h)
target_link_libraries(platform_tone PUBLIC platform_common worm_warnings)
