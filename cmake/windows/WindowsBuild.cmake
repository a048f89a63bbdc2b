# What the Windows build (cross-built with MinGW-w64) does differently.
#
# There is no Qt for MinGW here, so the settings window and the message boxes are the native
# Win32 ones. The program is linked statically: levelizer.exe needs no MinGW runtime DLLs
# beside it, only the system's own (kernel32, user32, odbc32, ...).

set(LEVELIZER_WITH_QT OFF CACHE BOOL "Qt is not available for the Windows build" FORCE)
# The benchmark's tools are built too: its script runs on Linux, but it times the floors of the
# Windows program (bench_floors.exe, on the same SQLite library) under wine beside levelizer.exe.

# Every Windows call takes the wide (UTF-16) form; <windows.h> stays lean.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
add_link_options(-static)
# GCC 12 warns of overlapping copies inside its own string code at -O3 where there are none
# (its bug 105329); the Linux build, at -O2, does not see them.
add_compile_options(-Wno-restrict)

# Every program lands in one folder, so the tests find levelizer.exe beside themselves.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

# GoogleTest cross-built from Debian's sources (googletest), as part of this build.
macro(levelizer_googletest_from_source)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    # Its own CMake names the targets GTest::gtest and so on, as the installed package does.
endmacro()
