// The anchor of the test programs' shared precompiled header (see tests/CMakeLists.txt): the
// header is built with this file and reused by every test program.
