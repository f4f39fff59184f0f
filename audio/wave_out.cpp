// The wave output device: buffers copied into chunks that a PortAudio stream plays.
//
// A stream outlives the handle that opened it: waveOutClose keeps it running for a moment, and
// the next open at the same device and rate takes it over, so that one block follows another
// without a gap. A buffer is reported done (MM_WOM_DONE) slightly before its last byte is taken,
// which gives the caller the time to close, open and write the next one; while the device is
// paused, a report on its way is held back until the restart. A pause (and a reset) stops the
// stream, dropping what the device holds, and starts it again; a pause keeps the frames the device
// had not yet played, which the restart plays first.
//
// The stream callback takes no lock and allocates nothing. A chunk, made on the calling thread,
// reaches it through a ring and comes back through another twice: when it is within the lead of
// its end (the report) and when it is played out (to be freed). The callback raises a wake-up;
// the calling thread then takes what came back and posts the messages, in order.
#include "audio/resampler.h"
#include "audio/sound_host.h"
#include "audio/spsc_ring.h"
#include "audio/wave_seam.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <thread>
#include <vector>

using namespace sound;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto KEEP_ALIVE = std::chrono::milliseconds(1000);
constexpr auto QUIET_LIMIT = std::chrono::milliseconds(1000);  // longest wait for a stream's last sound
constexpr double QUIET_MARGIN = 0.02;                          // seconds after it reached the device
constexpr std::size_t RING_SLOTS = 256;                        // buffers on their way to a stream
constexpr std::size_t STAGE = 256;                             // input samples converted at a time
constexpr std::size_t CONVERTED = 1024;                        // output samples converted at a time
// The device cycle: each callback wakes the stream's threads and the sound server's, so it is as
// long as a start heard within 50 ms allows.
constexpr double CYCLE = 0.03;  // seconds

struct Chunk {
    std::unique_ptr<BYTE[]> bytes;  // the caller's buffer, copied at write
    std::size_t size = 0;
    std::uint64_t serial = 0;
    std::uint32_t epoch = 0;   // the position epoch it counts in
    std::uintptr_t owner = 0;  // calling thread
    Notice* done = nullptr;    // calling thread: MM_WOM_DONE, until posted
    std::size_t pos = 0;       // callback
    bool reported = false;     // callback
};

struct Event {
    Chunk* chunk = nullptr;
    bool playedOut = false;  // otherwise: within the lead of its end
};

int outputWake = -1;  // set before the first stream starts

struct OutputStream {
    PaStream* pa = nullptr;
    PaDeviceIndex device = paNoDevice;
    DWORD rate = 0;
    StreamShape shape;
    bool resample = false;
    double latency = 0;  // the device's, in seconds

    // The calling thread's, under HostLock.
    std::deque<Chunk*> inFlight;  // written and not yet played out, in order
    std::uint64_t lastSerial = 0;
    std::uint64_t written = 0;  // bytes written
    bool pauseKept = false;     // a pause stopped the stream and kept what was unheard
    std::uint32_t epoch = 0;
    std::uintptr_t owner = 0;
    Clock::time_point idleSince;

