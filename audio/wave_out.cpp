// The wave output device: buffers copied into a queue that a PortAudio stream plays.
//
// A stream outlives the handle that opened it: waveOutClose keeps it running for a moment, and
// the next open at the same device and rate takes it over, so that one block follows another
// without a gap. A buffer is reported done (MM_WOM_DONE) slightly before its last byte is
// played, which gives the caller the time to close, open and write the next one; while the
// device is paused, a report on its way is held back until the restart.
#include "audio/resampler.h"
#include "audio/sound_host.h"
#include "audio/wave_seam.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <thread>

using namespace sound;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kKeepAlive = std::chrono::milliseconds(1000);
constexpr double kLeadSeconds = 0.1;  // a buffer is reported done this much before its end
constexpr auto kDrainLimit = std::chrono::milliseconds(1000);

struct Chunk {
    std::vector<BYTE> bytes;  // the caller's buffer, copied at write
    std::size_t pos = 0;
    std::uintptr_t owner = 0;
    Notice* done = nullptr;  // MM_WOM_DONE, until posted
};

struct OutputStream {
    PaStream* pa = nullptr;
    PaDeviceIndex device = paNoDevice;
    DWORD rate = 0;
    StreamShape shape;
    bool resample = false;

    std::mutex lock;  // the fields below are shared with the stream callback
    std::deque<Chunk> chunks;
    std::uintptr_t owner = 0;
    bool paused = false;
    DWORD played = 0;  // bytes of the owner's buffers since its open or reset
    LinearResampler resampler;
    unsigned long lastFrames = 0;
    Clock::time_point idleSince;

    bool NextSample(std::int16_t& x)
    {
        for (Chunk& c : chunks) {
            if (c.pos < c.bytes.size()) {
                x = SampleFromByte(c.bytes[c.pos++]);
                if (c.owner == owner)
                    ++played;
                return true;
            }
        }
        return false;
    }

    // Posts MM_WOM_DONE for each buffer, in order, once what is left up to its end is within
    // the lead; drops buffers played out.
    void Report()
    {
        double lead = std::max(kLeadSeconds * rate, 3.0 * lastFrames * rate / shape.deviceRate);
        std::size_t left = 0;
        for (Chunk& c : chunks) {
            left += c.bytes.size() - c.pos;
            if (!c.done)
                continue;
            if (left > lead)
                break;
            PostNotice(c.done);
            c.done = nullptr;
        }
        while (!chunks.empty() && !chunks.front().done && chunks.front().pos == chunks.front().bytes.size())
            chunks.pop_front();
    }

    // The stream has stopped on its own (the device failed): nothing more will play.
    void ReportAll()
    {
        for (Chunk& c : chunks) {
            if (c.done)
                PostNotice(c.done);
            c.done = nullptr;
        }
        chunks.clear();
    }

    bool HasUnreported(std::uintptr_t handle)
    {
        return std::any_of(chunks.begin(), chunks.end(), [handle](const Chunk& c) { return c.done && c.owner == handle; });
    }
};

int Play(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user)
{
    auto* s = static_cast<OutputStream*>(user);
    auto* out = static_cast<std::int16_t*>(output);
    std::lock_guard<std::mutex> guard(s->lock);
    auto next = [s](std::int16_t& x) { return s->NextSample(x); };
    for (unsigned long i = 0; i < frames; ++i) {
        std::int16_t v = 0;
        if (!s->paused && !(s->resample ? s->resampler.Pull(next, &v) : next(v)))
            v = 0;
        for (int ch = 0; ch < s->shape.channels; ++ch)
            *out++ = v;
    }
    s->lastFrames = frames;
    if (!s->paused)
        s->Report();
    return paContinue;
}

void Finished(void* user)
{
    auto* s = static_cast<OutputStream*>(user);
    std::lock_guard<std::mutex> guard(s->lock);
    s->ReportAll();
}

struct OutputHandle {
    HWND window = nullptr;
    OutputStream* stream = nullptr;
    bool paused = false;
    std::vector<Notice*> held;  // MM_WOM_DONE that reached the relay while paused
};

// Under HostLock.
std::vector<std::unique_ptr<OutputStream>> streams;
std::map<std::uintptr_t, OutputHandle> handles;

OutputHandle* Find(HWAVEOUT h)
{
    auto it = handles.find(reinterpret_cast<std::uintptr_t>(h));
    return it == handles.end() ? nullptr : &it->second;
}

bool Drained(OutputStream& s)
{
    std::lock_guard<std::mutex> guard(s.lock);
    return s.chunks.empty();
}

