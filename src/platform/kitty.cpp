#include "platform/kitty.h"

#include <cstdint>

namespace ravo {

namespace {

constexpr size_t kChunk = 4096;  // base64 characters a sequence, as the protocol allows

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

}  // namespace

bool kitty_answer_ok(std::string_view body) {
    return body.starts_with("Gi=31") && body.find(";OK") != std::string_view::npos;
}

void kitty_image(std::string_view png, int id, int columns, int rows, std::string& out) {
    const std::string data = base64(png);
    // a=T transmits and places; the same image and placement ids replace the
    // last frame; q=2 keeps the terminal from answering; C=1 leaves the
    // cursor where it is, so the screen never scrolls.
    std::string keys = "a=T,f=100,i=" + std::to_string(id) + ",p=1,q=2,C=1";
    if (columns > 0 && rows > 0) keys += ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows);
    for (size_t at = 0; at < data.size(); at += kChunk) {
        out += "\x1b_G";
        if (at == 0) out += keys + ",";
        out += at + kChunk < data.size() ? "m=1;" : "m=0;";
        out.append(data, at, kChunk);
        out += "\x1b\\";
    }
}

void kitty_delete_all(std::string& out) { out += "\x1b_Ga=d,d=A,q=2\x1b\\"; }

}  // namespace ravo
