// Wake-ups raised without a lock or an allocation: a flag per handler and one eventfd.
#include "platform/message.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr int MAX_HANDLERS = 8;

struct WakeTable {
    // Made before main, so no raise can meet a descriptor being made.
    WakeTable() : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        if (fd < 0)
            std::abort();
    }
    int fd;
    std::atomic<int> count{0};
    WakeHandler handlers[MAX_HANDLERS] = {};
    std::atomic<bool> raised[MAX_HANDLERS] = {};
};
WakeTable table;

}  // namespace

int AddWakeHandler(WakeHandler handler)
{
    int id = table.count.load();
    if (id >= MAX_HANDLERS)
        std::abort();
    table.handlers[id] = handler;
    table.count.store(id + 1);
    return id;
}

void RaiseWake(int handler)
{
    if (table.raised[handler].exchange(true, std::memory_order_acq_rel))
        return;  // already on its way
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(table.fd, &one, sizeof one);
}

int WakeDescriptor() { return table.fd; }

void RunWakeHandlers()
{
    std::uint64_t value;
    [[maybe_unused]] ssize_t n = read(table.fd, &value, sizeof value);
    int count = table.count.load();
    for (int i = 0; i < count; ++i)
        if (table.raised[i].exchange(false, std::memory_order_acq_rel))
            table.handlers[i]();
}
