// Resources: the menu, the dialog templates, the pictures, the About sound and the help pages.
#include "tests/support/test_support.h"

#include "platform/resources.h"
#include "voice/load.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {
// Checks the built-in resources by looking them up by name and comparing their structure with
// expected tables. Menus and dialog controls are flattened into short strings, so that one
// comparison covers order, ids and texts together. Pictures are parsed from XPM text into a pixel
// grid that the tests sample by coordinate. The About sound is checked field by field and then
// loaded through the program's own reader, and the help pages are searched for links and pictures,
// which must match the stored resources in both directions.
std::string Describe(const PopupResource& popup)
{
    std::string s = popup.text;
    for (const MenuItemResource& item : popup.items)
        s += item.text ? " | " + std::to_string(item.id) + " " + item.text : std::string(" | -");
    return s;
}
}  // namespace

TEST(MenuResource, BarHoldsEveryCommandAtItsPosition)
{
    const MenuResource* menu = FindMenuResource("KELD31");
    ASSERT_NE(menu, nullptr);
    // Comparing pointers shows that the lookup ignores case and returns the same object, not a
    // copy.
    EXPECT_EQ(FindMenuResource("keld31"), menu);
    EXPECT_EQ(FindMenuResource("OTHER"), nullptr);

    // One string per popup: its title, then "id text" for each item, with "-" for a separator. Ids
    // need not rise with position: in Edit, 27 and 28 stand before 24.
    const char* const expected[] = {
        "&File | 12 &Open | 13 &Save | 14 Save &As | - | 16 &New | - | 15 &Exit",
        ("&Edit | 21 Cu&t | 22 &Copy | 23 &Paste | - | 27 &Insert New Block... | 28 &Delete Block | - | 24 &Merge | - "
         "| 25 Pl&ay Clipboard | 26 C&lear Clipboard"),
        "&Settings | 31 &Hardware | 32 &Data File",
        "Effe&cts... | 41 &Invert | 42 &Echo | 43 &Amplify | 44 &Filter | 45 Fade I&n | 46 Fade &Out",
        "C&ompression | 61 &4-Bit ADPCM | 62 &8-Bit Uncompressed | 63 &Silence Packing",
        "&Help | 51 &Help | 52 &About...",
    };
    // Fatal on a mismatch, because the loop indexes expected by the menu's own positions.
    ASSERT_EQ(menu->popups.size(), std::size(expected));
    for (std::size_t pos = 0; pos < menu->popups.size(); ++pos) {
        EXPECT_EQ(Describe(menu->popups[pos]), expected[pos]) << "position " << pos;
        // Help, at position 5, is the one popup set apart at the right end of the bar; moving it
        // means changing this number too.
        EXPECT_EQ(menu->popups[pos].atRightEnd, pos == 5) << "position " << pos;
        for (const MenuItemResource& item : menu->popups[pos].items) {
            EXPECT_EQ(item.id == 0, item.text == nullptr) << "a separator has id 0 and no text";
        }
    }
}

namespace {
// Two tests walk this list. A name added here also needs a caption in the map below, where at()
// throws for a missing key.
const char* const DIALOG_NAMES[] = {"ABOUTBOX",     "AMPLIFY",     "ECHO",     "FILTER",
                                    "DATASETTINGS", "INSERTBLOCK", "OPENFILE", "SETTINGSBOX"};

// "id kind text" for each control, in template order.
std::vector<std::string> Controls(const DialogResource& d)
{
    // Indexed by the numeric value of DialogItemKind, so the order must follow the enumeration. A
    // control with empty text leaves a trailing space, as in "3 dropdown ".
    static const char* const kinds[] = {"static", "button", "default",  "radio",  "check", "group",
                                        "edit",   "list",   "dropdown", "scroll", "icon",  "frame"};
    std::vector<std::string> out;
    for (const DialogItemResource& c : d.items)
        out.push_back(std::to_string(c.id) + " " + kinds[static_cast<int>(c.kind)] + " " + c.text);
    return out;
}
}  // namespace

