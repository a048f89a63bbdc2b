// What the built levelizer.exe tells Windows and Explorer before it runs: its manifest, its
// version information and the sizes of its icon, read from the file as Windows reads them.

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/windows/WidePath.h"

namespace levelizer::e2e {
namespace {

// Maps the binary anew for each test as data only: none of its code runs, and the module handle
// serves just for looking up resources.
class ExecutableResources : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExW(WideText(LEVELIZER_BINARY).c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "cannot read " << LEVELIZER_BINARY;
    }
    void TearDown() override {
        // TearDown runs even when the assertion in SetUp failed, and then there is no module to
        // free.
        if (module_) FreeLibrary(module_);
    }
    // Copies the resource by its recorded size, so zero bytes inside it survive. A missing
    // resource gives an empty string. FindResourceW takes the name before the type, the reverse of
    // the order here.
    std::string Resource(LPCWSTR type, LPCWSTR name) const {
        HRSRC found = FindResourceW(module_, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module_, found);
        return std::string(static_cast<const char*>(LockResource(loaded)),
                           SizeofResource(module_, found));
    }
    HMODULE module_ = nullptr;
};

TEST_F(ExecutableResources, TheManifestAsksForLongPathsEachScreensResolutionAndTheNewControls) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    // The parts are matched as plain text, so spacing and attribute order count. Those that begin
    // with ">" leave the opening tag's attributes open.
    for (const char* part : {
             "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
             "</longPathAware>",
             ">PerMonitorV2, PerMonitor</dpiAwareness>",
             ">true/pm</dpiAware>",
             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
             // Windows 10 and 11
             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
             "<requestedExecutionLevel level=\"asInvoker\"",
             "processorArchitecture=\"amd64\"",
         })
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

TEST_F(ExecutableResources, TheVersionInformationIsComplete) {
    const std::wstring file = WideText(LEVELIZER_BINARY);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, block.data()));
    // Looks in one string table only, so a value stored under another language or code page is not
    // found. A missing value and an empty one both come back as an empty string.
    auto value = [&](const char* name) {
        void* text = nullptr;
        UINT length = 0;
        const std::wstring key = L"\\StringFileInfo\\040904B0\\" + WideText(name);
        if (!VerQueryValueW(block.data(), key.c_str(), &text, &length) || length == 0)
            return std::string();
        return Utf8Text(static_cast<const wchar_t*>(text));
    };
    EXPECT_EQ(value("CompanyName"), "Levelizer developers");
    EXPECT_EQ(value("ProductName"), "Levelizer");
    EXPECT_EQ(value("OriginalFilename"), "levelizer.exe");
    EXPECT_EQ(value("InternalName"), "levelizer");
    EXPECT_EQ(value("FileVersion"), value("ProductVersion"));
    // Needed beside the comparison above, which would also hold if both versions were missing.
    EXPECT_FALSE(value("FileVersion").empty());
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(value("LegalCopyright").rfind("Copyright (C) ", 0), 0u) << value("LegalCopyright");
    EXPECT_NE(value("FileDescription").find("hierarchy"), std::string::npos);
}

// The icon's group lists one entry of 14 bytes per image after a header of 6.
TEST_F(ExecutableResources, TheIconHasAnImageForEverySizeWindowsAsksFor) {
    const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), 6u);
    std::set<int> sizes;
    // Five images make 6 + 5 * 14 = 76 bytes: the last entry starts at 62 and ends exactly at 76.
    // An incomplete entry at the end is not read.
    for (std::size_t at = 6; at + 14 <= group.size(); at += 14) {
        // The width is a single byte, so 256 is stored as 0. The cast keeps widths from 128 up
        // from turning negative.
        const int width = static_cast<unsigned char>(group[at]);
        sizes.insert(width == 0 ? 256 : width);
    }
    // An extra size fails as much as a missing one, while several images of one width count once.
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));
}

}  // namespace
}  // namespace levelizer::e2e
