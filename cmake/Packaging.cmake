# Installation and the Debian package.
#
#   cmake --install build [--prefix DIR]    the binary, the manual page and the sample
#   cmake --build build --target package    build/levelizer_<version>_<arch>.deb
#
# The sample (the organisation chart of scripts/demo.sh) is installed as a ready SQLite
# database that holds both the input table and the empty output table, so that it can be run
# straight away, and as the SQL it is made from. It goes under the data directory rather than
# the documentation: installations that leave out /usr/share/doc would lose it there, and it is
# something the program reads, not something a person reads.

# The sample database, made at build time with the sqlite3 command-line tool; both packages
# carry it.
find_program(SQLITE3_PROGRAM sqlite3 REQUIRED)
set(sample_sql ${PROJECT_SOURCE_DIR}/samples/org-chart.sql)
set(sample_db ${PROJECT_BINARY_DIR}/samples/org-chart.db)
add_custom_command(
    OUTPUT ${sample_db}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/samples
    COMMAND ${CMAKE_COMMAND} -DSQLITE3=${SQLITE3_PROGRAM} -DSQL=${sample_sql} -DDB=${sample_db}
            -P ${PROJECT_SOURCE_DIR}/cmake/MakeSampleDatabase.cmake
    DEPENDS ${sample_sql} ${PROJECT_SOURCE_DIR}/cmake/MakeSampleDatabase.cmake
    COMMENT "Making the sample database samples/org-chart.db"
    VERBATIM)

if(WIN32)
    include(${PROJECT_SOURCE_DIR}/cmake/windows/WindowsPackaging.cmake)
    return()
endif()

include(GNUInstallDirs)

set(LEVELIZER_SAMPLE_DIR ${CMAKE_INSTALL_DATADIR}/levelizer)

# Debian keeps manual pages and changelogs compressed; -n leaves the time out, so the package
# is reproducible.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(levelizer_gzipped source output comment)
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${output}
        DEPENDS ${source}
        COMMENT "${comment}"
        VERBATIM)
endfunction()
set(manual_page ${PROJECT_SOURCE_DIR}/man/levelizer.1)
set(manual_page_gz ${PROJECT_BINARY_DIR}/man/levelizer.1.gz)
levelizer_gzipped(${manual_page} ${manual_page_gz} "Compressing the manual page")
# A Debian package carries its copyright and its changelog in its documentation folder. The
# version and the date the changelog names must follow project() when it changes.
set(debian_changelog_gz ${PROJECT_BINARY_DIR}/debian/changelog.gz)
levelizer_gzipped(${PROJECT_SOURCE_DIR}/cmake/debian/changelog ${debian_changelog_gz}
                  "Compressing the Debian changelog")

add_custom_target(levelizer_install_files ALL
                  DEPENDS ${sample_db} ${manual_page_gz} ${debian_changelog_gz})

install(TARGETS levelizer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${manual_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Installed read-only for everyone, so the sample is run on a copy (see the manual page).
install(FILES ${sample_db} ${sample_sql} DESTINATION ${LEVELIZER_SAMPLE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${debian_changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/levelizer)

# The Debian package. Its dependencies are found by dpkg-shlibdeps from the shared libraries
# the binary links (SQLite, unixODBC, Qt), so they follow the build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME levelizer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Levelizer developers")
set(CPACK_PACKAGE_CONTACT "Levelizer developers <levelizer@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "balance a ragged parent-child hierarchy to a fixed number of levels")
# The extended description in lines of at most 80 characters, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Levelizer reads a parent-child hierarchy whose branches have uneven depths\n\
from an input table (one row per node: its key, its parent's key, optionally\n\
a description and a context) and inserts one balanced row per node into an\n\
output table: the chain of the node's ancestors from the top level down,\n\
padded to a fixed number of levels. A host application starts it with a\n\
command line of switches and reads the outcome from a status file and a log\n\
file. It works on SQLite database files and, through unixODBC, on SQL Server\n\
and other ODBC data sources.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries give the dependencies; a SQL Server needs an ODBC driver on top, which is no
# library the binary links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tdsodbc")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "sqlite3")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)

# The test that installs the package into a temporary root and runs the installed binary on the
# installed sample. Sanitizer and fuzzer builds are never packaged.
if(LEVELIZER_BUILD_TESTS AND NOT LEVELIZER_SANITIZE AND NOT LEVELIZER_FUZZ)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/package ${PROJECT_BINARY_DIR}/tests/package)
endif()
