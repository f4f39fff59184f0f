// The Open/Save file dialog driven by control id: listing, browsing by entry, list and buttons,
// choosing existing and new files, the file type, Cancel, odd names and names too long.
#include "view/file_dialog.h"
#include "platform/controls.h"
#include "platform/qt/native.h"
#include "tests/support/window_fixture.h"

#include <QListWidget>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Reads a control's text back through the dialog interface, as the program does. The size passed
// bounds the copy, so longer text would come back cut off.
std::string Text(HWND dialog, int id)
{
    char text[FILE_NAME_MAX];
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// The lines of the list as the program reads them back.
std::vector<std::string> Lines(HWND dialog)
{
    std::vector<std::string> lines;
    // The list is read by messages rather than from the widget, so names come back as the bytes
    // the program gets, not as the text on the screen.
    LRESULT count = SendDlgItemMessage(dialog, ID_FILE_LIST, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char line[FILE_NAME_MAX];
        SendDlgItemMessage(dialog, ID_FILE_LIST, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
        lines.push_back(line);
    }
    return lines;
}

// Row of the line equal to `line`, or -1. The match is exact, case and brackets included: a
// subdirectory is looked up as "[Sub]", not "Sub". Rows shift whenever the dialog lists again, so
// look them up just before use.
int IndexOf(HWND dialog, const std::string& line)
{
    std::vector<std::string> lines = Lines(dialog);
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : int(it - lines.begin());
}

// Which of the three type buttons are checked, as ".VOC" ".WAV" ".SND" flags.
std::string Checked(HWND dialog)
{
    std::string checked;
    // The order of the ids fixes the digits: "100" is .VOC, "010" is .WAV, "001" is .SND and "000"
    // means no button is checked.
    for (int id : {ID_FILE_VOC, ID_FILE_WAV, ID_FILE_SND})
        checked += IsDlgButtonChecked(dialog, id) ? '1' : '0';
    return checked;
}

bool OkEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, ID_FILE_OK)); }
// Reads the flag on the native dialog object, so a driver can ask, right after pressing OK,
// whether the press was accepted.
bool Open(HWND dialog) { return !Native(dialog)->dialogEnded; }
}  // namespace

// Gives the tests a small tree of sound files with mixed letter case, a hidden file and a
// subdirectory, and a HOME inside the test directory so that "~" leads to a known place. The
// dialog changes the process's current directory while it runs, so TearDown checks that it is back
// where it began.
class FileDialogTest : public WindowTest {
protected:
    void SetUp() override
    {
        // The base class comes first because the paths below are built from dir_; Start() comes
        // before any dialog because Run passes hWnd as the owner.
        WindowTest::SetUp();
        Start();
        start_ = fs::current_path();
        const char* home = std::getenv("HOME");
        // Copied into a string because the setenv below may invalidate the pointer getenv
        // returned.
        home_ = home ? home : "";
        songs_ = dir_ / "My Songs";
        fs::create_directories(songs_ / "Sub");
        fs::create_directories(dir_ / "home");
        ::setenv("HOME", (dir_ / "home").c_str(), 1);
        // Names in both cases show that patterns match regardless of case; .hidden.voc and
        // notes.txt are there to be left out of the *.voc listing.
        for (const char* name :
             {"test.voc", "SONG.VOC", "loud.WAV", "quiet.wav", "raw.snd", ".hidden.voc", "notes.txt"})
            Touch(songs_ / name);
        Touch(songs_ / "Sub" / "inner.voc");
        // The pattern carries the directory, so the dialog lists the songs while the process
        // itself still stands in start_.
        SetPattern((songs_.string() + "/*.voc").c_str());
        // The beep count keeps growing, so tests measure against this baseline.
        beepsBefore_ = MessageBeepCount();
    }
    void TearDown() override
    {
        // Whichever way the dialog ended, the directory is the one it began in.
        EXPECT_EQ(fs::current_path(), start_);
        // The check above does not stop the function, so the directory is put back even when it
        // failed and the next test starts from the right place.
        fs::current_path(start_);
        ::setenv("HOME", home_.c_str(), 1);
        WindowTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the one-byte file is on disk
    // when the call returns.
    static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }
    static void SetPattern(const char* pattern) { std::strcpy(szFileSpec, pattern); }
    // Runs the dialog for opening or saving with `driver` acting in it; its result.
    static int Run(bool open, std::function<void(HWND)> driver)
    {
        // The flag and the driver must be in place before the call below, because DoFileOpenDlg
        // returns only when the dialog has ended. That also makes it fine for drivers to capture
        // the test's locals by reference. The result is 1 for a chosen file and 0 after Cancel.
        bOpen = open;
        QueueDialogDriver(std::move(driver));
        return DoFileOpenDlg(hInst, hWnd, szFileSpec, ".voc", FILE_DIALOG_ATTR, szFilePath, szFileName);
    }
    int Beeps() const { return MessageBeepCount() - beepsBefore_; }

