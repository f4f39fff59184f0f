// Fixed rings between one producer thread and one consumer thread, with no lock and no allocation
// after construction: how the sound callbacks and the calling thread hand each other work.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

// A ring of up to N - 1 values. The consumer may look at every value it has not yet popped.
template <class T, std::size_t N>
class SpscRing {
    static_assert(N >= 2 && (N & (N - 1)) == 0, "a power of two");

public:
    // Producer. False when the ring is full.
    bool Push(const T& value)
    {
        std::size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) == N - 1)
            return false;
        slots_[head & (N - 1)] = value;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // Consumer: how many values wait, the i-th of them (0 the oldest), and dropping the oldest.
    std::size_t Size() const { return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_relaxed); }
    T& At(std::size_t i) { return slots_[(tail_.load(std::memory_order_relaxed) + i) & (N - 1)]; }
    void Pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
    bool Pop(T* value)
    {
        if (Size() == 0)
            return false;
        *value = At(0);
        Pop();
        return true;
    }

private:
    T slots_[N] = {};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

// A ring of bytes whose size is fixed at construction; Reset only while neither side runs.
class ByteRing {
public:
    explicit ByteRing(std::size_t size) : bytes_(new unsigned char[size]), size_(size) {}

    // Producer: puts what fits of data[0, n), returns how much.
    std::size_t Write(const unsigned char* data, std::size_t n)
    {
        std::size_t head = head_.load(std::memory_order_relaxed);
        std::size_t room = size_ - (head - tail_.load(std::memory_order_acquire));
        n = n < room ? n : room;
        for (std::size_t i = 0; i < n;) {
            std::size_t at = (head + i) % size_;
            std::size_t run = size_ - at < n - i ? size_ - at : n - i;
            std::copy(data + i, data + i + run, bytes_.get() + at);
            i += run;
        }
        head_.store(head + n, std::memory_order_release);
        return n;
    }

    // Consumer: takes up to n bytes into out, returns how many.
    std::size_t Read(unsigned char* out, std::size_t n)
    {
        std::size_t tail = tail_.load(std::memory_order_relaxed);
        std::size_t have = head_.load(std::memory_order_acquire) - tail;
        n = n < have ? n : have;
        for (std::size_t i = 0; i < n;) {
            std::size_t at = (tail + i) % size_;
            std::size_t run = size_ - at < n - i ? size_ - at : n - i;
            std::copy(bytes_.get() + at, bytes_.get() + at + run, out + i);
            i += run;
        }
        tail_.store(tail + n, std::memory_order_release);
        return n;
    }

    void Reset()
    {
        head_.store(0);
        tail_.store(0);
    }

private:
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t size_;
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};