    // Shared with the callback.
    SpscRing<Chunk*, RING_SLOTS> toPlay;
    SpscRing<Event, 4 * RING_SLOTS> events;     // at most two a chunk, taken before each write
    std::atomic<std::uint64_t> position{0};     // epoch << 32 | bytes played of that epoch's buffers
    std::atomic<std::uint64_t> flushSerial{0};  // chunks up to this serial are dropped
    std::atomic<bool> paused{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> restarting{false};  // stopped on purpose, to be started again
    std::atomic<double> soundEnd{0};      // stream time when the last sample taken went to the device
    std::atomic<std::uint64_t> taken{0};  // bytes written that the device has taken (or dropped)

    // The callback's own.
    std::uint64_t seenFlush = 0;
    std::uint64_t takenOwn = 0;  // bytes taken from the queue, into the converter's stage too
    bool filling = true;         // the device's buffer is being filled at the start, faster than it plays
    std::size_t framesOut = 0;   // frames given to the device while filling
    Resampler resampler;
    float stage[STAGE] = {};
    std::size_t stageUsed = 0, stageFill = 0;
    std::size_t zerosFed = 0;      // silence fed to the converter since the last input
    std::size_t zerosToQuiet = 0;  // enough silence to have flushed the converter
    float converted[CONVERTED] = {};
    // The frames last given to the device, to give again those a pause kept from being heard.
    std::vector<std::int16_t> given;          // a ring of whole frames, sized at the open
    std::size_t givenAt = 0, givenCount = 0;  // next sample to write; frames held
    double heardEnd = 0;                      // seconds on the steady clock when the last frame given is heard, or 0
    std::vector<std::int16_t> replay;         // what a pause kept back, to play first at the restart
    std::size_t replayAt = 0;                 // in frames
    std::atomic<std::size_t> replayLeft{0};   // frames; read by the calling thread too

    ~OutputStream()
    {
        for (Chunk* c : inFlight)
            delete c;
    }

    void Count(const Chunk* c, std::size_t n)
    {
        std::uint64_t v = position.load(std::memory_order_relaxed);
        while ((v >> 32) == c->epoch &&
               !position.compare_exchange_weak(v, (v & ~0xFFFFFFFFull) | ((v + n) & 0xFFFFFFFFull)))
            ;
    }

    // Takes up to max bytes of the queued chunks, in order, handing each to put.
    template <class Put>
    std::size_t Take(std::size_t max, Put put)
    {
        std::size_t got = 0;
        for (std::size_t i = 0; i < toPlay.Size() && got < max; ++i) {
            Chunk* c = toPlay.At(i);
            std::size_t n = std::min(max - got, c->size - c->pos);
            for (std::size_t k = 0; k < n; ++k)
                put(c->bytes[c->pos + k]);
            c->pos += n;
            Count(c, n);
            got += n;
        }
        takenOwn += got;
        return got;
    }

    // Drops the chunks a reset has flushed; true when a reset was met.
    bool Flush()
    {
        std::uint64_t f = flushSerial.load(std::memory_order_acquire);
        if (f == seenFlush)
            return false;
        while (toPlay.Size() > 0 && toPlay.At(0)->serial <= f) {
            // Read before it is handed back: the calling thread may free it as soon as it is.
            Chunk* c = toPlay.At(0);
            const std::size_t rest = c->size - c->pos;
            if (!events.Push({c, true}))
                return true;  // the rest at the next callback
            takenOwn += rest;
            toPlay.Pop();
        }
        seenFlush = f;
        replayLeft.store(0, std::memory_order_relaxed);  // a reset drops what a pause kept back too
        resampler.Reset();
        stageUsed = stageFill = 0;
        zerosFed = zerosToQuiet;
        return true;
    }

    // Fills frames of out; returns how many frames hold sound (the rest is left to the caller).
    std::size_t FillDirect(std::int16_t* out, std::size_t frames)
    {
        int channels = shape.channels;
        return Take(frames, [&out, channels](BYTE b) {
            std::int16_t v = SampleFromByte(b);
            for (int ch = 0; ch < channels; ++ch)
                *out++ = v;
        });
    }

    // Takes new input only once the converter has given all it can of what it holds, so that it
    // holds no more than a stage beyond its filter.
    std::size_t FillConverted(std::int16_t* out, std::size_t frames)
    {
        std::size_t made = 0;
        while (made < frames) {
            std::size_t used = 0, got = 0;
            resampler.Process(stage + stageUsed, stageFill - stageUsed, converted, std::min(frames - made, CONVERTED),
                              &used, &got);
            stageUsed += used;
            for (std::size_t k = 0; k < got; ++k) {
                std::int16_t v = SampleFromFloat(converted[k]);
                for (int ch = 0; ch < shape.channels; ++ch)
                    *out++ = v;
            }
            made += got;
            if (got > 0 || used > 0)
                continue;
            if (stageUsed < stageFill)
                break;  // the converter takes nothing: give up for this callback
            stageUsed = 0;
            stageFill = Take(STAGE, [this, i = std::size_t{0}](BYTE b) mutable { stage[i++] = FloatFromByte(b); });
            if (stageFill > 0) {
                zerosFed = 0;
            } else if (zerosFed < zerosToQuiet) {
                // The device plays silence now: so does the converter, which lets its tail out.
                std::fill(stage, stage + STAGE, 0.0f);
                stageFill = STAGE;
                zerosFed += STAGE;
            } else {
                break;
            }
        }
        return made;
    }

    // While a new stream fills the device's buffer, callbacks come back to back: a short first
    // buffer would be followed by filler before the caller can write the next one. So the
    // frames of filling still to come that the queue cannot cover are given silence before the
    // first sound, so that the queued samples end with the filling. Paced callbacks after it find
    // the caller's next buffer as usual.
    std::size_t LeadingSilence(const PaStreamCallbackTimeInfo* time, std::size_t frames)
    {
        if (!filling)
            return 0;
        double ahead = time->outputBufferDacTime - time->currentTime;  // what the device holds
        framesOut += frames;
        // Full, or a device that gives no times or fills without end (a file): no more filling.
        if (time->outputBufferDacTime <= 0 || ahead >= latency ||
            static_cast<double>(framesOut) > (latency * shape.deviceRate) + 2.0 * static_cast<double>(frames)) {
            filling = false;
            return 0;
        }
        double queued = static_cast<double>(replayLeft.load(std::memory_order_relaxed)) * rate / shape.deviceRate;
        for (std::size_t i = 0; i < toPlay.Size(); ++i)
            queued += static_cast<double>(toPlay.At(i)->size - toPlay.At(i)->pos);
        if (queued == 0)
            return 0;
        double period = static_cast<double>(frames) / shape.deviceRate;
        double toFill = (latency + period - ahead) * shape.deviceRate;
        double short_ = toFill - queued * shape.deviceRate / rate;
        return short_ <= 0 ? 0 : std::min(frames, static_cast<std::size_t>(short_));
    }

    // Gives what a pause kept back first; returns the frames filled.
    std::size_t Replay(std::int16_t* out, std::size_t frames)
    {
        std::size_t n = std::min(frames, replayLeft.load(std::memory_order_relaxed));
        std::copy_n(replay.data() + replayAt * shape.channels, n * shape.channels, out);
        replayAt += n;
        replayLeft.store(replayLeft.load(std::memory_order_relaxed) - n, std::memory_order_relaxed);
        return n;
    }

    // Keeps the frames given to the device that it had not played by `now`, the steady clock's
    // time as it stopped: they play first when the stream goes on. Only while no callback runs.
    void KeepUnheard(double now)
    {
        double unheard = (heardEnd - now) * shape.deviceRate;
        std::size_t n = unheard <= 0 ? 0 : std::min(givenCount, static_cast<std::size_t>(unheard));
        // Still unplayed from an earlier pause: after these, as the device would have played them.
        std::size_t rest = std::min(replayLeft.load(), replay.size() / shape.channels - n);
        std::memmove(replay.data() + n * shape.channels, replay.data() + replayAt * shape.channels,
                     rest * shape.channels * sizeof(std::int16_t));
        std::size_t ringFrames = given.size() / shape.channels;
        std::size_t from = (givenAt / shape.channels + ringFrames - n) % ringFrames;
        for (std::size_t i = 0; i < n; ++i) {
            const std::int16_t* frame = given.data() + ((from + i) % ringFrames) * shape.channels;
            std::copy_n(frame, shape.channels, replay.data() + i * shape.channels);
        }
        replayAt = 0;
        replayLeft.store(n + rest);
        givenCount = 0;
    }

    // Remembers the frames given, and when the last of them is heard.
    void Given(const std::int16_t* out, std::size_t frames, const PaStreamCallbackTimeInfo* time)
    {
        std::size_t samples = frames * shape.channels;
        for (std::size_t i = samples > given.size() ? samples - given.size() : 0; i < samples; ++i) {
            given[givenAt] = out[i];
            givenAt = (givenAt + 1) % given.size();
        }
        givenCount = std::min(givenCount + frames, given.size() / shape.channels);
        // A device that holds nothing before this buffer (a file) plays what it is given at once.
        double delay = time->outputBufferDacTime > 0 ? time->outputBufferDacTime - time->currentTime : 0;
        double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
        heardEnd = delay > 0 ? now + delay + static_cast<double>(frames) / shape.deviceRate : 0;
    }

    // Reports each buffer, in order, once what is left up to its end is within the lead: two
    // callbacks' worth and 2 ms, at least 10 ms. Hands back the buffers played out.
    bool Report(std::size_t frames)
    {
        double lead = std::max(2.0 * frames * rate / shape.deviceRate + 0.002 * rate, 0.010 * rate);
        bool any = false;
        double left = 0;
        for (std::size_t i = 0; i < toPlay.Size(); ++i) {
            Chunk* c = toPlay.At(i);
            left += static_cast<double>(c->size - c->pos);
            if (c->reported)
                continue;
            if (left > lead || !events.Push({c, false}))
                break;
            c->reported = true;
            any = true;
        }
        while (toPlay.Size() > 0 && toPlay.At(0)->reported && toPlay.At(0)->pos == toPlay.At(0)->size) {
            if (!events.Push({toPlay.At(0), true}))
                break;
            toPlay.Pop();
            any = true;
        }
        return any;
    }
};

int Play(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags,
         void* user)
{
    ProbeCallback(true);
    auto* s = static_cast<OutputStream*>(user);
    auto* out = static_cast<std::int16_t*>(output);
    bool wake = s->Flush();
    std::size_t made = 0;
    bool paused = s->paused.load(std::memory_order_acquire);
    if (!paused) {
        std::size_t silence = s->LeadingSilence(time, frames);
        std::fill(out, out + silence * s->shape.channels, std::int16_t{0});
        std::size_t kept = s->Replay(out + silence * s->shape.channels, frames - silence);
        std::int16_t* rest = out + (silence + kept) * s->shape.channels;
        std::size_t left = frames - silence - kept;
        made = silence + kept + (s->resample ? s->FillConverted(rest, left) : s->FillDirect(rest, left));
        if (made > silence) {
            s->filling = false;  // once sound has begun, silence would break it
            s->soundEnd.store(time->currentTime + static_cast<double>(frames) / s->shape.deviceRate,
                              std::memory_order_relaxed);
        }
    }
    std::fill(out + made * s->shape.channels, out + frames * s->shape.channels, std::int16_t{0});
    if (!paused)
        s->Given(out, frames, time);
    if (!paused && s->Report(frames))
        wake = true;
    // What waits in the converter's stage is not yet sounding.
    s->taken.store(s->takenOwn - (s->stageFill - s->stageUsed), std::memory_order_release);
    if (wake)
        RaiseWake(outputWake);
    ProbeCallback(false);
    return paContinue;
}

// The stream has stopped on its own (the device failed): nothing more will play.
void Finished(void* user)
{
    ProbeCallback(true);
    auto* s = static_cast<OutputStream*>(user);
    if (!s->restarting.load()) {
        s->finished.store(true);
        RaiseWake(outputWake);
    }
    ProbeCallback(false);
}

struct OutputHandle {
    HWND window = nullptr;
    OutputStream* stream = nullptr;
    bool paused = false;
    std::vector<Notice*> held;  // MM_WOM_DONE that reached the relay while paused
};

// Under HostLock.
std::vector<std::unique_ptr<OutputStream>> streams;
DWORD extraSoundLeft = 0;  // the test seam's
std::map<std::uintptr_t, OutputHandle> handles;

OutputHandle* Find(HWAVEOUT h)
{
    auto it = handles.find(reinterpret_cast<std::uintptr_t>(h));
    return it == handles.end() ? nullptr : &it->second;
}

void Post(Chunk* c, Outbox& outbox)
{
    if (c->done)
        outbox.push_back(c->done);
    c->done = nullptr;
}

// Takes what the callback handed back: reports to post, chunks to free.
void Service(OutputStream& s, Outbox& outbox)
{
    Event e;
    while (s.events.Pop(&e)) {
        Post(e.chunk, outbox);
        if (e.playedOut) {
            auto it = std::find(s.inFlight.begin(), s.inFlight.end(), e.chunk);
            if (it != s.inFlight.end())
                s.inFlight.erase(it);
            delete e.chunk;
        }
    }
    if (s.finished.load())
        for (Chunk* c : s.inFlight)
            Post(c, outbox);  // a failed device still gives every buffer back
}

void ServiceAll()
{
    Locked([](Outbox& outbox) {
        for (auto& s : streams)
            Service(*s, outbox);
        return MMSYSERR_NOERROR;
    });
}

// All it held has been played and has had the time to be heard, or it plays no more.
bool Quiet(OutputStream& s)
{
    if (s.finished.load() || Pa_IsStreamActive(s.pa) != 1)
        return true;
    return s.inFlight.empty() && Pa_GetStreamTime(s.pa) >= s.soundEnd.load() + s.latency + QUIET_MARGIN;
}

using Match = bool (*)(OutputStream&, PaDeviceIndex, DWORD);

// Closes the unowned streams that match and are quiet, or all that match when forced (HostLock).
// True when one that matches is left waiting for its last sound.
bool CloseStreams(Match match, PaDeviceIndex device, DWORD rate, bool force, Outbox& outbox)
{
    bool waiting = false;
    for (auto it = streams.begin(); it != streams.end();) {
        OutputStream& s = **it;
        if (s.owner != 0 || !match(s, device, rate)) {
            ++it;
            continue;
        }
        Service(s, outbox);
        if (!force && !Quiet(s)) {
            waiting = true;
            ++it;
            continue;
        }
        Pa_AbortStream(s.pa);
        Pa_CloseStream(s.pa);
        it = streams.erase(it);
    }
    return waiting;
}

// The same, waiting without HostLock for their last sound (at most a second), then closing them.
void SettleStreams(Match match, PaDeviceIndex device, DWORD rate)
{
    auto limit = Clock::now() + QUIET_LIMIT;
    for (;;) {
        bool force = Clock::now() >= limit;
        bool waiting = false;
        Locked([&](Outbox& outbox) {
            waiting = CloseStreams(match, device, rate, force, outbox);
            return MMSYSERR_NOERROR;
        });
        if (!waiting)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool AnyStream(OutputStream&, PaDeviceIndex, DWORD) { return true; }
bool OtherRateOnDevice(OutputStream& s, PaDeviceIndex device, DWORD rate)
{
    return s.device == device && s.rate != rate;
}

OutputStream* FindIdle(PaDeviceIndex device, DWORD rate)
{
    for (auto& s : streams)
        if (s->owner == 0 && s->device == device && s->rate == rate && !s->finished.load() &&
            Pa_IsStreamActive(s->pa) == 1)
            return s.get();
    return nullptr;
}

MMRESULT OpenStream(PaDeviceIndex device, DWORD rate, const StreamShape& shape, OutputStream** result)
{
    std::unique_ptr<OutputStream> s;
    try {
        s = std::make_unique<OutputStream>();
    } catch (const std::bad_alloc&) {
        return MMSYSERR_NOMEM;
    }
    s->device = device;
    s->rate = rate;
    s->shape = shape;
    s->resample = shape.deviceRate != rate;
    if (s->resample && !s->resampler.Open(rate, shape.deviceRate))
        return WAVERR_BADFORMAT;
    // Enough silence to flush the converter's filter: 100 ms of input is well beyond its length.
    s->zerosToQuiet = static_cast<std::size_t>(0.1 * rate) + STAGE;
    s->zerosFed = s->zerosToQuiet;
    if (outputWake < 0)
        outputWake = AddWakeHandler(ServiceAll);
    PaStreamParameters p = Parameters(device, false, shape.channels);
    PaError e =
        Pa_OpenStream(&s->pa, nullptr, &p, shape.deviceRate, static_cast<unsigned long>(CYCLE * shape.deviceRate),
                      paClipOff | paDitherOff, Play, s.get());
    if (e != paNoError)
        return ResultFromPaError(e);
    if (const PaStreamInfo* info = Pa_GetStreamInfo(s->pa))
        s->latency = info->outputLatency;
    try {
        // What the device may hold: its latency and a generous buffer, a second at least.
        auto frames = static_cast<std::size_t>((std::max(s->latency, 0.5) + 0.5) * shape.deviceRate);
        s->given.assign(frames * shape.channels, 0);
        s->replay.assign(frames * shape.channels, 0);
    } catch (const std::bad_alloc&) {
        Pa_CloseStream(s->pa);
        return MMSYSERR_NOMEM;
    }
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

// Silences at once what the device still holds of the stream's sound (which would otherwise
// play on for its latency after a Stop): the stream is stopped, dropping it, and started again.
// The stream is stopped, dropping what the device holds, and started again; `stopped` runs in
// between, while no callback runs, with the steady clock's time as it stopped.
template <class Stopped>
void RestartStream(OutputStream& s, Stopped stopped)
{
    s.restarting.store(true);
    const Clock::time_point asked = Clock::now();
    Pa_AbortStream(s.pa);
    // The device falls silent while the abort runs (it ends the callbacks, then drops what the
    // device holds): the middle of it is nearer that moment than either end.
    stopped(std::chrono::duration<double>((asked + (Clock::now() - asked) / 2).time_since_epoch()).count());
    // The callback's side starts afresh, filling the device again.
    s.filling = true;
    s.framesOut = 0;
    PaError e = Pa_StartStream(s.pa);
    s.restarting.store(false);
    if (e != paNoError) {
        s.finished.store(true);  // a failed device: closed at the next open
        RaiseWake(outputWake);
    }
}

void DropHeldSound(OutputStream& s)
{
    if (!Quiet(s))  // otherwise nothing is sounding, or the stream plays no more
        RestartStream(s, [](double) {});
}

// A new position epoch: the callback counts only the buffers written in it.
void NewEpoch(OutputStream& s)
{
    ++s.epoch;
    s.position.store(static_cast<std::uint64_t>(s.epoch) << 32);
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

void sound::CloseIdleOutputStreams(bool all, Outbox& outbox)
{
    static const Match expired = [](OutputStream& s, PaDeviceIndex, DWORD) {
        return Clock::now() - s.idleSince > KEEP_ALIVE;
    };
    CloseStreams(all ? AnyStream : expired, paNoDevice, 0, false, outbox);
}

void sound::SettleOutputStreams() { SettleStreams(AnyStream, paNoDevice, 0); }

std::size_t OpenOutputStreams()
{
    std::lock_guard<std::mutex> guard(HostLock());
    return streams.size();
}

bool sound::OutputInUse() { return !handles.empty() || !streams.empty(); }

void CloseIdleWaveStreams() { SettleOutputStreams(); }

void AddSoundLeft(unsigned ms)
{
    std::lock_guard<std::mutex> guard(HostLock());
    extraSoundLeft = ms;
}

MMRESULT waveOutOpen(HWAVEOUT* handle, UINT id, const WAVEFORMAT* format, DWORD_PTR callback, DWORD_PTR, DWORD flags)
{
    // A stream at another rate on the device goes once its last sound is heard (a hw: device takes
    // one stream at a time); the wait holds no lock.
    if (format && !(flags & WAVE_FORMAT_QUERY)) {
        PaDeviceIndex device = paNoDevice;
        bool found;
        {
            std::lock_guard<std::mutex> guard(HostLock());
            found = DeviceAt(false, id, &device);
        }
        if (found)
            SettleStreams(OtherRateOnDevice, device, format->nSamplesPerSec);
    }
    return OpenDevice(false, handle, id, format, callback, flags,
                      [&](PaDeviceIndex device, HWND window, Outbox& outbox) {
                          DWORD rate = format->nSamplesPerSec;
                          OutputStream* stream = FindIdle(device, rate);
                          if (flags & WAVE_FORMAT_QUERY) {
                              StreamShape shape;
                              return stream ? MMSYSERR_NOERROR : ChooseShape(device, false, rate, &shape);
                          }
                          if (!stream) {
                              // Free the device first: what is left of another rate, and a stream that failed.
                              CloseStreams([](OutputStream& s, PaDeviceIndex d, DWORD) { return s.device == d; },
                                           device, rate, true, outbox);
                              StreamShape shape;
                              if (MMRESULT r = ChooseShape(device, false, rate, &shape); r != MMSYSERR_NOERROR)
                                  return r;
                              if (MMRESULT r = OpenStream(device, rate, shape, &stream); r != MMSYSERR_NOERROR)
                                  return r;
                          }
                          PrepareRelay();
                          std::uintptr_t value = NewHandleValue();
                          stream->owner = value;
                          stream->paused.store(false);
                          stream->pauseKept = false;
                          NewEpoch(*stream);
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
    return OnHandle(h, Find, [h, hdr](OutputHandle& o, Outbox& outbox) {
        MMRESULT r = CheckQueueable(hdr);
        if (r != MMSYSERR_NOERROR)
            return r;
        OutputStream& s = *o.stream;
        Service(s, outbox);  // keeps the rings' counts within their sizes
        if (s.inFlight.size() >= RING_SLOTS - 1)
            return MMSYSERR_NOMEM;
        auto* c = new (std::nothrow) Chunk;
        if (!c)
            return MMSYSERR_NOMEM;
        c->bytes.reset(new (std::nothrow) BYTE[hdr->dwBufferLength ? hdr->dwBufferLength : 1]);
        if (!c->bytes) {
            delete c;
            return MMSYSERR_NOMEM;
        }
        std::copy(hdr->lpData, hdr->lpData + hdr->dwBufferLength, c->bytes.get());
        auto value = reinterpret_cast<std::uintptr_t>(h);
        c->size = hdr->dwBufferLength;
        s.written += c->size;
        c->serial = ++s.lastSerial;
        c->epoch = s.epoch;
        c->owner = value;
        c->done = NewNotice(o.window, MM_WOM_DONE, value, hdr, true, true);
        MarkQueued(hdr);
        s.inFlight.push_back(c);
        if (s.finished.load() || Pa_IsStreamActive(s.pa) != 1)
            Post(c, outbox);  // a failed device still gives every buffer back
        else
            s.toPlay.Push(c);  // room: inFlight holds what toPlay holds
        return MMSYSERR_NOERROR;
    });
}

// A pause silences at once what the device holds, keeping what it had not played to play first
// at the restart, which drops the silence the device took while paused: both are heard at once.
static MMRESULT SetPaused(HWAVEOUT h, bool paused)
{
    return OnHandle(h, Find, [paused](OutputHandle& o, Outbox& outbox) {
        OutputStream& s = *o.stream;
        if (paused == o.paused)
            return MMSYSERR_NOERROR;
        o.paused = paused;
        if (!paused)
            outbox.swap(o.held);
        bool sounding = paused ? !Quiet(s) : s.pauseKept || !s.inFlight.empty();
        if (sounding && !s.finished.load() && Pa_IsStreamActive(s.pa) == 1) {
            RestartStream(s, [&s, paused](double now) {
                if (paused)
                    s.KeepUnheard(now);
                s.paused.store(paused, std::memory_order_release);
            });
        } else {
            s.paused.store(paused, std::memory_order_release);
        }
        s.pauseKept = paused && sounding;
        if (!paused)
            Service(s, outbox);
        return MMSYSERR_NOERROR;
    });
}

MMRESULT waveOutPause(HWAVEOUT h) { return SetPaused(h, true); }
MMRESULT waveOutRestart(HWAVEOUT h) { return SetPaused(h, false); }

MMRESULT waveOutReset(HWAVEOUT h)
{
    return OnHandle(h, Find, [h](OutputHandle& o, Outbox& outbox) {
        outbox.swap(o.held);  // the earlier buffers first
        OutputStream& s = *o.stream;
        Service(s, outbox);
        for (Chunk* c : s.inFlight)
            Post(c, outbox);
        for (Notice* n : outbox) {
            if (n->hdr)
                MarkDone(n->hdr);
            n->markDone = false;  // returned: not to be held again
        }
        s.flushSerial.store(s.lastSerial, std::memory_order_release);
        NewEpoch(s);
        DropHeldSound(s);
        // Reports posted before the reset are returned buffers too.
        MarkPostedDone(reinterpret_cast<std::uintptr_t>(h), true);
        return MMSYSERR_NOERROR;
    });
}

DWORD waveOutGetSoundLeft(UINT id)
{
    std::lock_guard<std::mutex> guard(HostLock());
    PaDeviceIndex device;
    if (!DeviceAt(false, id, &device))
        return 0;
    double left = 0;
    for (auto& s : streams) {
        std::uint64_t taken = s->taken.load(std::memory_order_acquire);
        if (s->device != device || s->finished.load())
            continue;
        // What a pause kept back plays first.
        double kept = static_cast<double>(s->replayLeft.load(std::memory_order_relaxed)) / s->shape.deviceRate;
        std::uint64_t queued = s->written > taken ? s->written - taken : 0;
        left = std::max(left, static_cast<double>(queued) / s->rate + kept);
    }
    return static_cast<DWORD>(std::lround(left * 1000)) + extraSoundLeft;
}

MMRESULT waveOutGetPosition(HWAVEOUT h, MMTIME* time, UINT)
{
    return OnHandle(h, Find, [time](OutputHandle& o, Outbox&) {
        std::uint64_t v = o.stream->position.load();
        DWORD played = (v >> 32) == o.stream->epoch ? static_cast<DWORD>(v & 0xFFFFFFFFu) : 0;
        return SetTime(time, played, o.stream->rate);
    });
}

MMRESULT waveOutClose(HWAVEOUT h)
{
    return OnHandle(h, Find, [h](OutputHandle& o, Outbox& outbox) {
        auto value = reinterpret_cast<std::uintptr_t>(h);
        OutputStream& s = *o.stream;
        Service(s, outbox);
        bool unreported = std::any_of(s.inFlight.begin(), s.inFlight.end(),
                                      [value](const Chunk* c) { return c->done && c->owner == value; });
        if (unreported || !o.held.empty())
            return WAVERR_STILLPLAYING;
        s.owner = 0;
        s.paused.store(false);
        s.idleSince = Clock::now();
        MarkPostedDone(value, true);
        outbox.push_back(NewNotice(o.window, MM_WOM_CLOSE, value, nullptr, true, false));
        handles.erase(value);
        return MMSYSERR_NOERROR;
    });
}
