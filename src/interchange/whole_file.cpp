#include "interchange/whole_file.h"

#include <cstdio>

#include "core/message.h"
#include "core/report.h"
#include "platform/dos.h"

namespace ravo {

bool write_whole_file(const std::string& path, std::string_view bytes, uint16_t cannot_create,
                      uint16_t write_failed) {
    const std::string target = dos_resolve(path);
    std::string temp;
    FILE* file = dos_create_beside(target, temp);
    if (!file) {
        err_box("%s %s", msg_text(cannot_create), path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok || !dos_replace_file(temp, target)) {
        std::remove(temp.c_str());
        err_box("%s %s", msg_text(write_failed), path.c_str());
        return false;
    }
    return true;
}

}  // namespace ravo
