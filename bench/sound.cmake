# The audio callback's render path at 48 kHz; included from bench/CMakeLists.txt.
find_package(benchmark REQUIRED)
add_executable(sound_bench ${CMAKE_CURRENT_LIST_DIR}/sound_bench.cpp)
target_link_libraries(sound_bench PRIVATE platform_tone benchmark::benchmark_main worm_warnings)
