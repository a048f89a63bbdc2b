# The Windows package: a zip that unpacks into one folder holding the program, the sample
# database, the manual as plain text and the README, and an installer made with NSIS when
# makensis is there.
#
#   cmake --build build-windows --target package    build-windows/package/levelizer-<version>-win64.zip

find_program(GROFF_PROGRAM groff REQUIRED)

# Windows has no manual pages: the page goes along as plain UTF-8 text, without the overstrikes
# a terminal would turn into bold and underline.
set(manual_text ${PROJECT_BINARY_DIR}/man/levelizer.txt)
add_custom_command(
    OUTPUT ${manual_text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${GROFF_PROGRAM} -man -Tutf8 -P-cbou ${PROJECT_SOURCE_DIR}/man/levelizer.1 > ${manual_text}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/levelizer.1
    COMMENT "Writing the manual as text"
    VERBATIM)

add_custom_target(levelizer_install_files ALL DEPENDS ${sample_db} ${manual_text})

install(TARGETS levelizer RUNTIME DESTINATION .)
install(FILES ${sample_db} ${sample_sql} DESTINATION samples)
install(FILES ${manual_text} DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)

set(CPACK_PACKAGE_NAME levelizer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Levelizer developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "balance a ragged parent-child hierarchy to a fixed number of levels")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Levelizer)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_GENERATOR ZIP)
find_program(LEVELIZER_MAKENSIS makensis)
if(LEVELIZER_MAKENSIS)
    list(APPEND CPACK_GENERATOR NSIS)
    set(CPACK_NSIS_EXECUTABLE ${LEVELIZER_MAKENSIS})
    set(CPACK_NSIS_DISPLAY_NAME Levelizer)
    set(CPACK_NSIS_PACKAGE_NAME Levelizer)
    # A 64-bit program: installed under "Program Files", not "Program Files (x86)".
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
endif()
include(CPack)
