#include "core/settings.h"
#include "platform/context.h"

namespace ravo {

Settings& settings() {
    return context_state<Settings>();
}

}  // namespace ravo