    // start_ is the current directory before the test, to be restored by any test that changes it;
    // songs_ is the directory most patterns name.
    fs::path start_, songs_;
    std::string home_;
    // Tests that loop over cases set this again for each case, so that Beeps() counts that case
    // alone.
    int beepsBefore_ = 0;
};

TEST_F(FileDialogTest, OpensListingThePatternsDirectory)
{
    // Matching files come first, then the parent, the subdirectories, the root and the home
    // directory. Later tests rely on this order when they take row 0 or the first rows as files.
    const std::vector<std::string> expected = {"SONG.VOC", "test.voc", "[..]", "[Sub]", "[/]", "[~]"};
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "save");
        // Set again for each round because the dialog strips the directory from szFileSpec; with
        // the bare "*.voc" left over, the second round would list the current directory instead.
        SetPattern((songs_.string() + "/*.voc").c_str());
        std::strcpy(szFileName, "before.voc");
        int result = Run(open, [&](HWND dialog) {
            EXPECT_EQ(Lines(dialog), expected);
            EXPECT_EQ(Text(dialog, ID_FILE_DIRECTORY), songs_.string());  // the directory's own case
            EXPECT_EQ(Text(dialog, ID_FILE_ENTRY), "*.voc");
            EXPECT_EQ(Text(dialog, ID_FILE_NAME_LABEL), open ? "Open File Name:" : "Save File Name:");
            EXPECT_EQ(Checked(dialog), "100");
            EXPECT_TRUE(OkEnabled(dialog));
            // The entry is the dialog's focus, to type into at once.
            EXPECT_EQ(Native(dialog)->widget->focusWidget(), Native(GetDlgItem(dialog, ID_FILE_ENTRY))->widget);
            // While it is open the dialog makes the listed directory the current one; TearDown
            // checks that this is undone.
            EXPECT_EQ(fs::current_path(), songs_);
            DrivePress(dialog, ID_FILE_CANCEL);
        });
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(szFileName, "before.voc");
        // The pattern stays without its directory, as listing left it.
        EXPECT_STREQ(szFileSpec, "*.voc");
        EXPECT_EQ(DialogLog().back(), "OPENFILE");
    }
}

// A pattern of the caller's own is the one listed, and is given back as the dialog leaves it.
TEST_F(FileDialogTest, APatternOfTheCallersOwnIsListedAndGivenBack)
{
    // A buffer apart from szFileSpec, which holds a different pattern here: the .WAV files and the
    // "010" button can only come from the argument.
    char pattern[FILE_NAME_MAX];
    std::snprintf(pattern, sizeof pattern, "%s/*.wav", songs_.c_str());
    SetPattern("*.voc");
    bOpen = 1;
    QueueDialogDriver([](HWND dialog) {
        EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"loud.WAV", "quiet.wav", "[..]", "[Sub]", "[/]", "[~]"}));
        EXPECT_EQ(Checked(dialog), "010");
        DriveSetText(dialog, ID_FILE_ENTRY, "quiet.wav");
        DrivePress(dialog, IDOK);
    });
    EXPECT_EQ(DoFileOpenDlg(hInst, hWnd, pattern, ".voc", FILE_DIALOG_ATTR, szFilePath, szFileName), 1);
    EXPECT_STREQ(szFileName, "quiet.wav");
    EXPECT_TRUE(bWavFile);
    // The pattern comes back with the chosen file's directory in front and the .voc extension,
    // although *.wav was listed.
    EXPECT_EQ(std::string(pattern), std::string(szFilePath) + "*.voc");
}

