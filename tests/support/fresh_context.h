// A context of its own: every module of the program at its start while it
// stands, and whatever the code under test left behind gone with it.
#pragma once

#include <memory>

#include "platform/context.h"

namespace ravo::test {

class FreshContext {
public:
    FreshContext() { make(); }

    // The context ended and a new one made in its place: a fixture that
    // runs several cases in one test starts each case with it.
    void renew() {
        scope_.reset();
        context_.reset();
        make();
    }

private:
    void make() {
        context_ = std::make_unique<Context>();
        scope_ = std::make_unique<ContextScope>(*context_);
    }

    std::unique_ptr<Context> context_;
    std::unique_ptr<ContextScope> scope_;  // declared last: ends first
};

}  // namespace ravo::test

namespace ravo {
using test::FreshContext;
}  // namespace ravo