TEST(DialogResource, EveryTemplateIsWellFormed)
{
    const std::map<std::string, std::string> captions = {
        {"ABOUTBOX", "About Tavro"},
        {"AMPLIFY", "Amplify Sound"},
        {"ECHO", "Echo"},
        {"FILTER", "Filter Sound"},
        {"DATASETTINGS", "File Data"},
        {"INSERTBLOCK", "Insert Block"},
        {"OPENFILE", "Open/Save Voice File"},
        {"SETTINGSBOX", "Sound Device Settings"},
    };
    for (const char* name : DIALOG_NAMES) {
        SCOPED_TRACE(name);
        const DialogResource* d = FindDialogResource(name);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->caption, captions.at(name).c_str());
        // Both bits must be set; testing the mask for nonzero would pass with one of them.
        EXPECT_EQ(d->style & (WS_POPUP | WS_CAPTION), WS_POPUP | WS_CAPTION);
        std::set<int> ids;
        for (const DialogItemResource& c : d->items) {
            SCOPED_TRACE(c.id);
            ASSERT_NE(c.text, nullptr);
            // -1 may be shared by several controls, and the short circuit keeps it out of the set.
            // For other ids, insert() reports false the second time.
            EXPECT_TRUE(c.id == -1 || ids.insert(c.id).second) << "control id used twice";
            EXPECT_EQ(c.style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
            EXPECT_GE(c.x, 0);
            EXPECT_GE(c.y, 0);
            EXPECT_GT(c.cx, 0);
            EXPECT_GT(c.cy, 0);
            // A control may end exactly on the dialog's edge: x + cx equal to the width still
            // passes.
            EXPECT_LE(c.x + c.cx, d->cx) << "control reaches past the dialog's right edge";
            EXPECT_LE(c.y + c.cy, d->cy) << "control reaches past the dialog's bottom edge";
            if (c.kind == DialogItemKind::Edit) {
                EXPECT_EQ(c.style & (WS_BORDER | WS_TABSTOP), WS_BORDER | WS_TABSTOP);
            }
            if (c.kind == DialogItemKind::PushButton || c.kind == DialogItemKind::DefPushButton) {
                // The button type is a number in the low bits, not a set of flags. BS_PUSHBUTTON
                // is 0, so it can only be recognised by masking and comparing.
                EXPECT_EQ(c.style & BS_TYPEMASK,
                          c.kind == DialogItemKind::DefPushButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            }
            if (c.kind == DialogItemKind::RadioButton) {  // the procedures check them; never automatic
                EXPECT_EQ(c.style & BS_TYPEMASK, BS_RADIOBUTTON);
            }
            if (c.kind == DialogItemKind::ComboBox) {
                // The low two bits hold the combo box type, and CBS_DROPDOWNLIST is 3, so both
                // must be set.
                EXPECT_EQ(c.style & 0x3u, CBS_DROPDOWNLIST);
            }
            if (c.kind == DialogItemKind::Icon) {
                // An icon control's text is not shown as a label: it is the name of the picture to
                // draw.
                EXPECT_NE(FindBitmapResource(c.text), nullptr) << "icon names no picture";
            }
        }
    }
    // The names the dialogs are run by.
    EXPECT_EQ(FindDialogResource("AboutBox"), FindDialogResource("ABOUTBOX"));
    EXPECT_EQ(FindDialogResource("SettingsBox"), FindDialogResource("SETTINGSBOX"));
    EXPECT_EQ(FindDialogResource("NOSUCHBOX"), nullptr);
}

TEST(DialogResource, SystemMenuOnlyWhereTheDialogHasOne)
{
    for (const char* name : DIALOG_NAMES) {
        const bool without =
            std::string(name) == "ABOUTBOX" || std::string(name) == "OPENFILE" || std::string(name) == "SETTINGSBOX";
        // Compares two truth values, so a system menu that is missing fails just as one that
        // should not be there.
        EXPECT_EQ((FindDialogResource(name)->style & WS_SYSMENU) == 0, without) << name;
    }
}

TEST(DialogResource, ControlsOfTheEffectAndBlockDialogs)
{
    // The text of an edit control is its starting value, such as 250 for the echo length. Ids are
    // local to a dialog: OK is 3 in FILTER but 4 in AMPLIFY and ECHO, so a dialog procedure cannot
    // assume a common number.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"INSERTBLOCK", {"-1 static Block Type", "3 dropdown ", "1 default Ok", "2 button Cancel"}},
        {"FILTER", {"2 scroll ", "102 static Filter Level:", "3 button OK", "4 default Cancel", "1 edit 8"}},
        {"AMPLIFY",
         {"1 radio Increase", "2 radio Decrease", "103 group Volume:", "3 edit 25", "104 static %", "4 button OK",
          "5 button Cancel"}},
        {"ECHO",
         {"1 edit 250", "2 edit 2", "3 edit 40", "104 static Echo Length:", "105 static Number of Echoes:",
          "106 static Echo Volume:", "107 static ms", "108 static %", "4 button OK", "5 button Cancel"}},
    };
    for (const auto& [name, controls] : expected) {
        EXPECT_EQ(Controls(*FindDialogResource(name.c_str())), controls) << name;
    }

    const DialogResource& filter = *FindDialogResource("FILTER");
    // The fixed indexes rest on the order compared above: item 0 is the scroll bar and item 4 the
    // edit field.
    EXPECT_EQ(filter.items[0].style & SBS_VERT, SBS_VERT);
    // ES_LEFT is 0, so the alignment has to be masked out and compared; a plain bit test could not
    // detect it.
    EXPECT_EQ(filter.items[4].style & 0x3u, ES_LEFT);
    for (const DialogItemResource& c : FindDialogResource("ECHO")->items)
        if (c.kind == DialogItemKind::Edit) {
            EXPECT_EQ(c.style & 0x3u, ES_RIGHT) << c.id;
        }
    const DialogResource& insert = *FindDialogResource("INSERTBLOCK");
    EXPECT_EQ(insert.items[1].style & CBS_SORT, 0u) << "the block types must stay in type order";
    const DialogResource& open = *FindDialogResource("OPENFILE");
    EXPECT_EQ(open.items[4].kind, DialogItemKind::ListBox);
    // LBS_SORT is in the mask but not in the expected value, which requires the list to be
    // unsorted.
    EXPECT_EQ(open.items[4].style & (LBS_NOTIFY | LBS_SORT | WS_VSCROLL), LBS_NOTIFY | WS_VSCROLL);
}

