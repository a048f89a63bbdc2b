# Fails when a C++ source of the project is not in the project's clang-format style, naming
# each file and line that differs. Run by CTest as the test "format":
#   cmake -DCLANG_FORMAT=/usr/bin/clang-format -DSOURCE_DIR=<repository> -P CheckFormat.cmake
if(NOT CLANG_FORMAT OR NOT EXISTS "${CLANG_FORMAT}")
    message(FATAL_ERROR "clang-format is not installed, so the style cannot be checked "
                        "(scripts/install-deps.sh installs it)")
endif()
set(files)
foreach(folder src tests fuzz bench)
    file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
    list(APPEND files ${found})
endforeach()
list(SORT files)
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${files}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Sources differ from the clang-format style: run clang-format -i on the "
                        "files named above.")
endif()
list(LENGTH files count)
message(STATUS "${count} sources in the clang-format style")
