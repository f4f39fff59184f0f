// The wave input device: a PortAudio stream captures into a ring, and the ring is emptied into
// the caller's buffers on the thread that dispatches posted messages.
//
// Capture is in 16 bits (PortAudio's own 8-bit capture is broken) and converted to unsigned
// 8 bits at the caller's rate here. The ring keeps the input that arrives while the caller has
// no buffer queued, so nothing is lost while it renews its one buffer.
#include "audio/resampler.h"
#include "audio/sound_host.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

using namespace sound;

namespace {

constexpr std::size_t kRingBytes = 1 << 20;

struct InputHandle {
    std::uintptr_t value = 0;
    HWND window = nullptr;
    DWORD rate = 0;
    StreamShape shape;
    bool resample = false;
    PaStream* pa = nullptr;
    bool running = false;          // the stream is started (HostLock)
    std::deque<WAVEHDR*> queue;    // buffers queued by the caller (HostLock)

    std::mutex lock;  // the fields below are shared with the stream callback
    bool capturing = false;
    std::vector<BYTE> ring;
    std::size_t head = 0;
    std::size_t count = 0;
    DWORD captured = 0;  // bytes since the start or the last reset
    LinearResampler resampler;
    std::atomic<bool> notePending{false};

    void Put(BYTE b)
    {
        if (count == ring.size())
            return;  // the caller has not emptied the ring for a long while: drop
        ring[(head + count) % ring.size()] = b;
        ++count;
        ++captured;
    }
};

int Record(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user)
{
    auto* h = static_cast<InputHandle*>(user);
    const auto* in = static_cast<const std::int16_t*>(input);
    {
        std::lock_guard<std::mutex> guard(h->lock);
        if (!h->capturing || !in)
            return paContinue;
        for (unsigned long i = 0; i < frames; ++i) {
            std::int16_t v = in[i * h->shape.channels];
            if (h->shape.channels == 2)
                v = static_cast<std::int16_t>((v + in[i * 2 + 1]) / 2);
            if (h->resample)
                h->resampler.Push(v, [h](std::int16_t y) { h->Put(ByteFromSample(y)); });
            else
                h->Put(ByteFromSample(v));
        }
    }
    if (!h->notePending.exchange(true))
        PostInputArrived(h->value);
    return paContinue;
}

// Under HostLock.
std::map<std::uintptr_t, std::unique_ptr<InputHandle>> inputs;

InputHandle* Find(HWAVEIN h)
{
    auto it = inputs.find(reinterpret_cast<std::uintptr_t>(h));
    return it == inputs.end() ? nullptr : it->second.get();
}

void Complete(InputHandle& h, std::vector<Notice*>& outbox)
{
    WAVEHDR* hdr = h.queue.front();
    h.queue.pop_front();
    hdr->dwFlags = (hdr->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    outbox.push_back(NewNotice(h.window, MM_WIM_DATA, h.value, hdr, false, false));
}

// Moves captured bytes into the queued buffers; each buffer filled goes back to the caller.
void MoveInput(InputHandle& h, std::vector<Notice*>& outbox)
{
    std::lock_guard<std::mutex> guard(h.lock);
    while (!h.queue.empty()) {
        WAVEHDR* hdr = h.queue.front();
        while (hdr->dwBytesRecorded < hdr->dwBufferLength && h.count > 0) {
            std::size_t n = std::min<std::size_t>({hdr->dwBufferLength - hdr->dwBytesRecorded, h.count,
                                                   h.ring.size() - h.head});
            std::memcpy(hdr->lpData + hdr->dwBytesRecorded, h.ring.data() + h.head, n);
            hdr->dwBytesRecorded += static_cast<DWORD>(n);
            h.head = (h.head + n) % h.ring.size();
            h.count -= n;
        }
        if (hdr->dwBytesRecorded < hdr->dwBufferLength)
            break;
        Complete(h, outbox);
    }
}

void Post(std::vector<Notice*>& outbox)
{
    for (Notice* n : outbox)
        PostNotice(n);
    outbox.clear();
}

// Stops capturing and the stream; what was captured stays in the ring.
void Halt(InputHandle& h)
{
    {
        std::lock_guard<std::mutex> guard(h.lock);
        h.capturing = false;
    }
    if (h.running) {
        Pa_StopStream(h.pa);
        h.running = false;
    }
}

}  // namespace

bool sound::InputHandleOpen(std::uintptr_t handle)
{
    std::lock_guard<std::mutex> guard(HostLock());
    return inputs.count(handle) != 0;
}

void sound::DrainInput(std::uintptr_t handle)
{
    std::vector<Notice*> outbox;
    {
        std::lock_guard<std::mutex> guard(HostLock());
        auto it = inputs.find(handle);
        if (it == inputs.end())
            return;
        it->second->notePending = false;
        MoveInput(*it->second, outbox);
    }
    Post(outbox);
}

bool sound::InputInUse() { return !inputs.empty(); }

UINT waveInGetNumDevs()
{
    std::lock_guard<std::mutex> guard(HostLock());
    RecountDevices();
    return HostReady() ? static_cast<UINT>(InputDevices().size()) : 0;
}

MMRESULT waveInGetDevCaps(UINT id, WAVEINCAPS* caps, UINT size)
{
    std::lock_guard<std::mutex> guard(HostLock());
    if (!HostReady() || id >= InputDevices().size())
        return MMSYSERR_BADDEVICEID;
    if (!caps)
        return MMSYSERR_INVALPARAM;
    Caps c = DeviceCaps(InputDevices()[id]);
    WAVEINCAPS record{};
    record.vDriverVersion = c.version;
    std::memcpy(record.szPname, c.name, sizeof record.szPname);
    record.dwFormats = WAVE_FORMAT_1M08 | WAVE_FORMAT_2M08 | WAVE_FORMAT_4M08;
    record.wChannels = 1;
    std::memcpy(caps, &record, std::min<std::size_t>(size, sizeof record));
    return MMSYSERR_NOERROR;
}

MMRESULT waveInOpen(HWAVEIN* handle, UINT id, const WAVEFORMAT* format, DWORD_PTR callback, DWORD_PTR, DWORD flags)
{
    HWND window = nullptr;
    MMRESULT r = CheckOpenFlags(flags, callback, &window);
    if (r != MMSYSERR_NOERROR)
        return r;
    bool query = flags & WAVE_FORMAT_QUERY;
    if (!query && !handle)
        return MMSYSERR_INVALPARAM;
    if (!query)
        *handle = nullptr;
    std::vector<Notice*> outbox;
    {
        std::lock_guard<std::mutex> guard(HostLock());
        if (!HostReady() || id >= InputDevices().size())
            return MMSYSERR_BADDEVICEID;
        if ((r = CheckFormat(format)) != MMSYSERR_NOERROR)
            return r;
        PaDeviceIndex device = InputDevices()[id];
        auto h = std::make_unique<InputHandle>();
        h->rate = format->nSamplesPerSec;
        if (!ChooseShape(device, true, h->rate, &h->shape))
            return WAVERR_BADFORMAT;
        if (query)
            return MMSYSERR_NOERROR;
        h->resample = h->shape.deviceRate != h->rate;
        h->resampler.SetRates(h->shape.deviceRate, h->rate);
        try {
            h->ring.resize(kRingBytes);
        } catch (const std::bad_alloc&) {
            return MMSYSERR_NOMEM;
        }
        PrepareRelay();
        h->value = NewHandleValue();
        h->window = window;
        PaStreamParameters p = Parameters(device, true, h->shape.channels);
        PaError e = Pa_OpenStream(&h->pa, &p, nullptr, h->shape.deviceRate, paFramesPerBufferUnspecified,
                                  paClipOff | paDitherOff, Record, h.get());
        if (e != paNoError)
            return ResultFromPaError(e);
        *handle = reinterpret_cast<HWAVEIN>(h->value);
        outbox.push_back(NewNotice(window, MM_WIM_OPEN, h->value, nullptr, false, false));
        inputs[h->value] = std::move(h);
    }
    Post(outbox);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN h, WAVEHDR* hdr, UINT)
{
    std::lock_guard<std::mutex> guard(HostLock());
    if (!Find(h))
        return MMSYSERR_INVALHANDLE;
    if (!hdr)
        return MMSYSERR_INVALPARAM;
    hdr->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInUnprepareHeader(HWAVEIN h, WAVEHDR* hdr, UINT)
{
    std::lock_guard<std::mutex> guard(HostLock());
    if (!Find(h))
        return MMSYSERR_INVALHANDLE;
    if (!hdr)
        return MMSYSERR_INVALPARAM;
    if (hdr->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    hdr->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInAddBuffer(HWAVEIN h, WAVEHDR* hdr, UINT)
{
    std::vector<Notice*> outbox;
    {
        std::lock_guard<std::mutex> guard(HostLock());
        InputHandle* in = Find(h);
        if (!in)
            return MMSYSERR_INVALHANDLE;
        if (!hdr || (hdr->dwBufferLength && !hdr->lpData))
            return MMSYSERR_INVALPARAM;
        if (!(hdr->dwFlags & WHDR_PREPARED))
            return WAVERR_UNPREPARED;
        if (hdr->dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        hdr->dwBytesRecorded = 0;
        hdr->dwFlags = (hdr->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        in->queue.push_back(hdr);
        if (in->running)
            MoveInput(*in, outbox);  // what came in meanwhile
    }
    Post(outbox);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStart(HWAVEIN h)
{
    std::vector<Notice*> outbox;
    {
        std::lock_guard<std::mutex> guard(HostLock());
        InputHandle* in = Find(h);
        if (!in)
            return MMSYSERR_INVALHANDLE;
        if (in->running)
            return MMSYSERR_NOERROR;
        {
            std::lock_guard<std::mutex> g(in->lock);
            in->capturing = true;
        }
        PaError e = Pa_StartStream(in->pa);
        if (e != paNoError) {
            std::lock_guard<std::mutex> g(in->lock);
            in->capturing = false;
            return ResultFromPaError(e);
        }
        in->running = true;
        MoveInput(*in, outbox);  // a buffer of length 0 is full at once
    }
    Post(outbox);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStop(HWAVEIN h)
{
    std::vector<Notice*> outbox;
    {
        std::lock_guard<std::mutex> guard(HostLock());
        InputHandle* in = Find(h);
        if (!in)
            return MMSYSERR_INVALHANDLE;
        Halt(*in);
        MoveInput(*in, outbox);
        if (!in->queue.empty() && in->queue.front()->dwBytesRecorded > 0)
            Complete(*in, outbox);
    }
    Post(outbox);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInReset(HWAVEIN h)
{
    std::vector<Notice*> outbox;
    {
        std::lock_guard<std::mutex> guard(HostLock());
        InputHandle* in = Find(h);
        if (!in)
            return MMSYSERR_INVALHANDLE;
        Halt(*in);
        MoveInput(*in, outbox);  // the bytes captured until now go into the buffer being filled
        while (!in->queue.empty())
            Complete(*in, outbox);
        std::lock_guard<std::mutex> g(in->lock);
        in->head = in->count = 0;
        in->captured = 0;
        in->resampler.Reset();
    }
    Post(outbox);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInGetPosition(HWAVEIN h, MMTIME* time, UINT)
{
    std::lock_guard<std::mutex> guard(HostLock());
    InputHandle* in = Find(h);
    if (!in)
        return MMSYSERR_INVALHANDLE;
    if (!time)
        return MMSYSERR_INVALPARAM;
    DWORD captured;
    {
        std::lock_guard<std::mutex> g(in->lock);
        captured = in->captured;
    }
    if (time->wType == TIME_MS) {
        time->u.ms = static_cast<DWORD>(static_cast<std::uint64_t>(captured) * 1000 / in->rate);
    } else if (time->wType == TIME_SAMPLES) {
        time->u.sample = captured;
    } else {
        time->wType = TIME_BYTES;
        time->u.cb = captured;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveInClose(HWAVEIN h)
{
    std::vector<Notice*> outbox;
    {
        std::lock_guard<std::mutex> guard(HostLock());
        InputHandle* in = Find(h);
        if (!in)
            return MMSYSERR_INVALHANDLE;
        if (!in->queue.empty())
            return WAVERR_STILLPLAYING;
        Pa_CloseStream(in->pa);  // stops the callback first
        outbox.push_back(NewNotice(in->window, MM_WIM_CLOSE, in->value, nullptr, false, false));
        inputs.erase(in->value);
    }
    Post(outbox);
    return MMSYSERR_NOERROR;
}
