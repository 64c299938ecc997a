// The first free name formed from a file name: the name itself when nothing takes it, otherwise
// "stem (n).ext" with the first number from 2 that nothing takes, in the same folder.
#include "FrameTestSupport.h"

#include <fstream>

#include <FreeFileName.h>

namespace frame_test {
namespace {

struct TFreeNameCase {
    const char* Title;
    std::vector<const char*> Files;    // regular files present, inside the scratch directory
    std::vector<const char*> Folders;  // folders present
    const char* Name;                  // asked for, relative to the scratch directory
    const char* Expected;
};

void PrintTo(const TFreeNameCase& c, std::ostream* os) { *os << c.Title; }

const TFreeNameCase FreeNameCases[] = {
    {"NoFileKeepsTheName", {}, {}, "Unnamed.wav", "Unnamed.wav"},
    {"TakenNameGetsTwo", {"Unnamed.wav"}, {}, "Unnamed.wav", "Unnamed (2).wav"},
    {"TwoTakenGetsThree", {"Unnamed.wav", "Unnamed (2).wav"}, {}, "Unnamed.wav", "Unnamed (3).wav"},
    {"AGapIsFilled", {"wichtig.wav", "wichtig (3).wav"}, {}, "wichtig.wav", "wichtig (2).wav"},
    {"NameWithoutExtension", {"take"}, {}, "take", "take (2)"},
    {"AFolderTakesTheName", {}, {"Unnamed.wav"}, "Unnamed.wav", "Unnamed (2).wav"},
    {"OnlyTheSameFolderCounts", {"sub/x.wav"}, {"sub"}, "x.wav", "x.wav"},
    {"InAFolder", {"sub/x.wav"}, {"sub"}, "sub/x.wav", "sub/x (2).wav"},
    {"DotInTheFolderIsNoExtension", {"sub.d/take"}, {"sub.d"}, "sub.d/take", "sub.d/take (2)"},
    {"OnlyTheLastExtensionMoves", {"a.b.wav"}, {}, "a.b.wav", "a.b (2).wav"},
    {"MissingFolderIsFree", {}, {}, "fehlt/x.wav", "fehlt/x.wav"},
};

class FreeFileNameTest : public ::testing::TestWithParam<TFreeNameCase> {
protected:
    TScratchDirectory scratch;
};

TEST_P(FreeFileNameTest, IsTheFirstNameNothingTakes)
{
    const TFreeNameCase& c = GetParam();
    for (const char* folder : c.Folders)
        std::filesystem::create_directory(scratch.Path() / folder);
    for (const char* file : c.Files)
        std::ofstream(scratch.Path() / file) << "taken";

    // Relative, as the panel's proposed names are, and with the scratch directory in front.
    EXPECT_EQ(FirstFreeFileName(c.Name), c.Expected);
    EXPECT_EQ(FirstFreeFileName(scratch / c.Name), scratch / c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeFileNameTest, ::testing::ValuesIn(FreeNameCases),
                         [](const auto& info) { return std::string(info.param.Title); });

TEST(FreeFileName, ADanglingLinkTakesItsName)
{
    TScratchDirectory scratch;
    std::filesystem::create_symlink(scratch.Path() / "nirgends.wav", scratch.Path() / "link.wav");
    EXPECT_EQ(FirstFreeFileName("link.wav"), "link (2).wav");
}

}  // namespace
}  // namespace frame_test
