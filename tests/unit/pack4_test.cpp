// The 4-bit ADPCM packer and unpacker and their Compression commands.
#include "tests/support/test_support.h"

#include "codec/pack4.h"

#include <algorithm>
#include <cmath>

namespace {
// Checks the 4-bit packer and unpacker by building a whole sound image, running a command on one
// block and comparing the resulting image byte for byte with a freshly built one. Expected bytes
// come from fixed tables in the early tests and, in the last one, from a second codec written out
// in lambdas. The commands take no arguments: they work through shared program state, so a test
// installs an image, picks the block, calls the command, then reads the image, lengths and flags
// back. Refusals and memory failures must leave that state as it was.
struct RefusalCase {
    const char* name;
    Bytes image;
    WORD block;
    bool loaded;
};

class Pack4Test : public RoutineTest {
protected:
    // A refused command beeps, shows its one message and changes nothing.
    static void ExpectRefused(const RefusalCase& c, int (*command)(), const char* message)
    {
        // A table's cases share one test, so state and message log are cleared for each. Without a
        // loaded image the reset state itself is "no document", and the empty c.image is what
        // CurrentImage() must then return.
        SCOPED_TRACE(c.name);
        ResetProgramState();
        ClearMessageBoxLog();
        if (c.loaded)
            InstallImage(c.image);
        wCurrentBlock = c.block;
        // The beep counter is compared as a difference, so earlier cases do not disturb it.
        const int beeps = MessageBeepCount();
        EXPECT_EQ(command(), 0);
        ExpectOneMessage(message, "Tavro Error", MB_ICONHAND);
        EXPECT_EQ(MessageBeepCount(), beeps + 1);
        EXPECT_EQ(CurrentImage(), c.image);
        EXPECT_EQ(bDataSaved, 1);
    }
};

// Nine samples make one reference byte and four bytes of two codes. From 128, 130 is +2, code 2;
// 135 is +5, code 5, giving 0x25. That 5 raises the step from 2 to 4, so +15 to 150 is capped at
// code 7, which moves only 14, to 149.
const Bytes WORKED = {128, 130, 135, 150, 170, 160, 128, 100, 90};

// Puts the data block between two markers, as block 1. A wrong block length or a tail moved by the
// wrong distance then shows up in the neighbours.
Bytes WithMarker(const Bytes& samples, BYTE packing)
{
    return ImageBuilder().Marker(5).Data(131, packing, samples).Marker(9).End().Build();
}
}  // namespace

TEST_F(Pack4Test, WorkedExamplePacksAndUnpacks)
{
    InstallImage(WithMarker(WORKED, 0));
    wCurrentBlock = 1;
    ASSERT_EQ(CompressCommand4Bit(), 1);
    EXPECT_EQ(CurrentImage(), WithMarker({0x80, 0x25, 0x75, 0x9C, 0xB9}, 1));
    // The 26-byte header, a 6-byte marker, the data block, another marker and the one-byte
    // terminator. The data block takes 4 bytes of type and length, 2 of rate and packing, and 5
    // packed bytes: 11.
    EXPECT_EQ(lFileLength, 26 + 6 + 11 + 6 + 1);
    EXPECT_EQ(ImageBufferSize(), static_cast<DWORD>(lFileLength));
    EXPECT_EQ(bPackingFormat, 1);
    EXPECT_EQ(bDataSaved, 0);
    EXPECT_EQ(wBlockCount, 4);
    EXPECT_EQ(wCurrentBlock, 1);

    // Packing cleared the flag; it is set again so that the unpacker has to clear it itself.
    bDataSaved = 1;
    ASSERT_EQ(CompressCommand8Bit(), 1);
    // The round trip is lossy: 150 returns as 149 and 90 as 97, because the predictor trails the
    // sound.
    EXPECT_EQ(CurrentImage(), WithMarker({128, 130, 135, 149, 169, 161, 129, 105, 97}, 0));
    EXPECT_EQ(ImageBufferSize(), static_cast<DWORD>(lFileLength));
    EXPECT_EQ(bPackingFormat, 0);
    EXPECT_EQ(bDataSaved, 0);
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(Pack4Test, PackedBytesOfEdgeCases)
{
    struct Case {
        const char* name;
        Bytes samples;
        Bytes packed;
        Bytes unpacked;
    };
    // A tenth sample has no partner to fill its byte, so the packed bytes must equal those of the
    // nine.
    Bytes ten = WORKED;
    ten.push_back(77);
    const Case cases[] = {
        {"even count drops the last sample",
         ten,
         {0x80, 0x25, 0x75, 0x9C, 0xB9},
         {128, 130, 135, 149, 169, 161, 129, 105, 97}},
        {"one sample keeps the reference", {200}, {200}, {200}},
        {"two samples drop the second", {10, 250}, {10}, {10}},
        {"255 becomes 0 in the unpacker", {250, 255, 255, 255, 255}, {0xFA, 0x50, 0x00}, {250, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallImage(ImageBuilder().Data(131, 0, c.samples).End().Build());
        // Read before packing, since the command updates lFileLength.
        const LONG before = lFileLength;
        ASSERT_EQ(CompressCommand4Bit(), 1);
        EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 1, c.packed).End().Build());
        EXPECT_EQ(lFileLength, before - static_cast<LONG>(c.samples.size() - c.packed.size()));
        // Only blocks with code bytes after the reference go on to the unpacker.
        if (c.packed.size() > 1) {
            ASSERT_EQ(CompressCommand8Bit(), 1);
            EXPECT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, c.unpacked).End().Build());
        }
    }
}