// The directory of the last run may be gone: the pattern is listed where the program is.
TEST_F(FileDialogTest, APatternWhoseDirectoryIsGoneListsTheCurrentDirectory)
{
    fs::create_directory(dir_ / "gone");
    SetPattern((dir_ / "gone").string().append("/*.wav").c_str());
    fs::remove(dir_ / "gone");
    // Moving to songs_ gives the fallback a listing that can be recognised; loud.WAV is found only
    // there.
    fs::current_path(songs_);
    Run(true, [&](HWND dialog) {
        EXPECT_EQ(Text(dialog, ID_FILE_DIRECTORY), songs_.string());
        EXPECT_EQ(Text(dialog, ID_FILE_ENTRY), "*.wav");
        EXPECT_EQ(Lines(dialog).front(), "loud.WAV");
        EXPECT_EQ(Checked(dialog), "010");
    });
    // The dialog returns to the directory it began in, here songs_, so the test has to go back to
    // start_ for the check in TearDown.
    fs::current_path(start_);
}

TEST_F(FileDialogTest, ThePatternsExtensionChecksATypeButtonTheLastOneFoundWinning)
{
    struct Case {
        const char* pattern;
        const char* checked;
    };
    // The winner follows the order .VOC, .WAV, .SND, not the place in the pattern: "*.snd*.voc"
    // ends in .voc and still checks .SND, while "*.voc*.wav" checks .WAV. Letter case does not
    // matter, and "*" checks no button.
    for (const Case& c : {Case{"*.voc", "100"}, Case{"*.WAV", "010"}, Case{"*.Snd", "001"}, Case{"*", "000"},
                          Case{"*.snd*.voc", "001"}, Case{"*.voc*.wav", "010"}}) {
        SetPattern((songs_.string() + "/" + c.pattern).c_str());
        Run(true, [&](HWND dialog) { EXPECT_EQ(Checked(dialog), c.checked) << c.pattern; });
    }
}

TEST_F(FileDialogTest, OkIsEnabledExactlyWhileTheEntryHoldsText)
{
    Run(true, [](HWND dialog) {
        DriveSetText(dialog, ID_FILE_ENTRY, "");
        EXPECT_FALSE(OkEnabled(dialog));
        // With an empty entry neither the button nor Enter may end the dialog, and both stay
        // silent, as the beep count after the run shows.
        DrivePress(dialog, ID_FILE_OK);
        DriveKey(dialog, DriveKeyName::Enter);
        EXPECT_TRUE(Open(dialog));
        DriveSetText(dialog, ID_FILE_ENTRY, "t");
        EXPECT_TRUE(OkEnabled(dialog));
    });
    EXPECT_EQ(Beeps(), 0);
}