namespace {
struct Xpm {
    int w = 0, h = 0;
    std::map<char, std::string> colours;  // key -> "#RRGGBB" or "None"
    std::vector<std::string> rows;
    // Rows come first in the storage, so y is the outer index. at() throws for a key without a
    // colour.
    std::string At(int x, int y) const { return colours.at(rows[y][x]); }
    // Searches the pixels, not the colour table, so a colour that is defined but never drawn does
    // not count. The comparison is exact text: "#ff0000" would not match "#FF0000".
    bool Uses(const std::string& colour) const
    {
        for (const std::string& row : rows)
            for (char k : row)
                if (colours.at(k) == colour)
                    return true;
        return false;
    }
};

// Parses an XPM with one character per pixel, checking that every line agrees with the header.
Xpm Parse(const char* name)
{
    Xpm x;
    const char* const* data = FindBitmapResource(name);
    EXPECT_NE(data, nullptr) << name;
    // A function that returns a value cannot use ASSERT, so a missing picture returns an empty
    // Xpm. The callers' size checks then fail before or without reading a pixel, except for the
    // icon.
    if (!data)
        return x;
    int n = 0;
    EXPECT_TRUE(XpmSize(data, &x.w, &x.h, &n)) << name;
    int cpp = 0;
    // Skips the first three header numbers and reads the fourth, the characters per pixel, which
    // XpmSize does not return here.
    EXPECT_EQ(std::sscanf(data[0], "%*d %*d %*d %d", &cpp), 1);
    EXPECT_EQ(cpp, 1) << name;
    const std::regex colourLine("^(.) c (#[0-9A-Fa-f]{6}|None)$");
    for (int i = 1; i <= n; ++i) {
        std::cmatch m;
        EXPECT_TRUE(std::regex_match(data[i], m, colourLine)) << name << ": " << data[i];
        // emplace() leaves an existing entry alone and reports false, which reveals a key defined
        // twice.
        EXPECT_TRUE(x.colours.emplace(m[1].str()[0], m[2].str()).second) << name << ": key twice";
    }
    for (int y = 0; y < x.h; ++y) {
        // The pixel rows follow the header line and the n colour lines: with n = 4, row 0 is
        // data[5].
        std::string row = data[1 + n + y];
        EXPECT_EQ(static_cast<int>(row.size()), x.w) << name << " row " << y;
        for (char k : row) {
            // Checked here so that an undefined key is named in the failure, before At() or Uses()
            // would throw on it.
            EXPECT_TRUE(x.colours.count(k)) << name << ": undefined pixel key '" << k << "'";
        }
        x.rows.push_back(row);
    }
    return x;
}
}  // namespace

