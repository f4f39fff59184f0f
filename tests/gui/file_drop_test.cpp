// A file dropped on the window from another program: one local file is opened exactly as the
// command line's file is (the save question first, the kind from the extension), except that a
// file that will not load gets its message alone and leaves the document as it was; several
// files, a folder, anything not a local file, a drag that may only move, and any drag while
// playing, recording or a dialog is up are refused and change nothing.
#include "platform/controls.h"
#include "tests/support/view_fixture.h"
#include "view/block_views.h"

#include <QUrl>

#include <memory>

// Tests drive the real window: they hand it drag data through DragOver, or send the Qt events
// themselves, then pump events and compare what the program's globals, message box log and command
// log hold. Files and FileUrl build the drag data, and Now and SeenNow take snapshots that compare
// whole, so an unexpected change in a recorded field fails a test. Acceptance of a drop and the
// opening of its file are two steps, the second happening while events are pumped, so results are
// read after PumpEvents. Some tests rebuild the window halfway by calling TearDown and SetUp
// themselves.
class FileDropTest;

namespace {
// What opening left behind.
struct Outcome {
    std::vector<WPARAM> commands;
    std::vector<std::string> boxes;
    bool loaded, saved, voc, wav;
    std::string path, name;
    long length;
    Bytes image;

    // Compares member by member, so a field added to Outcome joins the comparisons by itself, but
    // must also be added to Now and PrintTo.
    bool operator==(const Outcome&) const = default;
};
// GoogleTest finds this by its name and namespace and uses it in failure messages. The image shows
// as a size, so two images of equal length print alike even when their bytes differ.
void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << "commands";
    for (WPARAM id : o.commands)
        *os << " " << id;
    *os << "; boxes";
    for (const std::string& b : o.boxes)
        *os << " \"" << b << "\"";
    *os << "; loaded " << o.loaded << " saved " << o.saved << " voc " << o.voc << " wav " << o.wav << " file " << o.path
        << o.name << " length " << o.length << " image bytes " << o.image.size();
}

Outcome Now()
{
    // The values follow the declaration order of Outcome. Comparing with 0 turns any nonzero flag
    // into true, so that two set flags with different numbers still compare equal. The boxes and
    // the image start empty and are filled below.
    Outcome o{CommandsSeen(), {},         bDataFileLoaded != 0, bDataSaved != 0, bVocFile != 0,
              bWavFile != 0,  szFilePath, szFileName,           lFileLength,     {}};
    // Takes the texts alone; a test that cares about caption or icon reads the log itself.
    for (const auto& box : MessageBoxLog())
        o.boxes.push_back(box.text);
    // Copies the bytes, so that the snapshot outlives the document. With nothing loaded the image
    // stays empty, whatever the buffer still holds.
    if (const BYTE* bytes = ImageBytes(); bytes && bDataFileLoaded)
        o.image.assign(bytes, bytes + lFileLength);
    return o;
}

// The caller owns the data. Written as *Files(...) inside a call, it lives until that whole
// statement ends, which covers the drag but not the pumping after it.
std::unique_ptr<QMimeData> Files(const std::vector<QUrl>& urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(QList<QUrl>(urls.begin(), urls.end()));
    return data;
}
// As a file manager names a file: its bytes percent-encoded, so that any name goes whole.
QUrl FileUrl(const std::string& path)
{
    return QUrl("file://" + QString::fromLatin1(QByteArray::fromStdString(path).toPercentEncoding("/")));
}

// One file that is opened twice, by argument and by drop. An answer of 0 means that no answer is
// queued.
struct Opened {
    const char* name;
    const char* file;  // written into the test directory and dropped
    Bytes bytes;
    bool changedDocument;  // a document with unsaved changes is in memory
    int answer;            // to the save question
};
void PrintTo(const Opened& c, std::ostream* os) { *os << c.name; }

const Bytes VOC = ImageBuilder().Data(131, 0, {1, 2, 3, 4}).End().Build();
// A .WAV of 3 samples at 8000 Hz.
const Bytes WAV = {'R', 'I', 'F', 'F', 39,  0,   0,   0,   'W',  'A',  'V', 'E', 'f',  'm',  't', ' ',
                   16,  0,   0,   0,   1,   0,   1,   0,   0x40, 0x1F, 0,   0,   0x40, 0x1F, 0,   0,
                   1,   0,   8,   0,   'd', 'a', 't', 'a', 3,    0,    0,   0,   10,   20,   30};
}  // namespace

class FileDropTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Start();
    }
    // A saved document of its own, or one with unsaved changes.
    void LoadDocument(bool saved) { Load(ImageBuilder().Data(166, 0, {9, 9}).End().Build(), "mine.voc", saved); }
    std::string Write(const char* name, const Bytes& bytes)
    {
        const std::string path = (dir_ / name).string();
        WriteFileBytes(path, bytes);
        return path;
    }
    // Sets the baseline for a test. Pumping comes first, since commands still queued by the
    // preparation would otherwise arrive after the logs are emptied and be counted against the
    // drop.
    static Outcome Cleared()
    {
        PumpEvents();
        CommandsSeen().clear();
        ClearMessageBoxLog();
        return Now();
    }
};

class DropOpensTest : public FileDropTest, public ::testing::WithParamInterface<Opened> {};

// Opens the file the command line's way, notes the outcome, starts afresh and drops the same file.
// The two outcomes must agree in commands, boxes, flags, path and image.
TEST_P(DropOpensTest, AsTheCommandLinesFileIsOpened)
{
    const Opened& c = GetParam();
    // Computed once and used in both rounds, so dir_ has to name the same directory after the
    // restart.
    const std::string path = (dir_ / c.file).string();
    // Both rounds run this same preparation, so a difference between the outcomes can come from
    // the way of opening alone.
    auto prepare = [&] {
        Write(c.file, c.bytes);
        if (c.changedDocument)
            LoadDocument(false);
        if (c.answer)
            QueueMessageBoxAnswer(c.answer);
        Cleared();
    };
    prepare();
    OpenFileArgument(hWnd, path.c_str());
    PumpEvents();
    const Outcome byArgument = Now();

    // Without a fresh window the drop would meet the document that the first round opened, and the
    // save question would depend on that one.
    TearDown();
    SetUp();
    prepare();
    EXPECT_TRUE(DragOver(hWnd, *Files({FileUrl(path)}), true));
    PumpEvents();
    EXPECT_EQ(Now(), byArgument);
    // Equal outcomes would also result if both ways failed alike, so the name is checked on its
    // own: the dropped file, or the old document when the question was cancelled.
    EXPECT_EQ(Now().name, c.answer == IDCANCEL ? std::string("mine.voc") : std::string(c.file));
}

// The lambda turns each case's name into a test name, so names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Files, DropOpensTest,
                         ::testing::Values(Opened{"Voc", "song.voc", VOC, false, 0},
                                           Opened{"WavByItsExtension", "TUNE.WAV", WAV, false, 0},
                                           Opened{"SndByItsExtension", "raw.snd", {128, 130, 126}, false, 0},
                                           Opened{"OtherNamesAsVoc", "song.data", VOC, false, 0},
                                           Opened{"NameThatIsNotUtf8", "caf\xe9 & co.voc", VOC, false, 0},
                                           Opened{"AfterTheSaveQuestionAnsweredNo", "song.voc", VOC, true, IDNO},
                                           Opened{"NotAfterTheSaveQuestionCancelled", "song.voc", VOC, true, IDCANCEL}),
                         [](const ::testing::TestParamInfo<Opened>& c) { return std::string(c.param.name); });

TEST_F(FileDropTest, OpensTheFileAndAsksFirstWhenTheDocumentIsChanged)
{
    LoadDocument(false);
    const std::string path = Write("song.voc", VOC);
    // Queued before the drop, because the question comes up inside PumpEvents, where the test
    // cannot step in.
    QueueMessageBoxAnswer(IDNO);
    Cleared();
    ASSERT_TRUE(DragOver(hWnd, *Files({FileUrl(path)}), true));
    PumpEvents();
    EXPECT_EQ(Now().boxes, std::vector<std::string>{"File mine.voc not saved. Save now?"});
    EXPECT_TRUE(bDataFileLoaded);
    EXPECT_STREQ(szFileName, "song.voc");
    EXPECT_EQ(Now().image, VOC);
}

