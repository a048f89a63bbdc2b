# The Windows packages: a zip that unpacks into one folder holding the program, the sample
# database, the manual and the README as Windows text, and, with NSIS, a 64-bit installer of the
# same files (packaging/windows/levelizer.nsi.in) that also offers to put the folder on PATH.
#
#   cmake --build build-windows --target package      build-windows/package/levelizer-<version>-win64.zip
#   cmake --build build-windows --target installer    build-windows/package/levelizer-<version>-win64.exe

find_program(GROFF_PROGRAM groff REQUIRED)

# Windows has no manual pages: the page goes along as plain text in ASCII, with CR LF line
# ends and without the overstrikes a terminal would turn into bold and underline. The ASCII
# device writes a hyphen and quotes as themselves, so Notepad shows no stray characters.
set(manual_text ${PROJECT_BINARY_DIR}/man/levelizer.txt)
set(manual_lf ${PROJECT_BINARY_DIR}/man/levelizer-lf.txt)
add_custom_command(
    OUTPUT ${manual_text}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${GROFF_PROGRAM} -man -Tascii -P-cbou ${PROJECT_SOURCE_DIR}/man/levelizer.1 > ${manual_lf}
    COMMAND ${CMAKE_COMMAND} -DIN=${manual_lf} -DOUT=${manual_text}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows/CrlfText.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/man/levelizer.1 ${PROJECT_SOURCE_DIR}/cmake/windows/CrlfText.cmake
    COMMENT "Writing the manual as Windows text"
    VERBATIM)

# The README for Windows users, kept with LF line ends in the tree.
set(readme_text ${PROJECT_BINARY_DIR}/README.txt)
add_custom_command(
    OUTPUT ${readme_text}
    COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
            -DOUT=${readme_text} -P ${PROJECT_SOURCE_DIR}/cmake/windows/CrlfText.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
            ${PROJECT_SOURCE_DIR}/cmake/windows/CrlfText.cmake
    COMMENT "Writing README.txt as Windows text"
    VERBATIM)

add_custom_target(levelizer_install_files ALL DEPENDS ${sample_db} ${manual_text} ${readme_text})

install(TARGETS levelizer RUNTIME DESTINATION .)
install(FILES ${sample_db} ${sample_sql} DESTINATION samples)
install(FILES ${manual_text} ${readme_text} DESTINATION .)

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
include(CPack)

# The installer's helper that adds the folder to PATH and takes it out again.
add_executable(levelizer_path_entry ${PROJECT_SOURCE_DIR}/packaging/windows/PathEntry.cpp)
set_target_properties(levelizer_path_entry PROPERTIES OUTPUT_NAME path-entry)
target_link_options(levelizer_path_entry PRIVATE -municode)

find_program(LEVELIZER_MAKENSIS makensis)
if(LEVELIZER_MAKENSIS)
    # The installer takes the same files as the zip, the program stripped as CPack strips it.
    set(stage ${PROJECT_BINARY_DIR}/installer-stage)
    set(installer ${PROJECT_BINARY_DIR}/package/levelizer-${PROJECT_VERSION}-win64.exe)
    string(TIMESTAMP BUILD_YEAR "%Y" UTC)
    set(STAGE_DIR ${stage})
    set(INSTALLER_FILE ${installer})
    set(SOURCE_DIR ${PROJECT_SOURCE_DIR})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/levelizer.nsi.in
                   ${PROJECT_BINARY_DIR}/levelizer.nsi @ONLY)
    add_custom_command(
        OUTPUT ${installer}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/samples ${PROJECT_BINARY_DIR}/package
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:levelizer> $<TARGET_FILE:levelizer_path_entry>
                ${manual_text} ${readme_text} ${stage}
        COMMAND ${CMAKE_STRIP} ${stage}/levelizer.exe ${stage}/path-entry.exe
        COMMAND ${CMAKE_COMMAND} -E copy ${sample_db} ${sample_sql} ${stage}/samples
        COMMAND ${LEVELIZER_MAKENSIS} -V2 -NOCD ${PROJECT_BINARY_DIR}/levelizer.nsi
        DEPENDS levelizer levelizer_path_entry ${manual_text} ${readme_text} ${sample_db}
                ${sample_sql} ${PROJECT_BINARY_DIR}/levelizer.nsi
        COMMENT "Making the installer levelizer-${PROJECT_VERSION}-win64.exe"
        VERBATIM)
    add_custom_target(installer DEPENDS ${installer})
endif()