// Entries that browse: the dialog stays open with another directory or pattern.
TEST_F(FileDialogTest, TypedDirectoriesAndPatternsBrowse)
{
    struct Case {
        const char* typed;
        fs::path directory;   // shown in label 17 afterwards
        const char* entry;    // the entry afterwards
        const char* pattern;  // szFileSpec afterwards
        int beeps;
    };
    const Case cases[] = {
        {"Sub/", songs_ / "Sub", "*.voc", "*.voc", 0},
        {"Sub", songs_ / "Sub", "*.voc", "*.voc", 0},
        {"sub", songs_, "sub", "*.voc", 1},  // no such directory and, opening, no such file
        {"..", dir_, "*.voc", "*.voc", 0},
        {"~/", dir_ / "home", "*.voc", "*.voc", 0},
        {"/", "/", "*.voc", "*.voc", 0},
        {"*.WAV", songs_, "*.WAV", "*.WAV", 0},
        {"Sub/*.v?c", songs_ / "Sub", "*.v?c", "*.v?c", 0},
        {"nosuch/*.voc", songs_, "nosuch/*.voc", "*.voc", 1},
        {"nosuch/", songs_, "nosuch/", "*.voc", 1},
        {"test.voc/*.voc", songs_, "test.voc/*.voc", "*.voc", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetPattern((songs_.string() + "/*.voc").c_str());
        // A new baseline, so that the count after the run belongs to this entry only.
        beepsBefore_ = MessageBeepCount();
        Run(true, [&](HWND dialog) {
            DriveSetText(dialog, ID_FILE_ENTRY, c.typed);
            DrivePress(dialog, ID_FILE_OK);
            EXPECT_TRUE(Open(dialog));
            EXPECT_EQ(Text(dialog, ID_FILE_DIRECTORY), c.directory.string());
            EXPECT_EQ(Text(dialog, ID_FILE_ENTRY), c.entry);
            EXPECT_STREQ(szFileSpec, c.pattern);
            EXPECT_EQ(fs::current_path(), c.directory);
            // A typed pattern changes the list but not the type button.
            EXPECT_EQ(Checked(dialog), "100");
        });
        EXPECT_EQ(Beeps(), c.beeps);
    }
    SetPattern((songs_.string() + "/*.voc").c_str());
    Run(true, [&](HWND dialog) {
        DriveSetText(dialog, ID_FILE_ENTRY, "*.WAV");
        DrivePress(dialog, ID_FILE_OK);
        EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"loud.WAV", "quiet.wav", "[..]", "[Sub]", "[/]", "[~]"}));
        // A pattern that itself begins with a dot brings up hidden files, and here nothing else,
        // since no other file name starts with one. The directory lines do not depend on the
        // pattern.
        DriveSetText(dialog, ID_FILE_ENTRY, ".*");
        DrivePress(dialog, ID_FILE_OK);
        EXPECT_EQ(Lines(dialog), (std::vector<std::string>{".hidden.voc", "[..]", "[Sub]", "[/]", "[~]"}));
    });
}

