#include "interchange/whole_file.h"

#include <cstdio>

#include "core/message.h"
#include "core/report.h"
#include "platform/dos.h"

namespace ravo {

bool write_whole_file(const std::string& path, std::string_view bytes, uint16_t cannot_create,
                      uint16_t write_failed) {
    const WriteResult result = dos_write_beside(dos_resolve(path), [&](FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
    if (result == WriteResult::Written) return true;
    err_box("%s", write_failure_text(result == WriteResult::NotCreated ? cannot_create : write_failed, path).c_str());
    return false;
}

}  // namespace ravo