// Closes unowned streams that match, after their last sound has played (bounded wait).
void Retire(bool (*match)(OutputStream&, PaDeviceIndex), PaDeviceIndex device)
{
    for (auto it = streams.begin(); it != streams.end();) {
        OutputStream& s = **it;
        bool idle;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            idle = s.owner == 0;
        }
        if (!idle || !match(s, device)) {
            ++it;
            continue;
        }
        auto limit = Clock::now() + kDrainLimit;
        while (!Drained(s) && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Pa_StopStream(s.pa);
        Pa_CloseStream(s.pa);
        it = streams.erase(it);
    }
}

OutputStream* FindIdle(PaDeviceIndex device, DWORD rate)
{
    for (auto& s : streams) {
        std::lock_guard<std::mutex> guard(s->lock);
        if (s->owner == 0 && s->device == device && s->rate == rate && Pa_IsStreamActive(s->pa) == 1)
            return s.get();
    }
    return nullptr;
}

MMRESULT OpenStream(PaDeviceIndex device, DWORD rate, const StreamShape& shape, OutputStream** result)
{
    auto s = std::make_unique<OutputStream>();
    s->device = device;
    s->rate = rate;
    s->shape = shape;
    s->resample = shape.deviceRate != rate;
    s->resampler.SetRates(rate, shape.deviceRate);
    PaStreamParameters p = Parameters(device, false, shape.channels);
    PaError e = Pa_OpenStream(&s->pa, nullptr, &p, shape.deviceRate, paFramesPerBufferUnspecified,
                              paClipOff | paDitherOff, Play, s.get());
    if (e != paNoError)
        return ResultFromPaError(e);
    Pa_SetStreamFinishedCallback(s->pa, Finished);
    e = Pa_StartStream(s->pa);
    if (e != paNoError) {
        Pa_CloseStream(s->pa);
        return ResultFromPaError(e);
    }
    *result = s.get();
    streams.push_back(std::move(s));
    return MMSYSERR_NOERROR;
}

}  // namespace

bool sound::OutputHandleOpen(std::uintptr_t handle)
{
    std::lock_guard<std::mutex> guard(HostLock());
    return handles.count(handle) != 0;
}

bool sound::HoldWhilePaused(Notice* notice)
{
    std::lock_guard<std::mutex> guard(HostLock());
    auto it = handles.find(notice->handle);
    if (!notice->markDone || it == handles.end() || !it->second.paused)
        return false;
    it->second.held.push_back(notice);
    return true;
}

void sound::CloseIdleOutputStreams(bool all)
{
    static bool (*const any)(OutputStream&, PaDeviceIndex) = [](OutputStream&, PaDeviceIndex) { return true; };
    static bool (*const expired)(OutputStream&, PaDeviceIndex) = [](OutputStream& s, PaDeviceIndex) {
        std::lock_guard<std::mutex> g(s.lock);
        return s.chunks.empty() && Clock::now() - s.idleSince > kKeepAlive;
    };
    Retire(all ? any : expired, paNoDevice);
}

std::size_t OpenOutputStreams()
{
    std::lock_guard<std::mutex> guard(HostLock());
    return streams.size();
}

bool sound::OutputInUse() { return !handles.empty() || !streams.empty(); }

void CloseIdleWaveStreams()
{
    std::lock_guard<std::mutex> guard(HostLock());
    CloseIdleOutputStreams(true);
}

