/*
 * Walks a buffer page by page and refuses it at the first page that is incomplete, has another
 * version or fails its checksum, leaving the reason in `error`. Along the way it joins the
 * segments of pages that carry the first page's serial into packets, until three are whole, and
 * has the second one's inner lengths checked. Pages of other serials, and those after the third
 * packet, still go through the page checks. No audio is decoded.
 */
#include "engine/audio/OggStream.h"

#include <array>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// The page header: "OggS", version, type, granule, serial, sequence, checksum, segment count.
constexpr size_t PAGE_HEADER = OGG_PAGE_HEADER_BYTES;
// The fields before it take 4 + 1 + 1 + 8 + 4 + 4 = 22 bytes; the same sum puts the serial at 14
// and the segment count at 26.
constexpr size_t CHECKSUM_AT = 22;

// Built byte by byte, so neither alignment nor the host's byte order matters: 01 02 00 00 reads as
// 513.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Entry i is what byte i leaves after eight shifts through the polynomial. For i = 1 the bit
// reaches the top after seven shifts and the eighth replaces it with 0x04c11db7.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

/// The comment header: type 3, "vorbis", a vendor string, a count of comments, each a length
/// and its text. Every length must fit in what is left of the packet.
bool CheckCommentHeader(const std::vector<std::uint8_t>& packet, std::string& error) {
    if (packet.size() < 7 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) {
        error = "the second Vorbis header is not a comment header";
        return false;
    }
    // `at` never passes packet.size(), so the subtractions below cannot wrap.
    size_t at = 7;
    // Compares with what is left instead of adding to `at` first, so a huge length cannot overflow
    // the sum.
    auto take = [&](std::uint64_t length) {
        if (length > packet.size() - at) return false;
        at += static_cast<size_t>(length);
        return true;
    };
    auto length = [&](std::uint32_t& out) {
        if (packet.size() - at < 4) return false;
        out = Le32(packet.data() + at);
        at += 4;
        return true;
    };
    std::uint32_t vendor = 0, count = 0;
    if (!length(vendor) || !take(vendor) || !length(count)) {
        error = "the comment header is cut short";
        return false;
    }
    // `count` needs no limit of its own: each round uses up at least four bytes, so an absurd
    // count fails as soon as the packet runs out.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t n = 0;
        if (!length(n) || !take(n)) {
            error = "comment " + std::to_string(i) + " of the comment header is longer than the header";
            return false;
        }
    }
    return true;
}

}  // namespace

std::uint32_t OggCrc(std::span<const std::uint8_t> bytes) {
    const auto& table = CrcTable();
    std::uint32_t crc = 0;
    for (std::uint8_t b : bytes) crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xFF];
    return crc;
}

bool CheckOggStream(std::span<const std::uint8_t> bytes, std::string& error) {
    std::vector<std::uint8_t> packet;  // the packet being put together from the first stream's segments
    int packets = 0;                   // whole packets of the first stream so far
    std::uint32_t firstSerial = 0;
    size_t at = 0;
    for (int page = 0; at < bytes.size(); ++page) {
        const std::string which = "page " + std::to_string(page) + " (byte " + std::to_string(at) + ")";
        if (bytes.size() - at < PAGE_HEADER || std::memcmp(bytes.data() + at, "OggS", 4) != 0) {
            error = which + " does not start an Ogg page" + (bytes.size() - at < PAGE_HEADER ? ": the file is cut short" : "");
            return false;
        }
        const std::uint8_t* header = bytes.data() + at;
        if (header[4] != 0) {
            error = which + " has an unknown Ogg version " + std::to_string(header[4]);
            return false;
        }
        const size_t segments = header[26];
        // The segment table must lie inside the buffer before the loop below sums it.
        if (bytes.size() - at - PAGE_HEADER < segments) {
            error = which + " is cut short";
            return false;
        }
        // At most 255 entries of at most 255 each, so a body has no more than 65025 bytes.
        size_t body = 0;
        for (size_t s = 0; s < segments; ++s) body += header[PAGE_HEADER + s];
        const size_t pageSize = PAGE_HEADER + segments + body;
        if (bytes.size() - at < pageSize) {
            error = which + " is cut short";
            return false;
        }
        // The checksum is defined over the page with its own four bytes set to zero, hence the
        // copy.
        std::vector<std::uint8_t> copy(header, header + pageSize);
        std::memset(copy.data() + CHECKSUM_AT, 0, 4);
        if (OggCrc(copy) != Le32(header + CHECKSUM_AT)) {
            error = which + " is damaged (its checksum does not match)";
            return false;
        }
        const std::uint32_t serial = Le32(header + 14);
        if (page == 0) firstSerial = serial;
        if (serial == firstSerial && packets < 3) {
            const std::uint8_t* data = header + PAGE_HEADER + segments;
            // Entries 255, 255, 10 make one packet of 520 bytes, and a packet of exactly 255 ends
            // with an entry of 0. When the table ends on 255, `packet` keeps its bytes for the
            // next page of this serial.
            for (size_t s = 0; s < segments && packets < 3; ++s) {
                const size_t n = header[PAGE_HEADER + s];
                packet.insert(packet.end(), data, data + n);
                data += n;
                if (n == 255) continue;  // the packet goes on in the next segment
                // `packets` counts those finished earlier, so 1 picks the second.
                if (packets == 1 && !CheckCommentHeader(packet, error)) return false;
                packet.clear();
                ++packets;
            }
        }
        at += pageSize;
    }
    // An empty buffer skips the loop and is refused here.
    if (packets < 3) {
        error = "the file ends before the three Vorbis headers";
        return false;
    }
    return true;
}

}  // namespace engine