TEST(BitmapResource, TilesAreRaisedSquaresOnTheBackground)
{
    const char* const faces[] = {"#FF0000", "#00FF00", "#0000FF", "#FF00FF", "#00FFFF",
                                 "#FFFFFF", "#FFFF00", "#FFFF00", "#FF00FF"};
    // The picture is 32 by 40 with the square in rows 4 to 35, leaving four background rows above
    // and below.
    for (int t = 0; t < 9; ++t) {
        const std::string name = "BLT" + std::to_string(t);
        SCOPED_TRACE(name);
        const Xpm x = Parse(name.c_str());
        ASSERT_EQ(x.w, 32);
        ASSERT_EQ(x.h, 40);
        for (int px = 0; px < 32; ++px)
            for (int y : {0, 1, 2, 3, 36, 37, 38, 39})
                ASSERT_EQ(x.At(px, y), "#008080") << px << "," << y;
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(x.At(i, 4), "#000000");
            EXPECT_EQ(x.At(i, 35), "#000000");
            // The square is as high as it is wide, so one counter serves its four sides; 4 + i
            // runs from row 4 to row 35.
            EXPECT_EQ(x.At(0, 4 + i), "#000000");
            EXPECT_EQ(x.At(31, 4 + i), "#000000");
        }
        // The raised look comes from white just inside the top and left borders and grey just
        // inside the bottom and right ones.
        EXPECT_EQ(x.At(15, 5), "#FFFFFF");
        EXPECT_EQ(x.At(1, 20), "#FFFFFF");
        EXPECT_EQ(x.At(15, 34), "#808080");
        EXPECT_EQ(x.At(30, 20), "#808080");
        // This point near the face's top left corner must stay clear of the drawing, since it
        // stands for the plain face colour.
        EXPECT_EQ(x.At(3, 7), faces[t]) << "face colour";
        int drawn = 0;
        // Counts pixels that differ from the face colour inside the bevel, an area of 28 by 28, or
        // 784 pixels.
        for (int y = 6; y <= 33; ++y)
            for (int px = 2; px <= 29; ++px)
                drawn += x.At(px, y) != faces[t];
        EXPECT_GT(drawn, 40) << "the face carries a drawing";
    }
    EXPECT_EQ(FindBitmapResource("blt3"), FindBitmapResource("BLT3"));
    EXPECT_EQ(FindBitmapResource("BLT9"), nullptr);
}

TEST(BitmapResource, PicturesShowWithoutABox)
{
    const std::map<std::string, std::vector<std::string>> colours = {
        {"SPEAKER", {"#808080", "#FF0000", "#FFFF00", "#00FF00", "#0000FF"}},
        {"MICRO", {"#800080", "#FFFF00", "#0000FF"}},
    };
    for (const auto& [name, needed] : colours) {
        SCOPED_TRACE(name);
        const Xpm x = Parse(name.c_str());
        ASSERT_EQ(x.w, 64);
        ASSERT_EQ(x.h, 64);
        EXPECT_LE(x.colours.size(), 16u);
        // The four corners have the same background colour as the tiles, so the picture's square
        // outline does not show against it.
        for (auto [cx, cy] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) {
            EXPECT_EQ(x.At(cx, cy), "#008080");
        }
        for (const std::string& c : needed) {
            EXPECT_TRUE(x.Uses(c)) << c;
        }
        // These pictures carry their background as solid pixels, whereas the icon below relies on
        // transparent ones.
        EXPECT_FALSE(x.Uses("None"));
    }
    const Xpm icon = Parse("KELD31");
    EXPECT_EQ(icon.w, 32);
    EXPECT_EQ(icon.h, 32);
    EXPECT_EQ(icon.At(0, 0), "None") << "the icon's surround is transparent";
    EXPECT_TRUE(icon.Uses("#FFFFFF") && icon.Uses("#00FFFF")) << "white reels over a cyan body";
}

// Only the sound test needs the fixture, because it writes a file and loads it into the shared
// program state.
class QuarnTest : public RoutineTest {};

