#include "Platform/Dispatch/DirectoryWatchSource.hpp"

#include "Platform/Dispatch/Detail/DispatchSourceState.hpp"
#include "Platform/Dispatch/DispatchSourceRead.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/Log/OSLog.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct DirectoryWatchSource::State final : detail::DispatchSourceState {
    State(std::shared_ptr<DispatchQueue> queue, unsigned eventMask)
        : DispatchSourceState(std::move(queue))
        , eventMask(eventMask)
    {
    }

    const unsigned eventMask;
    int watch = -1; // the watch descriptor; guarded by the reactor's lock
    bool ended = false;
    unsigned pending = 0;
    std::atomic<std::uint64_t> delivered { 0 };

    void signal(unsigned bits, bool endsWatch);

    bool resumedLocked() override { return pending || ended; }
    Delivery takeDeliveryLocked() override;
    void cancelledLocked() override;
};

namespace {

    // One inotify instance serves every source of the process, one watch per folder: the kernel
    // allows a user only a few instances (128 by default, shared with every program the user runs)
    // but many thousands of watches. A read source on the process's descriptor reactor reads the
    // instance, on a queue of its own, and hands what it reads to the sources of each watch.
    class Reactor {
    public:
        static Reactor& shared()
        {
            // Sources may be released from static destructors at exit.
            static NeverDestroyed<Reactor> reactor;
            return *reactor;
        }

        // Gives the errno value when the folder cannot be watched, 0 when it is.
        int add(const std::string& path, const std::shared_ptr<DirectoryWatchSource::State>& state)
        {
            std::lock_guard lock(m_mutex);
            if (m_inotify < 0) {
                // Opened on first use, and tried again later when that failed (the instance limit).
                int descriptor = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
                if (descriptor < 0)
                    return errno;
                auto reader = DispatchSourceRead::make(descriptor, m_queue);
                if (!reader) {
                    ::close(descriptor);
                    return EMFILE;
                }
                reader->setEventHandler([this, descriptor] { read(descriptor); });
                reader->resume();
                m_inotify = descriptor;
                m_reader = std::move(reader);
            }
            std::uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF
                | IN_ONLYDIR | IN_EXCL_UNLINK;
            // A folder watched twice (by two sources, or under two paths) gets the same watch back;
            // both sources then share it.
            int watch = ::inotify_add_watch(m_inotify, path.c_str(), mask);
            if (watch < 0)
                return errno;
            m_sources[watch].push_back({ state.get(), state });
            state->watch = watch;
            return 0;
        }

        // Ends the state's share of its watch once; later calls do nothing. The kernel's watch
        // is removed with its last source.
        void close(DirectoryWatchSource::State& state)
        {
            std::lock_guard lock(m_mutex);
            if (state.watch < 0)
                return;
            auto found = m_sources.find(state.watch);
            state.watch = -1;
            // Not found: the kernel ended the watch already (the folder went away).
            if (found == m_sources.end())
                return;
            auto& sharers = found->second;
            std::erase_if(sharers, [&](const Sharer& sharer) { return sharer.state == &state; });
            if (sharers.empty()) {
                ::inotify_rm_watch(m_inotify, found->first);
                m_sources.erase(found);
            }
        }

    private:
        friend class NeverDestroyed<Reactor>;
        Reactor() = default;

        // The raw pointer names the sharer for removal without locking it: locking could make this
        // the last owner, destroying a source's handlers under the reactor's lock.
        struct Sharer {
            DirectoryWatchSource::State* state;
            std::weak_ptr<DirectoryWatchSource::State> weak;
        };

        struct Signal {
            std::shared_ptr<DirectoryWatchSource::State> state;
            unsigned bits = 0;
            bool ends = false;
        };

        // On the reader's queue: reads all that waits.
        void read(int descriptor)
        {
            for (;;) {
                auto length = ::read(descriptor, m_buffer, sizeof m_buffer);
                if (length < 0 && errno == EINTR)
                    continue;
                if (length < 0 && errno == EAGAIN)
                    return;
                if (length <= 0) {
                    fail(descriptor, length < 0 ? errno : EIO);
                    return;
                }
                for (auto& signal : collect(m_buffer, static_cast<std::size_t>(length)))
                    signal.state->signal(signal.bits, signal.ends);
            }
        }

        // The instance can no longer be read, so every watch on it is over: each source is told of
        // a change, as when the kernel lost events, so that its receiver looks for itself, and then
        // ends. The next source opens a new instance.
        void fail(int descriptor, int error)
        {
            std::vector<Signal> signals;
            std::shared_ptr<DispatchSourceRead> reader;
            {
                std::lock_guard lock(m_mutex);
                reader = std::move(m_reader);
                for (const auto& [watch, sharers] : m_sources)
                    for (const auto& sharer : sharers)
                        if (auto state = sharer.weak.lock()) {
                            state->watch = -1;
                            signals.push_back({ std::move(state), DirectoryWatchSource::writeEvent, true });
                        }
                m_sources.clear();
                m_inotify = -1;
            }
            // Unwatched before it is closed.
            reader->cancel();
            // A descriptor closed behind our back is no longer ours: its number may name another
            // file by now.
            if (error != EBADF)
                ::close(descriptor);
            osLog(OSLog { "com.muvola.platform", "Dispatch" }, LogType::error,
                "Folder watching stopped: its events cannot be read (" + std::string(std::strerror(error)) + "); "
                    + std::to_string(signals.size()) + " watching sources were told of a change and ended");
            for (auto& signal : signals)
                signal.state->signal(signal.bits, signal.ends);
        }