TEST_F(Pack4Test, UnpackerReflectsBelowZeroAndNeverYields255)
{
    // reference 0, code -3 then 0: |0 - 3| = 3 stays; reference 254, code +1: 255 becomes 0.
    const struct {
        // In the third row the step doubles after each code 7: the moves are 7, 14, 28, then 56,
        // where the step stays at its largest. 233 + 56 = 289 leaves 34 because the remainder is
        // taken by 255; plain byte overflow would give 33.
        Bytes packed;
        Bytes unpacked;
    } cases[] = {
        {{0, 0xB0}, {0, 3, 3}},
        {{254, 0x10}, {254, 0, 0}},
        {{128, 0x77, 0x77, 0x77}, {128, 135, 149, 177, 233, 34, 90}},  // 289 wraps to 34
    };
    for (const auto& c : cases) {
        InstallImage(ImageBuilder().Data(166, 1, c.packed).End().Build());
        ASSERT_EQ(UnPack4(), 1);
        EXPECT_EQ(CurrentImage(), ImageBuilder().Data(166, 0, c.unpacked).End().Build());
        EXPECT_EQ(ImageBufferSize(), static_cast<DWORD>(lFileLength));
    }
}

TEST_F(Pack4Test, RefusesWhatCannotBePacked)
{
    using Case = RefusalCase;
    // The "terminator" row selects block 1, the end block behind a valid data block, so the
    // refusal must come from the selected block and not from the first.
    const Case cases[] = {
        {"no document", {}, 0, false},
        {"continuation block", ImageBuilder().Continuation({1, 2, 3}).End().Build(), 0, true},
        {"silence block", ImageBuilder().Silence(10, 131).End().Build(), 0, true},
        {"terminator", ImageBuilder().Data(131, 0, {1, 2}).End().Build(), 1, true},
        {"packed block", ImageBuilder().Data(131, 1, {1, 2}).End().Build(), 0, true},
        {"block without samples", ImageBuilder().Data(131, 0, {}).End().Build(), 0, true},
    };
    for (const auto& c : cases)
        ExpectRefused(c, CompressCommand4Bit, "Can't pack data!");
}

TEST_F(Pack4Test, RefusesWhatCannotBeUnpacked)
{
    using Case = RefusalCase;
    // In the last row a marker follows the empty packed block, so there are bytes behind it that
    // could be mistaken for a reference.
    const Case cases[] = {
        {"no document", {}, 0, false},
        {"continuation block", ImageBuilder().Continuation({1, 2, 3}).End().Build(), 0, true},
        {"marker block", ImageBuilder().Marker(3).End().Build(), 0, true},
        {"unpacked block", ImageBuilder().Data(131, 0, {1, 2}).End().Build(), 0, true},
        {"other packing", ImageBuilder().Data(131, 2, {1, 2}).End().Build(), 0, true},
        {"packed block without reference", ImageBuilder().Data(131, 1, {}).Marker(1).End().Build(), 0, true},
    };
    for (const auto& c : cases)
        ExpectRefused(c, CompressCommand8Bit, "Can't unpack data!");
}