MMRESULT waveOutOpen(HWAVEOUT* handle, UINT id, const WAVEFORMAT* format, DWORD_PTR callback, DWORD_PTR, DWORD flags)
{
    return OpenDevice(false, handle, id, format, callback, flags, [&](PaDeviceIndex device, HWND window, Outbox& outbox) {
        DWORD rate = format->nSamplesPerSec;
        OutputStream* stream = FindIdle(device, rate);
        if (flags & WAVE_FORMAT_QUERY) {
            StreamShape shape;
            return stream || ChooseShape(device, false, rate, &shape) ? MMSYSERR_NOERROR : WAVERR_BADFORMAT;
        }
        if (!stream) {
            // Free the device first: a hw: device takes one stream at a time.
            Retire([](OutputStream& s, PaDeviceIndex d) { return s.device == d; }, device);
            StreamShape shape;
            if (!ChooseShape(device, false, rate, &shape))
                return WAVERR_BADFORMAT;
            if (MMRESULT r = OpenStream(device, rate, shape, &stream); r != MMSYSERR_NOERROR)
                return r;
        }
        PrepareRelay();
        std::uintptr_t value = NewHandleValue();
        {
            std::lock_guard<std::mutex> g(stream->lock);
            stream->owner = value;
            stream->paused = false;
            stream->played = 0;
        }
        OutputHandle& o = handles[value];
        o.window = window;
        o.stream = stream;
        *handle = reinterpret_cast<HWAVEOUT>(value);
        outbox.push_back(NewNotice(window, MM_WOM_OPEN, value, nullptr, true, false));
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveOutPrepareHeader(HWAVEOUT h, WAVEHDR* hdr, UINT)
{
    return OnHandle(h, Find, [hdr](OutputHandle&, Outbox&) { return PrepareHeader(hdr); });
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT h, WAVEHDR* hdr, UINT)
{
    return OnHandle(h, Find, [hdr](OutputHandle&, Outbox&) { return UnprepareHeader(hdr); });
}

MMRESULT waveOutWrite(HWAVEOUT h, WAVEHDR* hdr, UINT)
{
    return OnHandle(h, Find, [h, hdr](OutputHandle& o, Outbox&) {
        MMRESULT r = CheckQueueable(hdr);
        if (r != MMSYSERR_NOERROR)
            return r;
        Chunk c;
        try {
            c.bytes.assign(hdr->lpData, hdr->lpData + hdr->dwBufferLength);
        } catch (const std::bad_alloc&) {
            return MMSYSERR_NOMEM;
        }
        auto value = reinterpret_cast<std::uintptr_t>(h);
        c.owner = value;
        c.done = NewNotice(o.window, MM_WOM_DONE, value, hdr, true, true);
        MarkQueued(hdr);
        bool running = Pa_IsStreamActive(o.stream->pa) == 1;
        std::lock_guard<std::mutex> g(o.stream->lock);
        o.stream->chunks.push_back(std::move(c));
        if (!running)
            o.stream->ReportAll();  // a failed device still gives every buffer back
        return MMSYSERR_NOERROR;
    });
}

static MMRESULT SetPaused(HWAVEOUT h, bool paused)
{
    return OnHandle(h, Find, [paused](OutputHandle& o, Outbox& outbox) {
        o.paused = paused;
        if (!paused)
            outbox.swap(o.held);
        std::lock_guard<std::mutex> g(o.stream->lock);
        o.stream->paused = paused;
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveOutPause(HWAVEOUT h) { return SetPaused(h, true); }
MMRESULT waveOutRestart(HWAVEOUT h) { return SetPaused(h, false); }

MMRESULT waveOutReset(HWAVEOUT h)
{
    return OnHandle(h, Find, [h](OutputHandle& o, Outbox& outbox) {
        outbox.swap(o.held);  // the earlier buffers first
        for (Notice* n : outbox) {
            MarkDone(n->hdr);
            n->markDone = false;  // returned: not to be held again
        }
        {
            OutputStream& s = *o.stream;
            std::lock_guard<std::mutex> g(s.lock);
            for (Chunk& c : s.chunks) {
                if (c.done) {
                    MarkDone(c.done->hdr);
                    c.done->markDone = false;
                    outbox.push_back(c.done);
                }
            }
            s.chunks.clear();
            s.played = 0;
            s.resampler.Reset();
        }
        // Reports the stream posted before the reset are returned buffers too.
        MarkPostedDone(reinterpret_cast<std::uintptr_t>(h), true);
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveOutGetPosition(HWAVEOUT h, MMTIME* time, UINT)
{
    return OnHandle(h, Find, [time](OutputHandle& o, Outbox&) {
        DWORD played;
        {
            std::lock_guard<std::mutex> g(o.stream->lock);
            played = o.stream->played;
        }
        return SetTime(time, played, o.stream->rate);
    });
}

MMRESULT waveOutClose(HWAVEOUT h)
{
    return OnHandle(h, Find, [h](OutputHandle& o, Outbox& outbox) {
        auto value = reinterpret_cast<std::uintptr_t>(h);
        {
            OutputStream& s = *o.stream;
            std::lock_guard<std::mutex> g(s.lock);
            if (s.HasUnreported(value) || !o.held.empty())
                return WAVERR_STILLPLAYING;
            s.owner = 0;
            s.paused = false;
            s.idleSince = Clock::now();
        }
        MarkPostedDone(value, true);
        outbox.push_back(NewNotice(o.window, MM_WOM_CLOSE, value, nullptr, true, false));
        handles.erase(value);
        return MMSYSERR_NOERROR;
    });
}
