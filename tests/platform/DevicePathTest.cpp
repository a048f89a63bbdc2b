/*
 * Runs NamesWindowsDevice over a table of paths and expects it to tell names of files from names
 * in the Windows device namespace. It works on the text alone, so no path has to exist.
 */
#include <gtest/gtest.h>

#include "platform/DevicePath.h"

namespace levelizer {
namespace {

TEST(NamesWindowsDevice, LongNamesOfFilesAreFilesAndTheDeviceNamespaceIsNot) {
    struct Case {
        const char* path;
        bool device;
    } cases[] = {
        {"\\\\?\\C:\\runs\\TRVL8.txt", false},
        {"\\\\?\\c:\\", false},
        {"\\\\?\\UNC\\server\\share\\TRVL8.txt", false},
        {"\\\\?\\unc\\server\\share\\x", false},
        {"\\\\?\\Volume{26a21bda-a627-11d7-9931-806e6f6e6963}\\x.db", false},
        {"C:\\runs\\TRVL8.txt", false},
        {"\\\\server\\share\\TRVL8.txt", false},
        {"/runs/TRVL8.txt", false},
        {"TRVL8.txt", false},
        {"\\\\.\\pipe\\levelizer", true},
        {"\\\\.\\COM1", true},
        {"//./pipe/levelizer", true},
        {"\\\\.\\C:\\runs\\TRVL8.txt", true},
        // Windows reads the long form with forward slashes as the device namespace.
        {"//?/C:/runs/TRVL8.txt", true},
        {"\\\\?\\pipe\\levelizer", true},
        {"\\\\?\\GLOBALROOT\\Device\\Null", true},
        {"\\\\?\\COM1", true},
        {"\\\\?\\C:", true},
    };
    for (const Case& c : cases) EXPECT_EQ(NamesWindowsDevice(c.path), c.device) << c.path;
}

}  // namespace
}  // namespace levelizer
