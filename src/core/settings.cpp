#include "core/settings.h"

namespace ravo {

Settings& settings() {
    static Settings current;
    return current;
}

void settings_reset() { settings() = Settings{}; }

}  // namespace ravo
