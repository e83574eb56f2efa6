# Text output benchmarks; included from bench/CMakeLists.txt.
find_package(benchmark REQUIRED)
add_executable(text_bench ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp)
target_link_libraries(text_bench PRIVATE console benchmark::benchmark_main worm_warnings)
