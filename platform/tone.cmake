# The square-wave tone synthesis and the WAV writer, shared by the real sound and the virtual machine's --wav, and
# the ticked synthesiser that the desktop's and the web page's sound share. No SDL here. Included from
# platform/CMakeLists.txt.
worm_layer(NAME platform_tone
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ticked_synth.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tone_synth.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wav_writer.cpp
  HEADERS ticked_synth.h tone_synth.h wav_writer.h
  SHOWS platform_common
)