TEST_F(QuarnTest, AboutSoundIsAnEightBitMonoWaveOfTheLengthPlayed)
{
    const RawResource r = FindRawResource("QUARN", "WAVEDATA");
    ASSERT_NE(r.bytes, nullptr);
    EXPECT_EQ(FindRawResource("quarn", "wavedata").bytes, r.bytes);
    EXPECT_EQ(FindRawResource("QUARN", "HELP").bytes, nullptr);
    // Fatal and first, since the memcpy below reads a whole header from these bytes.
    ASSERT_GE(r.size, sizeof(WAVEHEADER) + 24108);

    WAVEHEADER h;
    // Copied out rather than cast, so the resource's bytes need no particular alignment.
    std::memcpy(&h, r.bytes, sizeof h);
    EXPECT_EQ(std::string(h.riff, 4), "RIFF");
    EXPECT_EQ(std::string(h.wave, 4), "WAVE");
    EXPECT_EQ(std::string(h.fmt, 4), "fmt ");
    EXPECT_EQ(std::string(h.data, 4), "data");
    EXPECT_EQ(h.fmtchunksize, 16u);
    EXPECT_EQ(h.type, 1);
    EXPECT_EQ(h.chan, 1);
    EXPECT_EQ(h.sr, 11025u);
    // One channel of one byte per sample makes the byte rate equal to the sample rate.
    EXPECT_EQ(h.bps, 11025u);
    EXPECT_EQ(h.blkalign, 1);
    EXPECT_EQ(h.resol, 8);
    // The samples fill the rest of the resource with nothing after them; the loop below relies on
    // this for its bound.
    EXPECT_EQ(h.datal, r.size - sizeof h);
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36, plus the
    // samples.
    EXPECT_EQ(h.wavechunksize, 36 + h.datal);

    // Audible, and silent at its end so that stopping there makes no click.
    const BYTE* s = r.bytes + sizeof h;
    // Starting at the opposite extremes lets the first sample set both.
    BYTE lo = 255, hi = 0;
    for (DWORD i = 0; i < h.datal; ++i) {
        lo = std::min(lo, s[i]);
        hi = std::max(hi, s[i]);
    }
    EXPECT_GT(hi - lo, 128);
    EXPECT_NEAR(s[h.datal - 1], SILENCE_LEVEL, 1);

    // The program's own reader takes it as one data block.
    WriteFileBytes(PathOf("quarn.wav"), Bytes(r.bytes, r.bytes + r.size));
    // The reader takes the name and the format from globals: szFileName, and the two flags that
    // choose WAV over VOC. They must be set before the call.
    std::snprintf(szFileName, FILE_NAME_MAX, "quarn.wav");
    bVocFile = 0;
    bWavFile = 1;
    ASSERT_EQ(LoadVoiceFile(), 1);
    EXPECT_TRUE(MessageBoxLog().empty());
    // The data block and the terminator.
    EXPECT_EQ(wBlockCount, 2);
    // The first block starts behind the 26-byte image header. Its length counts the two bytes of
    // rate and packing as well as the samples.
    EXPECT_EQ(BlockLength(ImageBytes() + 26), h.datal + 2);
}

TEST(HelpResource, PagesLinkOnlyToPagesThatExist)
{
    const std::vector<const char*> names = RawResourceNames("HELP");
    ASSERT_FALSE(names.empty());
    EXPECT_STREQ(names[0], "index.html");
    std::set<std::string> pages, pictures;
    // Whatever does not end in .html is taken for a picture, so another kind of help file would
    // fail the PNG check at the end.
    for (const std::string name : names)
        (name.ends_with(".html") ? pages : pictures).insert(name);
    // The index starts as reached, since it need not link to itself.
    std::set<std::string> reached = {"index.html"}, shown;
    const std::regex href("href=\"([^\"]*)\""), src("src=\"([^\"]*)\"");
    for (const std::string& name : pages) {
        SCOPED_TRACE(name);
        const RawResource page = FindRawResource(name.c_str(), "help");
        ASSERT_NE(page.bytes, nullptr);
        const std::string text(reinterpret_cast<const char*>(page.bytes), page.size);
        EXPECT_NE(text.find("<title>"), std::string::npos);
        EXPECT_NE(text.find("</html>"), std::string::npos);
        for (std::sregex_iterator it(text.begin(), text.end(), href), end; it != end; ++it) {
            // The link text must be exactly a page name: an anchor such as "page.html#part" or an
            // outside address would count as broken.
            EXPECT_TRUE(pages.count((*it)[1].str())) << "broken link " << (*it)[1].str();
            // Only the index's own links count, so a page linked solely from another page fails
            // the comparison below.
            if (name == "index.html")
                reached.insert((*it)[1].str());
        }
        for (std::sregex_iterator it(text.begin(), text.end(), src), end; it != end; ++it) {
            EXPECT_TRUE(pictures.count((*it)[1].str())) << "missing picture " << (*it)[1].str();
            shown.insert((*it)[1].str());
        }
    }
    EXPECT_EQ(reached, pages) << "every page is reached from the index";
    // Comparing whole sets also catches a stored picture that no page uses.
    EXPECT_EQ(shown, pictures) << "every picture is shown on a page";
    for (const std::string& picture : pictures) {
        const RawResource png = FindRawResource(picture.c_str(), "HELP");
        // The size is checked first because the comparison reads eight bytes, the PNG signature.
        ASSERT_GE(png.size, 8u);
        EXPECT_EQ(0, std::memcmp(png.bytes, "\x89PNG\r\n\x1a\n", 8)) << picture;
    }
    EXPECT_TRUE(RawResourceNames("NOTYPE").empty());
}
