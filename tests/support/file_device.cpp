// The logging window of the device tests, and their main().
#include "tests/support/file_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

int QuietProbe();  // quiet_test.cpp

// Mono 8-bit PCM: a frame is one byte, so the byte rate equals the sample rate.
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

// The header only points into bytes, which must outlive its use by the device and must not be
// resized meanwhile.
WAVEHDR Header(Bytes& bytes)
{
    WAVEHDR hdr{};
    hdr.lpData = reinterpret_cast<char*>(bytes.data());
    hdr.dwBufferLength = static_cast<DWORD>(bytes.size());
    return hdr;
}

// The window procedure is static and gets no object, so it finds the running test here; one test
// at a time can own it.
DeviceTest* DeviceTest::current_ = nullptr;

void DeviceTest::SetUp()
{
    // Messages left by an earlier test go before the new window can receive anything.
    ClearPostedMessages();
    current_ = this;
    testThread_ = std::this_thread::get_id();
    window_ = CreateWindowObject(Proc, nullptr, 0);
    callback_ = reinterpret_cast<DWORD_PTR>(window_);
}

void DeviceTest::TearDown()
{
    // Late messages are still dispatched and logged while current_ and the window exist; after
    // that Proc() ignores them.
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
    // lParam is a header only for these two messages. Its fields are copied now, since the test
    // may reuse or change the header before it looks at the log.
    if (auto* hdr = reinterpret_cast<WAVEHDR*>(lParam); hdr && (message == MM_WOM_DONE || message == MM_WIM_DATA)) {
        r.flags = hdr->dwFlags;
        r.bytesRecorded = hdr->dwBytesRecorded;
        if (message == MM_WIM_DATA)
            r.data.assign(hdr->lpData, hdr->lpData + hdr->dwBytesRecorded);
    }
    // Logged before the hook runs, so the hook's Count() and Messages() include this message. The
    // reference it gets holds only until log_ grows again.
    t->log_.push_back(r);
    if (t->onMessage_)
        t->onMessage_(t->log_.back());
    return 0;
}

bool DeviceTest::PumpUntil(const std::function<bool()>& pred)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the first dispatch, so one that already holds returns true
    // without delivering anything.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        DispatchPostedMessages(nullptr);
        // The pause leaves the processor to the device's own threads between dispatches.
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
    // Handled before MakeFileDevice(), so the probe run neither creates the directory nor sets
    // ALSA_CONFIG_PATH.
    if (argc > 1 && std::string(argv[1]) == "--quiet-probe")
        return QuietProbe();
    MakeFileDevice();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    // The result is held in a variable so that the directory can be removed after the last test
    // and before the exit code is returned.
    RemoveFileDevice();
    return result;
}

void DeviceTest::ExpectAllPosted() const
{
    // Relies on the marks Proc() took at delivery: duringCall comes from Call(), so a device call
    // made without that wrapper isn't covered.
    for (const Received& r : log_) {
        EXPECT_FALSE(r.duringCall) << "message " << r.message << " came inside a device call";
        EXPECT_TRUE(r.onTestThread) << "message " << r.message << " came on another thread";
    }
}