TEST_F(Pack4Test, MemoryShortageLeavesTheBlockPacked)
{
    const Bytes image = WithMarker({0x80, 0x25, 0x75, 0x9C, 0xB9}, 1);
    // The room the command makes is the one allocation: the unpacker decodes in place.
    for (int failing : {1}) {
        SCOPED_TRACE(failing);
        ClearMessageBoxLog();
        InstallImage(image);
        wCurrentBlock = 1;
        const int beeps = MessageBeepCount();
        // Set after the image is in place, so the failure falls on the command's own first
        // allocation.
        SetAllocationFailure(failing);
        EXPECT_EQ(CompressCommand8Bit(), 0);
        ExpectOneMessage("Not enough memory!", "Tavro Error", MB_ICONHAND);
        // Unlike a refusal, a memory shortage shows its message without a beep.
        EXPECT_EQ(MessageBeepCount(), beeps);
        EXPECT_EQ(CurrentImage(), image);
        EXPECT_EQ(ImageBufferSize(), static_cast<DWORD>(lFileLength));
        EXPECT_EQ(bDataSaved, 1);
        // The one block still alive is the image; a leaked work buffer would make it two.
        EXPECT_EQ(GlobalBlocksAlive(), 1u);
    }
    // Called alone, the unpacker grows the image itself: its only allocation.
    ClearMessageBoxLog();
    InstallImage(image);
    // UnPack4 takes no argument and works on the block the data pointer selects; block 0 here is a
    // marker.
    SetDataPointer(1);
    SetAllocationFailure(1);
    EXPECT_EQ(UnPack4(), 0);
    ExpectOneMessage("Not enough memory!", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(CurrentImage(), image);
    EXPECT_EQ(GlobalBlocksAlive(), 1u);
}

TEST_F(Pack4Test, RefusesAnUnpackPastTheLengthField)
{
    // 2^23 packed bytes would unpack into 2^24 - 1 samples: length 2^24 + 1 does not fit.
    const Bytes image = ImageBuilder().Data(131, 1, Bytes(1u << 23, 0x11)).End().Build();
    InstallImage(image);
    EXPECT_EQ(CompressCommand8Bit(), 0);
    ExpectOneMessage("Not enough memory!", "Tavro Error", MB_ICONHAND);
    EXPECT_EQ(lFileLength, static_cast<LONG>(image.size()));
    EXPECT_TRUE(CurrentImage() == image);
    EXPECT_EQ(ImageBufferSize(), static_cast<DWORD>(lFileLength));
}

// The codec against its arithmetic written out step by step (divisions by the step sizes),
// on sound-like, random and edge-hugging blocks of odd and even lengths.
TEST_F(Pack4Test, FollowsTheStepArithmetic)
{
    const int step[4] = {2, 4, 8, 16};
    // Magnitude 0 halves the step, 5 to 7 double it, 1 to 4 keep it; the index stays within 0 to
    // 3.
    auto adapt = [](int& k, int m) {
        if (m == 0 && k > 0)
            --k;
        if (m > 4 && k < 3)
            ++k;
    };
    auto pack = [&](const Bytes& s) {
        Bytes out = {s[0]};
        int a = s[0], k = 0;
        auto code = [&](int v) {
            int d = v - a;
            // m counts half steps, rounded down, so delta never exceeds the distance to v. The
            // packer's prediction therefore never overshoots and stays within 0 to 255.
            int m = std::min(2 * std::abs(d) / step[k], 7);
            int delta = m * step[k] / 2;
            int c = m;
            if (d < 0) {
                c = m + 8;
                delta = -delta;
            }
            // The step changes only after delta is computed; the new size applies from the next
            // sample on.
            adapt(k, m);
            a += delta;
            return c;
        };
        for (std::size_t j = 1; 2 * j < s.size(); ++j) {
            // The high code gets its own statement because code() changes a and k. Two calls in
            // one expression could run in either order.
            int high = code(s[2 * j - 1]);
            out.push_back(static_cast<BYTE>(high * 16 + code(s[2 * j])));
        }
        return out;
    };
    auto unpack = [&](const Bytes& p) {
        Bytes out = {p[0]};
        int a = p[0], k = 0;
        for (std::size_t j = 1; j < p.size(); ++j) {
            for (int c : {p[j] >> 4, p[j] & 15}) {
                int m = c % 8;
                int delta = m * step[k] / 2;
                if (c > 7)
                    delta = -delta;
                adapt(k, m);
                // Folds the sum into 0 to 254: -3 becomes 3 and 255 becomes 0. The packer has no
                // such fold, so the two predictions part once 255 is reached.
                a = std::abs(a + delta) % 255;
                out.push_back(static_cast<BYTE>(a));
            }
        }
        return out;
    };
    unsigned seed = 7;
    for (int round = 0; round < 40; ++round) {
        // Lengths run from 1 to 2068 and alternate between odd and even, so the three kinds of
        // sound each meet both.
        Bytes s(1 + round * 53);
        for (std::size_t i = 0; i < s.size(); ++i) {
            // A fixed seed and wrapping unsigned arithmetic repeat the same samples on every run.
            seed = seed * 1103515245u + 12345u;
            switch (round % 3) {
            case 0: s[i] = static_cast<BYTE>(128 + 100 * std::sin(i * 0.05)); break;
            case 1: s[i] = static_cast<BYTE>(seed >> 16); break;
            default: s[i] = (seed >> 16) % 2 ? 255 : 250; break;  // the predictor meets 255
            }
        }
        SCOPED_TRACE(round);
        InstallImage(ImageBuilder().Data(131, 0, s).Marker(1).End().Build());
        const Bytes packed = pack(s);
        ASSERT_EQ(CompressCommand4Bit(), 1);
        ASSERT_EQ(CurrentImage(), ImageBuilder().Data(131, 1, packed).Marker(1).End().Build());
        if (packed.size() > 1) {
            ASSERT_EQ(CompressCommand8Bit(), 1);
            ASSERT_EQ(CurrentImage(), ImageBuilder().Data(131, 0, unpack(packed)).Marker(1).End().Build());
        }
    }
}
