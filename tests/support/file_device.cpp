// The ALSA file device of the test process, the logging window, and main().
#include "tests/support/file_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

int QuietProbe();  // quiet_test.cpp

namespace {

std::string deviceDir;
Bytes captureSource;

void MakeFileDevice()
{
    char pattern[] = "/tmp/tavro-audio-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    deviceDir = dir;
    std::ofstream config(deviceDir + "/asound.conf");
    config << "pcm.!default {\n"
              "  type file\n"
              "  slave.pcm \"nulldev\"\n"
              "  file \"" << deviceDir << "/played.raw\"\n"
              "  infile \"" << deviceDir << "/captured.raw\"\n"
              "  format \"raw\"\n"
              "}\n"
              "pcm.nulldev { type null }\n";
    captureSource.resize(40000);
    for (std::size_t i = 0; i < captureSource.size(); ++i)
        captureSource[i] = static_cast<BYTE>((i * 37 + i / 256) & 0xFF);
    std::ofstream in(deviceDir + "/captured.raw", std::ios::binary);
    for (BYTE b : captureSource) {
        auto s = static_cast<std::int16_t>((b - 128) * 256);
        char le[2] = {static_cast<char>(s & 0xFF), static_cast<char>((s >> 8) & 0xFF)};
        in.write(le, 2);
    }
    setenv("ALSA_CONFIG_PATH", (deviceDir + "/asound.conf").c_str(), 1);
}

}  // namespace

const std::string& DeviceDir() { return deviceDir; }
std::string PlayedFile() { return deviceDir + "/played.raw"; }
const Bytes& CaptureSource() { return captureSource; }

Bytes PlayedBytes()
{
    std::ifstream f(PlayedFile(), std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
        EXPECT_EQ(raw[i], 0) << "a sample played without conversion keeps its low byte 0, at " << i;
        bytes.push_back(static_cast<BYTE>(static_cast<BYTE>(raw[i + 1]) ^ 0x80));
    }
    return bytes;
}

std::vector<std::int16_t> PlayedSamples()
{
    std::ifstream f(PlayedFile(), std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<BYTE>(raw[i]) | (static_cast<BYTE>(raw[i + 1]) << 8)));
    return samples;
}

Bytes Audible(const Bytes& bytes)
{
    Bytes out;
    for (BYTE b : bytes)
        if (b != 128)
            out.push_back(b);
    return out;
}

std::size_t Find(const Bytes& haystack, const Bytes& needle)
{
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
    return it == haystack.end() ? std::string::npos : static_cast<std::size_t>(it - haystack.begin());
}

Bytes Pattern(std::size_t n, unsigned seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        BYTE v = static_cast<BYTE>((i * 13 + seed * 71 + i / 7) & 0xFF);
        b[i] = v == 128 ? 129 : v;
    }
    return b;
}

PCMWAVEFORMAT Format(DWORD rate)
{
    PCMWAVEFORMAT f{};
    f.wf.wFormatTag = WAVE_FORMAT_PCM;
    f.wf.nChannels = 1;
    f.wf.nSamplesPerSec = rate;
    f.wf.nAvgBytesPerSec = rate;
    f.wf.nBlockAlign = 1;
    f.wBitsPerSample = 8;
    return f;
}

WAVEHDR Header(Bytes& bytes)
{
    WAVEHDR hdr{};
    hdr.lpData = reinterpret_cast<char*>(bytes.data());
    hdr.dwBufferLength = static_cast<DWORD>(bytes.size());
    return hdr;
}

DeviceTest* DeviceTest::current_ = nullptr;

void DeviceTest::SetUp()
{
    ClearPostedMessages();
    current_ = this;
    testThread_ = std::this_thread::get_id();
    window_ = CreateWindowObject(Proc, nullptr, 0);
    callback_ = reinterpret_cast<DWORD_PTR>(window_);
}

void DeviceTest::TearDown()
{
    PumpFor(20);
    DestroyWindowObject(window_);
    current_ = nullptr;
}

LRESULT DeviceTest::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DeviceTest* t = current_;
    if (!t || hwnd != t->window_)
        return 0;
    Received r;
    r.message = message;
    r.wParam = wParam;
    r.lParam = lParam;
    r.duringCall = t->inCall_;
    r.onTestThread = std::this_thread::get_id() == t->testThread_;
    if (auto* hdr = reinterpret_cast<WAVEHDR*>(lParam); hdr && (message == MM_WOM_DONE || message == MM_WIM_DATA)) {
        r.flags = hdr->dwFlags;
        r.bytesRecorded = hdr->dwBytesRecorded;
        if (message == MM_WIM_DATA)
            r.data.assign(hdr->lpData, hdr->lpData + hdr->dwBytesRecorded);
    }
    t->log_.push_back(r);
    if (t->onMessage_)
        t->onMessage_(t->log_.back());
    return 0;
}

bool DeviceTest::PumpUntil(const std::function<bool()>& pred)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        DispatchPostedMessages(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void DeviceTest::PumpFor(int ms)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < limit) {
        DispatchPostedMessages(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::size_t DeviceTest::Count(UINT message) const
{
    std::size_t n = 0;
    for (const Received& r : log_)
        n += r.message == message;
    return n;
}

std::vector<UINT> DeviceTest::Messages() const
{
    std::vector<UINT> m;
    for (const Received& r : log_)
        m.push_back(r.message);
    return m;
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--quiet-probe")
        return QuietProbe();
    MakeFileDevice();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(deviceDir, ignored);
    return result;
}

void DeviceTest::ExpectAllPosted() const
{
    for (const Received& r : log_) {
        EXPECT_FALSE(r.duringCall) << "message " << r.message << " came inside a device call";
        EXPECT_TRUE(r.onTestThread) << "message " << r.message << " came on another thread";
    }
}
