# Writes IN to OUT with every line ending in CR LF, as Windows' own text tools expect; lines
# that already end so are left as they are. Characters outside ASCII are refused, so that a
# text meant for any Windows editor carries no byte that a code page could misread.
#
#   cmake -DIN=file -DOUT=file -P CrlfText.cmake
file(READ "${IN}" text)
string(REGEX MATCH "[^\t\n\r -~]" stray "${text}")
if(stray)
    message(FATAL_ERROR "${IN} holds a character outside plain ASCII: '${stray}'")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
