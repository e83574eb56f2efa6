# Square-wave synthesis speed; included from bench/CMakeLists.txt.
find_package(benchmark REQUIRED)
add_executable(synth_bench ${CMAKE_CURRENT_LIST_DIR}/synth_bench.cpp)
target_link_libraries(synth_bench PRIVATE platform_tone benchmark::benchmark_main worm_warnings)