TEST_F(FileDialogTest, ChoosingAFileGivesItsDirectoryNameKindAndWhetherItExists)
{
    struct Case {
        bool open;
        int button;  // pressed before typing; 0: none
        std::string typed;
        const char* name;
        fs::path directory;
        bool exists;
        BOOL voc, wav;
    };
    // A name without an extension is tried with .voc, so "test" finds test.voc, and an existing
    // file gives back its own spelling, "song.voc" becoming SONG.VOC. A new name is kept as typed:
    // "new" gains no extension. The kind follows the type button, not the name: SONG.VOC under the
    // .WAV button counts as .WAV, and LOUD.wav under .VOC as .VOC. For .SND both flags are 0.
    const Case cases[] = {
        {true, 0, "test", "test.voc", songs_, true, 1, 0},
        {true, 0, "song.voc", "SONG.VOC", songs_, true, 1, 0},
        {true, ID_FILE_WAV, "SONG.VOC", "SONG.VOC", songs_, true, 0, 1},
        {true, ID_FILE_SND, "raw.snd", "raw.snd", songs_, true, 0, 0},
        {true, 0, "Sub/inner", "inner.voc", songs_ / "Sub", true, 1, 0},
        {true, 0, ".hidden.voc", ".hidden.voc", songs_, true, 1, 0},
        {false, 0, "new", "new", songs_, false, 1, 0},
        {false, ID_FILE_WAV, "New.wav", "New.wav", songs_, false, 0, 1},
        {false, 0, "test", "test.voc", songs_, true, 1, 0},
        {false, 0, "LOUD.wav", "loud.WAV", songs_, true, 1, 0},
        {false, 0, "~/fresh", "fresh", dir_ / "home", false, 1, 0},
        {true, ID_FILE_SND, "../My Songs/Sub/INNER.VOC", "inner.voc", songs_ / "Sub", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        SetPattern((songs_.string() + "/*.voc").c_str());
        // Starts as the opposite of what is expected, so the check fails unless the dialog sets
        // it.
        bExists = !c.exists;
        int result = Run(c.open, [&](HWND dialog) {
            if (c.button)
                DrivePress(dialog, c.button);
            // The name must come after the type button, because pressing the button replaces the
            // entry with its pattern.
            DriveSetText(dialog, ID_FILE_ENTRY, c.typed.c_str());
            DrivePress(dialog, ID_FILE_OK);
        });
        EXPECT_EQ(result, 1);
        EXPECT_STREQ(szFileName, c.name);
        EXPECT_EQ(std::string(szFilePath), c.directory.string() + "/");
        EXPECT_EQ(bExists, BOOL(c.exists));
        EXPECT_EQ(bVocFile, c.voc);
        EXPECT_EQ(bWavFile, c.wav);
        // The next run begins in the chosen file's directory with the .VOC pattern.
        EXPECT_EQ(std::string(szFileSpec), c.directory.string() + "/*.voc");
    }
    // The baseline is still the one from SetUp, so this covers all the cases together.
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(FileDialogTest, OpeningANameThatIsNowhereBeepsAndStays)
{
    // "notes" fails although notes.txt exists, because only the .voc extension is tried. The
    // others miss the file in the listed directory, in a subdirectory, and in a directory that
    // does not exist.
    for (const char* typed : {"nosuch", "notes", "Sub/nosuch", "nowhere/x.voc"}) {
        SCOPED_TRACE(typed);
        beepsBefore_ = MessageBeepCount();
        std::strcpy(szFileName, "before.voc");
        int result = Run(true, [&](HWND dialog) {
            DriveSetText(dialog, ID_FILE_ENTRY, typed);
            DrivePress(dialog, ID_FILE_OK);
            EXPECT_TRUE(Open(dialog));
            EXPECT_EQ(Beeps(), 1);
            DrivePress(dialog, ID_FILE_CANCEL);
        });
        EXPECT_EQ(result, 0);
        EXPECT_STREQ(szFileName, "before.voc");
    }
}

TEST_F(FileDialogTest, TheListSelectsAndDoubleClicksBrowseAndChoose)
{
    int result = Run(true, [&](HWND dialog) {
        DriveSelect(dialog, ID_FILE_LIST, IndexOf(dialog, "test.voc"));
        EXPECT_EQ(Text(dialog, ID_FILE_ENTRY), "test.voc");
        DriveSelect(dialog, ID_FILE_LIST, IndexOf(dialog, "[Sub]"));
        // A selected directory loses its brackets and is joined with the current pattern, so OK
        // would browse into it with the same pattern.
        EXPECT_EQ(Text(dialog, ID_FILE_ENTRY), "Sub/*.voc");
        EXPECT_EQ(Text(dialog, ID_FILE_DIRECTORY), songs_.string());  // selecting alone does not browse

        struct Step {
            const char* line;
            fs::path directory;
        };
        // The steps build on each other: "[..]" leads back to songs_ only because the step before
        // went into Sub.
        for (const Step& s :
             {Step{"[Sub]", songs_ / "Sub"}, Step{"[..]", songs_}, Step{"[~]", dir_ / "home"}, Step{"[/]", "/"}}) {
            DriveDoubleClick(dialog, ID_FILE_LIST, IndexOf(dialog, s.line));
            EXPECT_EQ(Text(dialog, ID_FILE_DIRECTORY), s.directory.string()) << s.line;
            EXPECT_EQ(Text(dialog, ID_FILE_ENTRY), "*.voc") << s.line;
            EXPECT_TRUE(Open(dialog));
        }
        // The steps above end in the root directory, so the way back is typed as a full path.
        DriveSetText(dialog, ID_FILE_ENTRY, (songs_.string() + "/Sub/").c_str());
        DrivePress(dialog, ID_FILE_OK);
        EXPECT_EQ(Lines(dialog), (std::vector<std::string>{"inner.voc", "[..]", "[/]", "[~]"}));
        // Row 0 is inner.voc, the only file here. A double click on a file accepts it as OK would,
        // which ends the dialog with result 1.
        DriveDoubleClick(dialog, ID_FILE_LIST, 0);
    });
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(szFileName, "inner.voc");
    EXPECT_EQ(std::string(szFilePath), (songs_ / "Sub").string() + "/");
    EXPECT_TRUE(bExists);
}

TEST_F(FileDialogTest, TypeButtonsAreCheckedByTheProcedureAndListTheirFiles)
{
    struct Case {
        int button;
        const char* checked;
        const char* pattern;
        std::vector<std::string> files;
    };
    // .VOC is already checked at the start, so it comes last, where pressing it is a real change.
    // The buttons write their patterns in capitals, which tells "*.VOC" from the "*.voc" the
    // dialog began with.
    const Case cases[] = {
        {ID_FILE_WAV, "010", "*.WAV", {"loud.WAV", "quiet.wav"}},
        {ID_FILE_SND, "001", "*.SND", {"raw.snd"}},
        {ID_FILE_VOC, "100", "*.VOC", {"SONG.VOC", "test.voc"}},
    };
    Run(true, [&](HWND dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pattern);
            DrivePress(dialog, c.button);
            DrivePress(dialog, c.button);  // a second click leaves it checked
            EXPECT_EQ(Checked(dialog), c.checked);
            EXPECT_EQ(Text(dialog, ID_FILE_ENTRY), c.pattern);
            EXPECT_STREQ(szFileSpec, c.pattern);
            std::vector<std::string> lines = Lines(dialog);
            // Files are listed first, so cutting the list to their number leaves out the directory
            // lines. A list that is too short would be filled up with empty strings and fail the
            // comparison.
            lines.resize(c.files.size());
            EXPECT_EQ(lines, c.files);
        }
        DrivePress(dialog, ID_FILE_CANCEL);
    });
    // Cancel keeps the pattern chosen while browsing.
    EXPECT_STREQ(szFileSpec, "*.VOC");
}

