# Music reader benchmarks; included from bench/CMakeLists.txt.
add_executable(music_bench ${CMAKE_CURRENT_LIST_DIR}/music_bench.cpp)
target_link_libraries(music_bench PRIVATE console_music platform_virtual benchmark::benchmark worm_warnings)
