# The square-wave tone synthesis and the WAV writer, shared by the real sound and the virtual machine's --wav.
# No SDL here. Included from platform/CMakeLists.txt.
add_library(platform_tone STATIC
  ${CMAKE_CURRENT_LIST_DIR}/tone_synth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wav_writer.cpp
)
worm_headers(platform_tone platform ONLY tone_synth.h wav_writer.h)
target_link_libraries(platform_tone PUBLIC platform_common worm_warnings)