TEST_F(FileDialogTest, CancelAfterBrowsingKeepsTheNameAndTheDirectory)
{
    std::strcpy(szFileName, "before.voc");
    // Only the text has to survive, so the directory need not exist.
    std::strcpy(szFilePath, "/earlier/");
    int result = Run(false, [&](HWND dialog) {
        DriveDoubleClick(dialog, ID_FILE_LIST, IndexOf(dialog, "[Sub]"));
        DriveSelect(dialog, ID_FILE_LIST, IndexOf(dialog, "inner.voc"));
        // Selecting a line already writes szFileName while the dialog is open, so Cancel has to
        // put the old name back, not merely leave it alone.
        EXPECT_STREQ(szFileName, "inner.voc");
        DriveKey(dialog, DriveKeyName::Escape);
    });
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(szFileName, "before.voc");
    EXPECT_STREQ(szFilePath, "/earlier/");
    EXPECT_STREQ(szFileOld, "before.voc");
}

// File names need not be UTF-8: they are listed, shown with replacement characters, and come
// back byte for byte.
TEST_F(FileDialogTest, NamesThatAreNoUtf8AreListedAndChosenByteForByte)
{
    // The byte E9 followed by '.' is not valid UTF-8. A hex escape swallows every hex digit after
    // it; here '.' ends it, and in "d\xFFr" the 'r' does. A name with a letter from a to f next
    // would need the string split.
    const std::string odd = "caf\xE9.voc";
    fs::create_directory(songs_ / "d\xFFr");
    Touch(songs_ / odd);
    int result = Run(true, [&](HWND dialog) {
        int row = IndexOf(dialog, odd);
        // Ends the driver if the name is not listed, before row -1 could reach list->item(), which
        // returns null for it.
        ASSERT_GE(row, 0);
        auto* list = static_cast<QListWidget*>(Native(GetDlgItem(dialog, ID_FILE_LIST))->widget);
        // The widget shows U+FFFD, the bytes EF BF BD, in place of E9, while IndexOf above found
        // the row by its original bytes. The displayed text therefore cannot be used to get the
        // file name back.
        EXPECT_EQ(list->item(row)->text(), QString::fromUtf8("caf\xEF\xBF\xBD.voc"));
        EXPECT_GE(IndexOf(dialog, "[d\xFFr]"), 0);
        DriveDoubleClick(dialog, ID_FILE_LIST, IndexOf(dialog, "[d\xFFr]"));
        EXPECT_EQ(Text(dialog, ID_FILE_DIRECTORY), (songs_ / "d\xFFr").string());
        DriveDoubleClick(dialog, ID_FILE_LIST, IndexOf(dialog, "[..]"));
        DriveSelect(dialog, ID_FILE_LIST, IndexOf(dialog, odd));
        EXPECT_EQ(Text(dialog, ID_FILE_ENTRY), odd);
        DrivePress(dialog, ID_FILE_OK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::string(szFileName), odd);
    EXPECT_TRUE(bExists);
}

// A directory's name shows as it is, '&' too.
TEST_F(FileDialogTest, TheDirectoryShowsItsNameAsItIs)
{
    // On Windows a static control takes '&' as a prefix that underlines the next letter, so such a
    // name could lose a character on display.
    fs::create_directory(songs_ / "Rock & Roll");
    Run(true, [&](HWND dialog) {
        DriveDoubleClick(dialog, ID_FILE_LIST, IndexOf(dialog, "[Rock & Roll]"));
        EXPECT_EQ(ControlTextOf(GetDlgItem(dialog, ID_FILE_DIRECTORY)), (songs_ / "Rock & Roll").string());
        EXPECT_EQ(Text(dialog, ID_FILE_DIRECTORY), (songs_ / "Rock & Roll").string());
    });
}

// Names that would not fit the path buffers are refused with a beep, and nothing changes.
TEST_F(FileDialogTest, NamesTooLongForTheBuffersAreRefusedWithABeep)
{
    // 250 characters stay within the usual limit of 255 for one file name, so the directory can
    // really be created.
    const std::string longDirectory(250, 'd');
    fs::create_directory(songs_ / longDirectory);
    // The length is 1 + (FILE_NAME_MAX - 51) + 4 = FILE_NAME_MAX - 46: it fits alone, but leaves
    // room for only 45 more characters and the terminator.
    const std::string pattern = "*" + std::string(FILE_NAME_MAX - 51, 'p') + ".voc";
    // The pattern has no room for the directory in front, so songs_ is made the current directory
    // instead.
    fs::current_path(songs_);
    SetPattern(pattern.c_str());
    const std::string line = "[" + longDirectory + "]";
    Run(true, [&](HWND dialog) {
        struct Step {
            const char* what;
            std::function<void()> act;
        };
        const Step steps[] = {
            {"select", [&] { DriveSelect(dialog, ID_FILE_LIST, IndexOf(dialog, line)); }},
            {"double click", [&] { DriveDoubleClick(dialog, ID_FILE_LIST, IndexOf(dialog, line)); }},
            {"directory typed",
             [&] {
                 // 79 letters and the slash make 80 characters; with the pattern that is
                 // FILE_NAME_MAX + 34, too long for the buffer.
                 DriveSetText(dialog, ID_FILE_ENTRY, (std::string(79, 'e') + "/").c_str());
                 DrivePress(dialog, ID_FILE_OK);
             }},
        };
        for (const Step& s : steps) {
            // Counted for each step, so that one action beeping twice cannot make up for another
            // that stays silent.
            int before = MessageBeepCount();
            s.act();
            EXPECT_EQ(MessageBeepCount(), before + 1) << s.what;
            EXPECT_EQ(Text(dialog, ID_FILE_DIRECTORY), songs_.string()) << s.what;
            EXPECT_EQ(std::string(szFileSpec), pattern) << s.what;
        }
        DrivePress(dialog, ID_FILE_CANCEL);
    });
    fs::current_path(start_);
}
