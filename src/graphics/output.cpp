#include "graphics/output.h"
#include "platform/context.h"

#include <algorithm>
#include <vector>

namespace ravo {
namespace {

struct OutputSet {
    std::vector<DrawOutput*> active;
};

OutputSet& outputs() {
    return context_state<OutputSet>();
}

}  // namespace

void output_add(DrawOutput* output) {
    auto& a = outputs().active;
    if (output && std::find(a.begin(), a.end(), output) == a.end()) a.push_back(output);
}

void output_remove(DrawOutput* output) { std::erase(outputs().active, output); }

bool output_active(OutputKind kind) {
    for (const DrawOutput* o : outputs().active)
        if (o->kind() == kind) return true;
    return false;
}

bool any_output_active() { return !outputs().active.empty(); }

void for_outputs(const std::function<void(DrawOutput&)>& f) {
    for (DrawOutput* o : outputs().active) f(*o);
}

void for_outputs(OutputKind kind, const std::function<void(DrawOutput&)>& f) {
    for (DrawOutput* o : outputs().active)
        if (o->kind() == kind) f(*o);
}

}  // namespace ravo