TEST_F(FileDropTest, ABadFileGetsItsMessageAndNamesNothing)
{
    const std::string path = Write("bad.voc", {'n', 'o', 't', ' ', 'V', 'O', 'C'});
    // No document is loaded here, so the baseline has an empty image and a cleared box log.
    Outcome before = Cleared();
    ASSERT_TRUE(DragOver(hWnd, *Files({FileUrl(path)}), true));
    PumpEvents();
    // The message is the one difference allowed; a changed name, flag or command would still fail
    // the comparison.
    before.boxes = {"Bad file header block!"};
    EXPECT_EQ(Now(), before);
}

TEST_F(FileDropTest, RefusedDragsChangeNothing)
{
    const std::string song = (dir_ / "song.voc").string(), other = (dir_ / "other.voc").string();
    QMimeData text;
    text.setText(QString::fromStdString(song));
    // Each item has one reason for refusal. The folder carries a .voc extension, so its name
    // cannot be what rules it out, and the other machine's URL holds the path of a file that does
    // exist here, so ignoring the host would open it.
    const auto two = Files({FileUrl(song), FileUrl(other)}), folder = Files({FileUrl((dir_ / "folder.voc").string())}),
               web = Files({QUrl("https://example.org/song.voc")}),
               elsewhere = Files({QUrl("file://elsewhere.example" + QString::fromStdString(song))}),
               one = Files({FileUrl(song)});
    // Holds bare pointers to data owned by the variables above, which must outlive the loop. A
    // state is a plain function pointer, so its lambda cannot capture and works on globals.
    struct Case {
        const char* name;
        const QMimeData* data;
        void (*state)();
    };
    const Case cases[] = {
        {"two files", two.get(), [] {}},
        {"a folder", folder.get(), [] {}},
        {"a file on the web", web.get(), [] {}},
        {"a file of another machine", elsewhere.get(), [] {}},
        {"a text naming a file", &text, [] {}},
        {"one file while playing", one.get(), [] { bPlay = 1; }},
        {"one file while the clipboard plays", one.get(), [] { bClipPlay = 1; }},
        {"one file in record mode", one.get(), [] { SendMessage(hWnd, WM_COMMAND, CMD_RECORD, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Write("song.voc", VOC);
        Write("other.voc", VOC);
        std::filesystem::create_directory(dir_ / "folder.voc");
        // Unsaved changes make a wrongly accepted drop visible at once, through the save question.
        LoadDocument(false);
        // Comes before the baseline, so that what entering the state itself changes or sends is
        // not blamed on the drag.
        c.state();
        const Outcome before = Cleared();
        // First the drag hovers without a drop, then the next line drops as well; both have to be
        // refused.
        EXPECT_FALSE(DragOver(hWnd, *c.data, false)) << "the pointer shows the refusal";
        EXPECT_FALSE(DragOver(hWnd, *c.data, true));
        PumpEvents();
        EXPECT_EQ(Now(), before);
        // These flags were set by hand with no playback behind them, so they are put back before
        // the next TearDown runs.
        bPlay = bClipPlay = 0;
    }
}

TEST_F(FileDropTest, ADragThatMayOnlyMoveTheFileIsRefused)
{
    // Taking a move would have the file manager delete the file.
    const std::string song = Write("song.voc", VOC);
    const auto data = Files({FileUrl(song)});
    NativeWindow* n = Native(hWnd);
    const QPoint at = n->client->geometry().center();
    // Built by hand to offer a move and nothing else.
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(n->widget, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // Sent although the enter event was refused, so the drop has to be refused on its own account
    // too.
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(n->widget, &drop);
    EXPECT_FALSE(drop.isAccepted());
    PumpEvents();
    EXPECT_FALSE(bDataFileLoaded);
}

TEST_F(FileDropTest, NothingIsDroppedWhileADialogIsUp)
{
    const std::string song = Write("song.voc", VOC);
    const auto data = Files({FileUrl(song)});
    // Starts as true so that the test fails if the driver never runs.
    bool taken = true;
    QueueDialogDriver([&](HWND dialog) {
        taken = DragOver(hWnd, *data, true);
        // Pumps while the dialog is still up, so that an open wrongly queued by the drop would
        // happen now.
        PumpEvents();
        DrivePress(dialog, ID_DEVICE_CANCEL);
    });
    SendMessage(hWnd, WM_COMMAND, CMD_HARDWARE, 0);
    PumpEvents();
    EXPECT_FALSE(taken);
    EXPECT_FALSE(bDataFileLoaded);
    // The very same data is accepted now, which shows that the dialog was the reason for the
    // refusal.
    ASSERT_TRUE(DragOver(hWnd, *data, true)) << "taken once the dialog is gone";
    PumpEvents();
    EXPECT_TRUE(bDataFileLoaded);
}

namespace {
// A dropped file that does not load, and the message it gets.
struct Bad {
    const char* name;
    const char* file;
    Bytes bytes;
    bool vanishes;  // deleted between the drop and its handling
    const char* message;
    UINT icon;
};
void PrintTo(const Bad& c, std::ostream* os) { *os << c.name; }

// Returns a copy of WAV with some bytes overwritten; the length stays 47, so at plus the number of
// bytes may not exceed that. Offset 8 is the "WAVE" tag, and offset 22 the low byte of the channel
// count, where a 2 makes the file stereo.
Bytes WavWith(size_t at, Bytes bytes)
{
    Bytes wav = WAV;
    std::copy(bytes.begin(), bytes.end(), wav.begin() + long(at));
    return wav;
}

// The document as the user sees it: its bytes, name and state, the view and the menus.
struct Seen {
    Outcome document;
    std::string lastFile;
    bool blockOpen, selected, scrollBar;
    float selStart, selEnd;
    WORD block, blocks;
    LONG rate;
    std::vector<UINT> menus;

    bool operator==(const Seen&) const = default;
};
// The menu states are not printed. When both sides of a failure read the same, look at the menus
// or at the image bytes.
void PrintTo(const Seen& s, std::ostream* os)
{
    PrintTo(s.document, os);
    *os << "; last " << s.lastFile << " open " << s.blockOpen << " selected " << s.selected << " " << s.selStart << "-"
        << s.selEnd << " block " << s.block << "/" << s.blocks << " rate " << s.rate << " scroll bar " << s.scrollBar;
}
Seen SeenNow()
{
    Seen s{Now(),     szLastFile, bBlockOpen != 0, bSelected != 0, IsWindowVisible(hwndscroll) != 0,
           fSelStart, fSelEnd,    wCurrentBlock,   wBlockCount,    lSamplingRate,
           {}};
    // Top-level menus are read by position, since they have no command id.
    HMENU menu = GetMenu(hWnd);
    for (UINT pos = MENU_POS_FILE; pos <= MENU_POS_HELP; ++pos)
        s.menus.push_back(GetMenuState(menu, pos, MF_BYPOSITION));
    // Sweeps a range instead of a list of commands; an id without a menu item gives the same
    // result before and after. Commands numbered 200 or higher would need a larger bound.
    for (UINT id = 0; id < 200; ++id)
        s.menus.push_back(GetMenuState(menu, id, MF_BYCOMMAND));
    return s;
}
}  // namespace

// A loaded document with unsaved changes, its block open and part of it selected.
class ChangedDocumentDropTest : public BlockViewTest {
protected:
    void SetUp() override
    {
        BlockViewTest::SetUp();
        Start();
        // A fixed size keeps the place of the drag selection independent of the default window.
        ResizeClient(hWnd, 640, 480);
        mine_ = ImageBuilder().Data(166, 0, Bytes(2000, 128)).End().Build();
        WriteFileBytes((dir_ / "mine.voc").string(), mine_);
        OpenFileArgument(hWnd, (dir_ / "mine.voc").string().c_str());
        PumpEvents();
        OpenFirstBlock();
        DragSelection();
        SendMessage(hWnd, WM_COMMAND, CMD_EDIT, MAKELONG(0, EN_SETFOCUS));
        PumpEvents();
        // Guards the tests below: with a saved document there would be no save question to skip,
        // and the bad drops would pass without proving anything.
        ASSERT_FALSE(bDataSaved);
        CommandsSeen().clear();
        ClearMessageBoxLog();
    }
    // Drops the file at `path`, first deleting it when it `vanishes`.
    void Drop(const std::string& path, bool vanishes = false)
    {
        // Holds for bad files too, since the contents are judged later, while events are pumped. A
        // failed ASSERT leaves Drop but not the test that called it.
        ASSERT_TRUE(DragOver(hWnd, *Files({FileUrl(path)}), true));
        // The file must exist when the drop is accepted and be gone when it is opened, so the
        // removal sits exactly between the two.
        if (vanishes)
            std::filesystem::remove(path);
        PumpEvents();
    }
    // What mine.voc held when it was opened, to compare with the file on disk afterwards.
    Bytes mine_;
};

class BadDropTest : public ChangedDocumentDropTest, public ::testing::WithParamInterface<Bad> {};

TEST_P(BadDropTest, GetsItsMessageWithoutTheSaveQuestionAndLeavesTheDocumentAsItWas)
{
    const Bad& c = GetParam();
    const std::string path = (dir_ / c.file).string();
    WriteFileBytes(path, c.bytes);
    const Seen before = SeenNow();
    Drop(path, c.vanishes);
    // An ASSERT, because the lines below index the first entry.
    ASSERT_EQ(MessageBoxLog().size(), 1u) << "no save question, only the file's message";
    EXPECT_EQ(MessageBoxLog()[0].text, c.message);
    EXPECT_EQ(MessageBoxLog()[0].caption, ERROR_CAPTION);
    EXPECT_EQ(MessageBoxLog()[0].icon(), c.icon);
    // Seen includes the box texts, so the message just checked has to go before the comparison.
    ClearMessageBoxLog();
    EXPECT_EQ(SeenNow(), before);
    EXPECT_EQ(ReadFileBytes((dir_ / "mine.voc").string()), mine_) << "nothing was saved";
}

// The cases fail at different stages: opening the file, its header, its blocks, or a valid format
// that cannot be played. The empty file counts as a bad header.
INSTANTIATE_TEST_SUITE_P(
    Files, BadDropTest,
    ::testing::Values(Bad{"VocWithABadHeader",
                          "bad.voc",
                          {'n', 'o', 't', ' ', 'a', ' ', 'V', 'O', 'C', ' ', 'f', 'i', 'l', 'e', '!'},
                          false,
                          "Bad file header block!",
                          MB_ICONEXCLAMATION},
                      Bad{"VocWithBadBlocks", "blocks.voc", ImageBuilder().Raw(9, {1, 2}).End().Build(), false,
                          "Bad file blocks in .VOC file!", MB_ICONEXCLAMATION},
                      Bad{"WavWithABadHeader", "BAD.WAV", WavWith(8, {'W', 'A', 'V', 'X'}), false,
                          "Bad .WAV file header block!", MB_ICONEXCLAMATION},
                      Bad{"StereoWav", "stereo.wav", WavWith(22, {2}), false,
                          "Cannot play stereo or high resolution files!", MB_ICONEXCLAMATION},
                      Bad{"EmptyFile", "empty.voc", {}, false, "Bad file header block!", MB_ICONEXCLAMATION},
                      Bad{"FileThatVanished", "gone.voc", VOC, true, "Error opening file gone.voc", MB_ICONHAND}),
    [](const ::testing::TestParamInfo<Bad>& c) { return std::string(c.param.name); });

TEST_F(ChangedDocumentDropTest, AGoodFileOpensAfterTheDocumentIsSaved)
{
    const std::string path = (dir_ / "song.voc").string();
    WriteFileBytes(path, VOC);
    // Yes saves the old document, so the drop goes on where Cancel would have ended it.
    QueueMessageBoxAnswer(IDYES);
    Drop(path);
    EXPECT_EQ(Now().boxes, std::vector<std::string>{"File mine.voc not saved. Save now?"});
    EXPECT_EQ(ReadFileBytes((dir_ / "mine.voc").string()), mine_) << "the document was saved before the open";
    EXPECT_TRUE(bDataFileLoaded && bDataSaved);
    EXPECT_STREQ(szFileName, "song.voc");
    EXPECT_EQ(Now().image, VOC);
    // The block view belonged to the old document and must not stay open over the new one.
    EXPECT_FALSE(bBlockOpen);
}
