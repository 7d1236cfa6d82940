#pragma once

#include "Platform/Dispatch/DispatchQoS.hpp"
#include "Platform/Dispatch/DispatchTime.hpp"
#include "Platform/Dispatch/DispatchWorkItem.hpp"

#include <functional>
#include <memory>
#include <string>

namespace platform {

class DispatchGroup;

// What becomes of a queue's blocks when the program finishes its background work
// (finishBackgroundWork), declared where the queue is made.
// - blockShutdown: the finish waits for every block queued, even those queued meanwhile (a block may
//   wait for one it queued).
// - skipOnShutdown: blocks not yet started are dropped, a block already running is waited for: for
//   work whose result nobody takes once the program ends (a picture decoded for a view).
enum class ShutdownBehavior { blockShutdown, skipOnShutdown };

// A queue of work in the shape of the platform's dispatch queues.
// - A serial queue runs one block at a time, in submission order.
// - A concurrent queue runs its blocks on the shared worker pool, several at once.
// - A queue may target another queue: a serial queue then runs its blocks as one stream of work
//   on the target (so two serial queues targeting the same serial queue never run together).
// - The main queue runs its blocks on the main thread's run loop (RunLoop::main()).
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    enum class Attributes { serial, concurrent };

    static std::shared_ptr<DispatchQueue> make(std::string label, DispatchQoS qos = DispatchQoS::unspecified(),
        Attributes attributes = Attributes::serial, std::shared_ptr<DispatchQueue> target = nullptr,
        ShutdownBehavior shutdown = ShutdownBehavior::blockShutdown);

    // The queue served by the main thread's run loop.
    static std::shared_ptr<DispatchQueue> main();
    // The shared concurrent queue of a quality-of-service class; its blocks block shutdown.
    static std::shared_ptr<DispatchQueue> global(QoSClass qosClass = QoSClass::default_);

    virtual ~DispatchQueue() = default;

    const std::string& label() const { return m_label; }
    DispatchQoS qos() const { return m_qos; }
    bool isSerial() const { return m_attributes == Attributes::serial; }
    std::shared_ptr<DispatchQueue> target() const { return m_target; }
    ShutdownBehavior shutdownBehavior() const { return m_shutdown; }

    // Submits a block; never blocks the caller.
    virtual void async(std::function<void()> block) = 0;
    void async(std::shared_ptr<DispatchWorkItem> item);
    void async(DispatchGroup& group, std::function<void()> block);
    // As async, but a serial queue that is idle and runs on the worker pool runs the block on the
    // calling thread at once, in place of a worker: for a caller that has nothing else to do first.
    virtual void asyncRunningHereIfIdle(std::function<void()> block) { async(std::move(block)); }
    // The same without a copy of the block, so nothing is allocated for it: runs it at once where
    // asyncRunningHereIfIdle would and returns true; otherwise runs nothing and returns false, and the
    // caller submits it.
    template <class Block> bool runHereIfIdle(Block& block)
    {
        return runHereIfIdle([](void* context) { (*static_cast<Block*>(context))(); }, &block);
    }
    virtual bool runHereIfIdle(void (*run)(void*), void* context)
    {
        (void)run;
        (void)context;
        return false;
    }

    // Submits a block and waits for it to finish. Calling it for the queue one is running on deadlocks,
    // as on the platform; the main queue called from the main thread runs the block at once.
    void sync(const std::function<void()>& block);

    // Submits a block no earlier than `deadline`.
    void asyncAfter(DispatchTime deadline, std::function<void()> block);
    void asyncAfter(DispatchTime deadline, std::shared_ptr<DispatchWorkItem> item);

    // Whether the calling thread is running a block of this queue (directly or through a queue
    // that targets it).
    bool isCurrent() const;

protected:
    DispatchQueue(std::string label, DispatchQoS qos, Attributes attributes, std::shared_ptr<DispatchQueue> target,
        ShutdownBehavior shutdown = ShutdownBehavior::blockShutdown);

    std::string m_label;
    DispatchQoS m_qos;
    Attributes m_attributes;
    std::shared_ptr<DispatchQueue> m_target;
    ShutdownBehavior m_shutdown;
};

// Whether the calling thread is the process's main thread.
bool isMainThread();

} // namespace platform
