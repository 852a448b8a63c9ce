// The program's state as one object. Every module keeps what it changes as
// it runs in one struct of its own; the struct lives in the thread's current
// Context, made there the first time the module asks for it. A fresh Context
// therefore holds every module at its start, so a test, a fuzz case or a
// library call that makes one cannot meet what an earlier one left behind.
// What is one per process by nature (the terminal, signal handlers, the
// display backend) is not kept here.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace ravo {

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The module state of type State, default-constructed on first use.
    // Inline and without a guard: a type's id is read as a plain number,
    // kNoId (past every slot) until make() gives it one.
    template <class State>
    [[gnu::always_inline]] State& state() {
        const size_t id = state_id<State>.load(std::memory_order_relaxed);
        if (id < slots_.size() && slots_[id]) [[likely]]
            return static_cast<Holder<State>&>(*slots_[id]).value;
        return make<State>();
    }

private:
    struct Slot {
        virtual ~Slot() = default;
    };
    template <class State>
    struct Holder final : Slot {
        State value{};
    };

    static constexpr size_t kNoId = static_cast<size_t>(-1);
    static size_t next_state_id();
    template <class State>
    static inline constinit std::atomic<size_t> state_id{kNoId};

    // A state made while another is being made (its constructor asks for
    // it) is made first and so ends last. Out of line, so that the lookup
    // above stays small.
    template <class State>
    [[gnu::noinline]] State& make() {
        size_t id = state_id<State>.load();
        if (id == kNoId) {
            // The first thread to ask gives the type its id; a later one
            // takes the id it gave.
            const size_t fresh = next_state_id();
            if (state_id<State>.compare_exchange_strong(id, fresh)) id = fresh;
        }
        auto holder = std::make_unique<Holder<State>>();
        State& value = holder->value;
        if (id >= slots_.size()) slots_.resize(id + 1);
        slots_[id] = std::move(holder);
        made_.push_back(id);
        return value;
    }

    std::vector<std::unique_ptr<Slot>> slots_;  // by state id
    std::vector<size_t> made_;                  // ids in the order made; ended in reverse
};

// The context a ContextScope made current on this thread, or null.
extern __thread Context* g_current_context;

// A context of the thread's own, made on first use.
Context& own_context();

// The current context of this thread: the one a ContextScope made current,
// else one of the thread's own. Inline, as every module state is reached
// through it.
inline Context& current_context() {
    Context* current = g_current_context;
    return current ? *current : own_context();
}

// The module state of type State in the current context.
template <class State>
[[gnu::always_inline]] inline State& context_state() {
    return current_context().state<State>();
}

// Makes a context current on this thread while it stands.
class ContextScope {
public:
    explicit ContextScope(Context& context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    Context* previous_;
};

}  // namespace ravo
