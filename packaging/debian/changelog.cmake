# The changelog as share/doc/worm/changelog.gz: written with the project's version and the package's maintainer,
# then compressed like the manual pages (gzip -9n: the same bytes for the same text).
set(worm_changelog_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging/debian)
set(WORM_CHANGELOG_FILE ${worm_changelog_dir}/changelog)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${WORM_CHANGELOG_FILE} @ONLY)
add_custom_command(OUTPUT ${worm_changelog_dir}/changelog.gz
                   COMMAND ${WORM_GZIP} -9nkf changelog
                   DEPENDS ${worm_changelog_dir}/changelog
                   WORKING_DIRECTORY ${worm_changelog_dir}
                   COMMENT "Compressing the changelog")
add_custom_target(worm_changelog ALL DEPENDS ${worm_changelog_dir}/changelog.gz)
install(FILES ${worm_changelog_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
