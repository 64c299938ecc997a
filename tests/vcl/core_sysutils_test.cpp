/*
 * Tests file name splitting, file and directory queries, the current directory, upper-casing and
 * integer formatting. Splitting is driven by a table chosen per platform at compile time; each row
 * runs as its own parameterised test. The file system tests work in a temporary folder that the
 * fixture builds before and deletes after each test. The current directory belongs to the whole
 * process, so the test that changes it puts it back before the folder is deleted.
 */
#include <vcl/SysUtils.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include <CaseNames.h>

namespace {

// One input with its expected parts. Path keeps its closing delimiter and Ext its dot, and Ext is
// also contained in Name.
struct TFileNameCase {
    const char* Label;
    const char* FileName;
    const char* Path;
    const char* Name;
    const char* Ext;
};

#ifndef _WIN32
// The extension starts at the last dot of the name, so "raw.v2.wav" gives ".wav", while the dot in
// "/tmp/take.one/raw" lies in the folder and gives none.
const TFileNameCase FileNameCases[] = {
    {"file in a folder", "/home/user/sounds/a.wav", "/home/user/sounds/", "a.wav", ".wav"},
    {"folder with a delimiter", "/home/user/sounds/", "/home/user/sounds/", "", ""},
    {"folder without a delimiter", "/home/user/sounds", "/home/user/", "sounds", ""},
    {"bare name", "a.wav", "", "a.wav", ".wav"},
    {"bare name without extension", "Default", "", "Default", ""},
    {"dotted folder", "/tmp/take.one/raw", "/tmp/take.one/", "raw", ""},
    {"dotted folder and name", "/tmp/take.one/raw.v2.wav", "/tmp/take.one/", "raw.v2.wav", ".wav"},
    {"only an extension", "/a/.wav", "/a/", ".wav", ".wav"},
    {"hidden file", ".bashrc", "", ".bashrc", ".bashrc"},
    {"trailing dot", "name.", "", "name.", "."},
    {"root", "/", "/", "", ""},
    {"empty", "", "", "", ""},
    // A backslash and a colon are ordinary name characters here.
    {"backslashes and a colon", "C:\\Klang\\a.wav", "", "C:\\Klang\\a.wav", ".wav"},
    {"drive letter", "E:x", "", "E:x", ""},
};

TEST(CoreSysUtils, PosixDelimiters)
{
    EXPECT_EQ(PathDelim, '/');
    EXPECT_EQ(DriveDelim, 0);
}
#else
// Here a colon ends the path too: "E:x.wav" splits into "E:" and "x.wav".
const TFileNameCase FileNameCases[] = {
    {"file on a drive", "C:\\Klang\\a.wav", "C:\\Klang\\", "a.wav", ".wav"},
    {"drive relative", "E:x.wav", "E:", "x.wav", ".wav"},
    {"folder on a drive", "D:\\Ton\\", "D:\\Ton\\", "", ""},
    {"bare name", "a.wav", "", "a.wav", ".wav"},
    {"dotted folder", "C:\\take.one\\raw", "C:\\take.one\\", "raw", ""},
};
#endif

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TFileNameCase.
void PrintTo(const TFileNameCase& c, std::ostream* out) { *out << c.Label; }

class CoreFileNames : public testing::TestWithParam<TFileNameCase> {};

TEST_P(CoreFileNames, SplitsPathNameAndExtension)
{
    const TFileNameCase& c = GetParam();
    EXPECT_EQ(ExtractFilePath(c.FileName), c.Path);
    EXPECT_EQ(ExtractFileName(c.FileName), c.Name);
    EXPECT_EQ(ExtractFileExt(c.FileName), c.Ext);
    // Guards the cut itself: no character may be lost or doubled between path and name.
    EXPECT_EQ(ExtractFilePath(c.FileName) + ExtractFileName(c.FileName), c.FileName);
}

INSTANTIATE_TEST_SUITE_P(Table, CoreFileNames, testing::ValuesIn(FileNameCases), testcase::PrintedName());

class CoreFileSystem : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the folder name, so tests of this fixture do not share a
        // folder.
        FDir = std::filesystem::temp_directory_path() /
               (AnsiString("tonwerk_core_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left; create_directories would accept an existing
        // folder with its old contents.
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir / "sub");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the test body starts.
        std::ofstream(FDir / "file.wav") << "RIFF";
    }
    void TearDown() override { std::filesystem::remove_all(FDir); }

    std::filesystem::path FDir;
};

TEST_F(CoreFileSystem, TellsDirectoriesFromFiles)
{
    EXPECT_TRUE(DirectoryExists((FDir / "sub").string()));
    EXPECT_FALSE(DirectoryExists((FDir / "file.wav").string()));
    EXPECT_FALSE(DirectoryExists((FDir / "missing").string()));
    EXPECT_FALSE(DirectoryExists(""));

    EXPECT_TRUE(FileExists((FDir / "file.wav").string()));
    EXPECT_FALSE(FileExists((FDir / "sub").string()));
    EXPECT_FALSE(FileExists((FDir / "missing.wav").string()));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(CoreFileSystem, CurrentDirectoryFollowsTheProcess)
{
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(FDir / "sub");
    const AnsiString current = GetCurrentDir();
    // Restored before the checks, so a failing one cannot leave the process inside a folder that
    // TearDown removes.
    std::filesystem::current_path(before);

    // Compares the directories themselves, not their text, since a symbolic link in the temporary
    // path can make the spellings differ.
    EXPECT_TRUE(std::filesystem::equivalent(current, FDir / "sub"));
    EXPECT_NE(current.back(), PathDelim);
#ifndef _WIN32
    // The root is the exception to the rule above: its single character is the delimiter and has
    // to stay.
    std::filesystem::current_path("/");
    EXPECT_EQ(GetCurrentDir(), "/");
    std::filesystem::current_path(before);
#endif
}

TEST(CoreSysUtils, UpperCaseTouchesAsciiLettersOnly)
{
    EXPECT_EQ(UpperCase("TTonwerkFrameKomp"), "TTONWERKFRAMEKOMP");
    EXPECT_EQ(UpperCase("a1_z"), "A1_Z");
    EXPECT_EQ(UpperCase("f\xC3\xBCr"), "F\xC3\xBCR");  // the UTF-8 bytes of "ü" stay
    EXPECT_EQ(UpperCase(""), "");
}

TEST(CoreSysUtils, IntToStrCoversTheWholeRange)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-11), "-11");
    EXPECT_EQ(IntToStr(9223372036854775807LL), "9223372036854775807");
    // The minimum is written as a subtraction because 9223372036854775808 does not fit a signed
    // 64-bit literal. Its magnitude has no positive counterpart, so a conversion that merely
    // negates the value would overflow.
    EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), "-9223372036854775808");
}

} // namespace
