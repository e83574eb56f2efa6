# The programs' --help and --version: the usage texts of each edition. worm_add_program links each program with
# its edition's texts.
add_library(usage_dutch OBJECT ${CMAKE_CURRENT_LIST_DIR}/usage_dutch.cpp ${CMAKE_CURRENT_LIST_DIR}/usage_version.cpp)
add_library(usage_english OBJECT ${CMAKE_CURRENT_LIST_DIR}/usage_english.cpp ${CMAKE_CURRENT_LIST_DIR}/usage_version.cpp)
target_link_libraries(usage_dutch PUBLIC worm_warnings)
target_link_libraries(usage_english PUBLIC worm_warnings)
