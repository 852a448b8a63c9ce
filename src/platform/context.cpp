#include "platform/context.h"

#include <atomic>

namespace ravo {
__thread Context* g_current_context = nullptr;

size_t Context::next_state_id() {
    static std::atomic<size_t> next{0};
    return next++;
}

Context::Context() = default;

// The states end in reverse order of their making, with this context
// current, so that a state that closes its files or reports as it ends
// reaches its own context's modules. A state stays in its slot while it ends,
// so that its own module's calls from its destructor still find it; one that
// asks for a state already ended gets a new one, ended in turn.
Context::~Context() {
    {
        ContextScope scope(*this);
        while (!made_.empty()) {
            const size_t id = made_.back();
            made_.pop_back();
            delete slots_[id].get();
            (void)slots_[id].release();
        }
    }
    if (g_current_context == this) g_current_context = nullptr;
}

// A thread that never made a context current gets one of its own. It is
// never ended: the main thread's exit handlers may still ask for it after
// the thread's own objects are gone.
Context& own_context() {
    thread_local Context* own = nullptr;
    if (!own) own = new Context;
    return *own;
}

ContextScope::ContextScope(Context& context) : previous_(g_current_context) { g_current_context = &context; }

ContextScope::~ContextScope() { g_current_context = previous_; }

}  // namespace ravo
