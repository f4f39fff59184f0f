// The file dialog's listing without a toolkit: entries split, wildcards, the list of a directory
// and the search for a typed name, on a directory built in the test.
#include "platform/dir_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

// Checks splitting and wildcard matching as plain string work, then listing, name search and home
// expansion against real files. The fixture makes a fresh directory the working directory, so
// patterns and typed names are relative to it, and goes back afterwards. The listing's targets and
// ExpandHome belong together: a leading '~' is the home directory, and a subdirectory of that name
// gets './' in front to stay distinct.
TEST(DirListTest, EntriesSplitAtTheLastSlash)
{
    struct Case {
        const char* entry;
        const char* directory;
        const char* name;
    };
    // The directory keeps its slash, so directory and name joined give the entry back; '~' is not
    // expanded here.
    const Case cases[] = {
        {"*.voc", "", "*.voc"},
        {"songs/*.voc", "songs/", "*.voc"},
        {"/home/me/Music/a.wav", "/home/me/Music/", "a.wav"},
        {"/", "/", ""},
        {"sub/", "sub/", ""},
        {"~/x", "~/", "x"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        DirEntryParts parts = SplitDirEntry(c.entry);
        EXPECT_EQ(parts.directory, c.directory) << c.entry;
        EXPECT_EQ(parts.name, c.name) << c.entry;
    }
}

TEST(DirListTest, WildcardsMatchLettersOfEitherCase)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // '*' takes any run, even an empty one, '?' exactly one character, and the pattern must cover
    // the whole name. Case is ignored for ASCII letters, but bytes C9 and E9 stay different. In
    // these literals a hex escape swallows following hex digits, so the next character must not be
    // one.
    const Case cases[] = {
        {"*.voc", "SONG.VOC", true},
        {"*.VOC", "song.voc", true},
        {"*.voc", "song.voc.bak", false},
        {"*.voc", ".voc", true},
        {"s?ng.*", "Sung.wav", true},
        {"s?ng.*", "sng.wav", false},
        {"*", "", true},
        {"?", "", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"**x", "abx", true},
        {"test", "TEST", true},
        {"\xC9t\xC9", "\xE9t\xE9", false},
        {"*\xE9*", "caf\xE9.voc", true},
        {"*.snd", "x.sndx", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    EXPECT_TRUE(HasWildcards("a*"));
    EXPECT_TRUE(HasWildcards("a?"));
    EXPECT_FALSE(HasWildcards("a.voc"));
}

class DirListDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        before_ = fs::current_path();
        // Process id and test name keep parallel runs apart.
        dir_ = fs::temp_directory_path() / ("tavro-dirlist-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        // Leave first: with the working directory removed, the next current_path() would fail.
        fs::current_path(before_);
        fs::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    static void File(const std::string& name) { std::ofstream(name) << "x"; }
    static std::vector<std::string> Texts(const std::vector<DirLine>& lines)
    {
        std::vector<std::string> texts;
        for (const DirLine& line : lines)
            texts.push_back(line.text);
        return texts;
    }
    fs::path before_, dir_;
};

TEST_F(DirListDirectoryTest, FilesThenParentAndSubdirectoriesThenRootAndHome)
{
    for (const char* name : {"b.voc", "A.VOC", "c.wav", ".hidden.voc", "[x].voc", "caf\xE9.voc", "Zed.voc"})
        File(name);
    fs::create_directory("sub");
    fs::create_directory("Music");
    fs::create_directory(".git");
    fs::create_directory("dir.voc");  // a directory is listed as one, whatever its name
    // In byte order, letter case aside: '[' comes before the letters.
    const std::vector<std::string> expected = {"[x].voc",   "A.VOC",   "b.voc", "caf\xE9.voc", "Zed.voc", "[..]",
                                               "[dir.voc]", "[Music]", "[sub]", "[/]",         "[~]"};
    std::vector<DirLine> lines = ListDirectory("*.voc", true, true);
    EXPECT_EQ(Texts(lines), expected);
    // What choosing a line gives: a file's name, a directory with its '/'.
    for (const DirLine& line : lines) {
        // The text alone could pass for a directory; the kind tells them apart.
        if (line.text == "[x].voc") {
            EXPECT_EQ(line.kind, DirLineKind::File);
        }
        if (line.text == "[sub]") {
            EXPECT_EQ(line.kind, DirLineKind::Directory);
            EXPECT_EQ(line.target, "sub/");
        }
    }
    EXPECT_EQ(lines[5].target, "../");
    EXPECT_EQ(lines[9].target, "/");
    EXPECT_EQ(lines[10].target, "~/");

    EXPECT_EQ(Texts(ListDirectory("*.VOC", false, false)),
              (std::vector<std::string>{"[x].voc", "A.VOC", "b.voc", "caf\xE9.voc", "Zed.voc"}));
    // Hidden names only for a pattern that begins with '.'.
    EXPECT_EQ(Texts(ListDirectory(".*", true, false)),
              (std::vector<std::string>{".hidden.voc", "[..]", "[.git]", "[dir.voc]", "[Music]", "[sub]"}));
    EXPECT_EQ(Texts(ListDirectory("*.snd", false, false)), std::vector<std::string>{});
}

TEST_F(DirListDirectoryTest, TheRootHasNoParentLineAndASubdirectoryNamedTildeIsNoHome)
{
    fs::create_directory("~");
    std::vector<DirLine> lines = ListDirectory("*", true, false);
    // Fatal, since lines[1] is read next.
    ASSERT_EQ(Texts(lines), (std::vector<std::string>{"[..]", "[~]"}));
    EXPECT_EQ(lines[1].target, "./~/");
    fs::current_path("/");
    for (const DirLine& line : ListDirectory("*", true, true))
        EXPECT_NE(line.text, "[..]");
}

TEST_F(DirListDirectoryTest, ATypedNameIsFoundExactlyFirstThenInAnyCase)
{
    // 'Song.voc' and 'song.voc' side by side need a file system that tells letter case apart.
    for (const char* name : {"Song.voc", "song.voc", "LOUD.WAV", ".quiet.voc", "caf\xE9.snd"})
        File(name);
    fs::create_directory("sub");
    fs::create_directory("folder.voc");
    File("sub/Inner.VOC");
    struct Case {
        const char* typed;
        const char* found;  // nullptr: not found
    };
    // 'SONG.VOC' has two candidates and gives 'Song.voc'. Directories are not found, hidden names
    // need their dot, no extension is added, and 'sub/inner.voc' gives the name without its
    // directory.
    const Case cases[] = {
        {"song.voc", "song.voc"},
        {"Song.voc", "Song.voc"},
        {"SONG.VOC", "Song.voc"},
        {"loud.wav", "LOUD.WAV"},
        {"loud", nullptr},
        {"quiet.voc", nullptr},
        {".quiet.voc", ".quiet.voc"},
        {".QUIET.voc", ".quiet.voc"},
        {"folder.voc", nullptr},
        {"sub", nullptr},
        {"sub/inner.voc", "Inner.VOC"},
        {"caf\xE9.SND", "caf\xE9.snd"},
        {"nosuch/x.voc", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // Compared only for names that are found; otherwise the return value alone counts.
        std::string found = "untouched";
        EXPECT_EQ(FindFirstFile(c.typed, &found), c.found != nullptr) << c.typed;
        if (c.found) {
            EXPECT_EQ(found, c.found) << c.typed;
        }
    }
}

TEST_F(DirListDirectoryTest, TildeStandsForTheHomeDirectory)
{
    const char* home = std::getenv("HOME");
    // Fatal, because building a std::string from a null pointer is undefined.
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(ExpandHome("~/"), std::string(home) + "/");
    EXPECT_EQ(ExpandHome("~"), std::string(home));
    EXPECT_EQ(ExpandHome("./~/"), "./~/");
    EXPECT_EQ(ExpandHome("a~/"), "a~/");
    EXPECT_EQ(CurrentDirectory(), fs::current_path().string());
}
