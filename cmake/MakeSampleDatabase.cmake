# Makes a SQLite database from a SQL script: cmake -DSQLITE3=... -DSQL=... -DDB=... -P this.
# The script goes in on stdin (sqlite3 reads a file name argument as the database), and the
# database is made under a temporary name first, so that a failed script leaves no file that
# the build would take as up to date.
set(partial "${DB}.partial")
file(REMOVE "${partial}")
execute_process(
    COMMAND "${SQLITE3}" -bail "${partial}"
    INPUT_FILE "${SQL}"
    RESULT_VARIABLE result
    ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    file(REMOVE "${partial}")
    message(FATAL_ERROR "sqlite3 could not make ${DB} from ${SQL}: ${errors}")
endif()
file(RENAME "${partial}" "${DB}")