        // Merges the events of one read per watch. The sources are signalled after the lock is
        // let go, since a source's lock is taken before this one when it cancels.
        std::vector<Signal> collect(char* buffer, std::size_t length)
        {
            std::map<int, std::pair<unsigned, bool>> byWatch;
            bool overflowed = false;
            for (char* cursor = buffer; cursor < buffer + length;) {
                auto* event = reinterpret_cast<inotify_event*>(cursor);
                cursor += sizeof(inotify_event) + event->len;
                // An overflowed kernel queue lost events of unknown watches: every source is told
                // of a change, so that each receiver looks for itself.
                if (event->mask & IN_Q_OVERFLOW) {
                    overflowed = true;
                    continue;
                }
                auto& [bits, ends] = byWatch[event->wd];
                if (event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
                    bits |= DirectoryWatchSource::writeEvent;
                if (event->mask & (IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED)) {
                    bits |= DirectoryWatchSource::deleteEvent;
                    ends = true;
                }
                if (event->mask & IN_MOVE_SELF) {
                    bits |= DirectoryWatchSource::renameEvent;
                    ends = true;
                }
            }
            std::vector<Signal> signals;
            std::lock_guard lock(m_mutex);
            auto add = [&](const std::vector<Sharer>& sharers, unsigned bits, bool ends) {
                for (const auto& sharer : sharers)
                    if (auto state = sharer.weak.lock())
                        signals.push_back({ std::move(state), bits, ends });
            };
            if (overflowed)
                for (const auto& [watch, sharers] : m_sources)
                    if (!byWatch.contains(watch))
                        add(sharers, DirectoryWatchSource::writeEvent, false);
            for (auto [watch, change] : byWatch) {
                auto found = m_sources.find(watch);
                // A watch removed meanwhile (its IN_IGNORED after inotify_rm_watch lands here too).
                if (found == m_sources.end())
                    continue;
                add(found->second, change.first | (overflowed ? DirectoryWatchSource::writeEvent : 0), change.second);
                // An ended watch is removed now (a moved folder's watch would go on in the kernel
                // otherwise); removing one the kernel already dropped fails harmlessly, as watch
                // numbers are not given out again soon.
                if (change.second) {
                    ::inotify_rm_watch(m_inotify, watch);
                    m_sources.erase(found);
                }
            }
            return signals;
        }

        std::mutex m_mutex;
        int m_inotify = -1;
        std::shared_ptr<DispatchSourceRead> m_reader;
        std::map<int, std::vector<Sharer>> m_sources;
        const std::shared_ptr<DispatchQueue> m_queue = DispatchQueue::make("com.muvola.platform.folder-watching");
        // Only the reader's queue.
        alignas(inotify_event) char m_buffer[64 * 1024];
    };

} // namespace

void DirectoryWatchSource::State::signal(unsigned bits, bool endsWatch)
{
    std::lock_guard lock(m_mutex);
    if (m_cancelled)
        return;
    pending |= bits & eventMask;
    if (endsWatch)
        ended = true;
    if (pending || ended)
        enqueueLocked();
}

// The last event of an ended watch is delivered, and the source then ends.
detail::DispatchSourceState::Delivery DirectoryWatchSource::State::takeDeliveryLocked()
{
    Delivery delivery { .endsSource = ended };
    if (pending) {
        delivered.store(pending, std::memory_order_release);
        pending = 0;
        delivery.runsHandler = true;
    }
    return delivery;
}

// The reactor's lock is taken after a source's, never before.
void DirectoryWatchSource::State::cancelledLocked()
{
    Reactor::shared().close(*this);
}

std::shared_ptr<DirectoryWatchSource> DirectoryWatchSource::make(
    const std::string& path, unsigned eventMask, std::shared_ptr<DispatchQueue> queue, int* error)
{
    std::shared_ptr<DirectoryWatchSource> source(new DirectoryWatchSource);
    source->m_state = std::make_shared<State>(std::move(queue), eventMask);
    if (int failure = Reactor::shared().add(path, source->m_state)) {
        if (error)
            *error = failure;
        return nullptr;
    }
    return source;
}

DirectoryWatchSource::~DirectoryWatchSource()
{
    if (m_state)
        m_state->cancel();
}

void DirectoryWatchSource::setEventHandler(std::function<void()> handler)
{
    m_state->setEventHandler(std::move(handler));
}

void DirectoryWatchSource::setCancelHandler(std::function<void()> handler)
{
    m_state->setCancelHandler(std::move(handler));
}

void DirectoryWatchSource::resume()
{
    m_state->resume();
}

void DirectoryWatchSource::cancel()
{
    m_state->cancel();
}

bool DirectoryWatchSource::isCancelled() const
{
    return m_state->isCancelled();
}

std::uint64_t DirectoryWatchSource::data() const
{
    return m_state->delivered.load(std::memory_order_acquire);
}

} // namespace platform
