// tavro-cli list: the image as loaded, a line (or a JSON object) per block.
#include "cli/commands.h"

#include "voice/image.h"

#include <cstdio>
#include <string>

namespace {
const char* const USAGE = "tavro-cli list [--type KIND] [--json] FILE";

// One block as seen in the loaded image, pointing into the buffer without copying it. It is valid
// only while that buffer stays in place.
struct BlockView {
    DWORD index, offset;
    BYTE type;
    // The length stored in the block's header, not counting the 4 header bytes. It is not clipped
    // to the buffer, so it can exceed what is readable.
    DWORD length;
    const BYTE* head;
    DWORD readable;  // bytes of the buffer from the head on
    // Reads past the buffer give 0, so a block cut short prints zeros instead of touching memory
    // beyond the end.
    unsigned Byte(DWORD i) const { return i < readable ? head[i] : 0u; }
    // Low byte first: 0x34 followed by 0x12 gives 0x1234.
    unsigned Word(DWORD i) const { return Byte(i) | Byte(i + 1) << 8; }
    std::string Text() const  // the message text up to its NUL, within the block
    {
        std::string text;
        // The text starts after the type byte and the three length bytes. The buffer limit is
        // needed besides the block's length because that length comes from the file.
        for (DWORD i = 4; i < 4 + length && i < readable && head[i] != 0; ++i)
            text.push_back(static_cast<char>(head[i]));
        return text;
    }
};

// Returns the text with its surrounding quotes. The loop variable is unsigned so that bytes from
// 0x80 up compare as large values, not negative ones.
std::string JsonString(const std::string& latin1)
{
    std::string out = "\"";
    for (unsigned char c : latin1) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {  // Latin-1 to UTF-8
            // The top two bits go into the first byte and the low six into the second: 0xE9
            // becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out + "\"";
}

// Walks the blocks in file order and calls visit for each one. Both printers use it, so they agree
// on indices, offsets and where the list ends.
template <typename F>
void ForEachBlock(F visit)
{
    const BYTE* image = ImageBytes();
    DWORD size = ImageBufferSize();
    DWORD p = reinterpret_cast<const VFHEADER*>(image)->DataOffset;
    // The block count alone is not enough: the offset test must hold before image[p] is read.
    for (DWORD i = 0; i < wBlockCount && p < size; ++i) {
        BlockView b{i, p, image[p], 0, image + p, size - p};
        // An end block is a type byte without a length field, so its length stays 0. For others
        // the three bytes are low byte first: 02 01 00 gives 258.
        if (b.type != BLOCK_END)
            b.length = b.Byte(1) | b.Byte(2) << 8 | b.Byte(3) << 16;
        visit(b);
        // Tested after the visit, so the end block itself is still listed.
        if (b.type == BLOCK_END)
            break;
        p = NextBlock(image, p, size);
    }
}

void PrintJson(FileKind kind)
{
    const auto* header = reinterpret_cast<const VFHEADER*>(ImageBytes());
    std::printf(
        "{\"kind\":\"%s\",\"fileLength\":%ld,\"blockCount\":%u,\"samplingRate\":%ld,\"packingFormat\":%u,"
        "\"header\":{\"dataOffset\":%u,\"version\":%u,\"id\":%u},\"blocks\":[",
        KindName(kind), static_cast<long>(lFileLength), wBlockCount, static_cast<long>(lSamplingRate), bPackingFormat,
        header->DataOffset, header->FileVersion, header->FileID);
    ForEachBlock([](const BlockView& b) {
        // The comma goes before every object except the first, which leaves none trailing at the
        // end of the array.
        std::printf("%s{\"index\":%u,\"offset\":%u,\"type\":%u", b.index ? "," : "", b.index, b.offset, b.type);
        if (b.type != BLOCK_END)
            std::printf(",\"length\":%u", b.length);
        switch (b.type) {
        case BLOCK_DATA:
            // The length includes the time constant and packing bytes, so 102 gives 100. Lengths
            // under 2 give 0, because the unsigned subtraction would wrap.
            std::printf(",\"timeConstant\":%u,\"rate\":%ld,\"packing\":%u,\"samples\":%u", b.Byte(4),
                        static_cast<long>(RateFromTimeConstant(static_cast<BYTE>(b.Byte(4)))), b.Byte(5),
                        b.length >= 2 ? b.length - 2 : 0);
            break;
        case BLOCK_CONTINUATION: std::printf(",\"samples\":%u", b.length); break;
        case BLOCK_SILENCE:
            std::printf(",\"period\":%u,\"timeConstant\":%u,\"rate\":%ld", b.Word(4), b.Byte(6),
                        static_cast<long>(RateFromTimeConstant(static_cast<BYTE>(b.Byte(6)))));
            break;
        case BLOCK_MARKER: std::printf(",\"marker\":%u", b.Word(4)); break;
        case BLOCK_MESSAGE: std::printf(",\"text\":%s", JsonString(b.Text()).c_str()); break;
        case BLOCK_REPEAT_START: std::printf(",\"count\":%u", b.Word(4)); break;
        default: break;
        }
        std::printf("}");
    });
    std::printf("]}\n");
}

void PrintText(const std::string& path, FileKind kind)
{
    // The packing value indexes a label table, so it is checked against the table's size first.
    std::printf("%s: %s, %ld bytes, %u blocks, %ld Hz, %s\n", path.c_str(), KindName(kind),
                static_cast<long>(lFileLength), wBlockCount, static_cast<long>(lSamplingRate),
                bPackingFormat < PACKING_LABELS ? szPackingLabel[bPackingFormat] : "unknown packing");
    ForEachBlock([](const BlockView& b) {
        // Types above BLOCK_UNKNOWN share its caption, which keeps the index inside the table.
        std::printf("%5u %10u  %s", b.index, b.offset,
                    szBlockCaption[b.type <= BLOCK_UNKNOWN ? b.type : BLOCK_UNKNOWN]);
        switch (b.type) {
        case BLOCK_DATA: {
            BYTE tc = static_cast<BYTE>(b.Byte(4));
            unsigned packing = b.Byte(5);
            std::printf("  %ld Hz (tc %u)  %s  %u samples", static_cast<long>(RateFromTimeConstant(tc)), tc,
                        packing < PACKING_LABELS ? szPackingLabel[packing] : "unknown packing",
                        b.length >= 2 ? b.length - 2 : 0);
            break;
        }
        case BLOCK_CONTINUATION: std::printf("  continuation  %u samples", b.length); break;
        case BLOCK_SILENCE: {
            BYTE tc = static_cast<BYTE>(b.Byte(6));
            std::printf("  %u samples of silence at %ld Hz (tc %u)", b.Word(4),
                        static_cast<long>(RateFromTimeConstant(tc)), tc);
            break;
        }
        case BLOCK_MARKER: std::printf("  marker %u", b.Word(4)); break;
        case BLOCK_MESSAGE: std::printf("  \"%s\"", b.Text().c_str()); break;
        // The stored count is one less than the number printed: a stored 2 shows as 3 times. The
        // JSON output keeps the stored value.
        case BLOCK_REPEAT_START: std::printf("  repeat %u times", b.Word(4) + 1); break;
        case BLOCK_UNKNOWN: std::printf("  %u bytes", b.length); break;
        default: break;
        }
        std::printf("\n");
    });
}
}  // namespace

int RunList(const Args& args)
{
    std::string type, file;
    bool json = false;
    const auto& w = args.words;
    // A --type in last place has no value to take, so it falls through and is reported as an
    // unknown option. A lone "-" passes as a file name.
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == "--json")
            json = true;
        else if (w[i] == "--type" && i + 1 < w.size())
            type = w[++i];
        else if (!w[i].empty() && w[i][0] == '-' && w[i] != "-")
            return UsageError("unknown option " + w[i], USAGE);
        else if (file.empty())
            file = w[i];
        else
            return UsageError("too many files", USAGE);
    }
    if (file.empty())
        return UsageError("no file given", USAGE);
    FileKind kind;
    // Without --type the extension was at fault, so the message suggests the option; otherwise it
    // names the bad kind.
    if (!KindFor(file, type, &kind))
        return UsageError(type.empty() ? "cannot tell the kind of " + file + "; use --type" : "unknown kind " + type,
                          USAGE);
    // The printers read the document's globals and image, so they can run only after a successful
    // load.
    if (!LoadDocument(file, kind))
        return EXIT_MESSAGE;
    if (json)
        PrintJson(kind);
    else
        PrintText(file, kind);
    return EXIT_OK;
}
